/*
 * Turns the raw bytes of a bank statement file into text. prepareStatementBytes picks the
 * character set and then does one of two things. It decodes at once for UTF-16/32, a named charset
 * Qt knows, or invalid UTF-8 after a BOM. Otherwise it leaves the bytes with an inPlace charset
 * (UTF-8 or Windows-1252), and decodeStatementBytes converts them with decodeInto. The header
 * helpers compare ASCII case-insensitively against needles that must already be lower-case.
 */
#include "statementdecoder.h"

#include <QByteArrayList>
#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace orvala::finance {

namespace {

// 0x80-0x9F in Windows-1252; every other byte is the Latin-1 code point.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The header part that may name a character set: OFX 1.x header lines or an
// XML declaration come first, well within this many bytes.
constexpr qsizetype kHeaderScan = 4096;

// Only A–Z are lowered; bytes at or above 0x80 are returned unchanged.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Returns the offset of the first match, or -1 when there is none or the needle is longer than
// hay.
qsizetype indexOfNoCase(QByteArrayView hay, QByteArrayView lowerNeedle)
{
    for (qsizetype i = 0; i + lowerNeedle.size() <= hay.size(); ++i) {
        qsizetype k = 0;
        while (k < lowerNeedle.size() && lowerAscii(hay[i + k]) == lowerNeedle[k])
            ++k;
        if (k == lowerNeedle.size())
            return i;
    }
    return -1;
}

// The value of an OFX 1.x header line "NAME:value".
QByteArray headerValue(QByteArrayView head, QByteArrayView lowerName)
{
    // Matches the first occurrence anywhere in the head, not only at a line start. The value ends
    // at CR, LF or '<' and is trimmed, so "CHARSET:1252\r\n" gives "1252".
    const qsizetype at = indexOfNoCase(head, lowerName);
    if (at < 0)
        return {};
    qsizetype i = at + lowerName.size();
    qsizetype end = i;
    while (end < head.size() && head[end] != '\r' && head[end] != '\n' && head[end] != '<')
        ++end;
    return head.sliced(i, end - i).toByteArray().trimmed();
}

// The encoding="…" of an XML declaration at the start of the text.
QByteArray xmlDeclaredEncoding(QByteArrayView head)
{
    const QByteArray trimmed = head.toByteArray().trimmed();
    // Applies only when the text, after leading whitespace, starts with "<?xml".
    if (!trimmed.startsWith("<?xml"))
        return {};
    const qsizetype close = trimmed.indexOf("?>");
    // Limits the search to the declaration; without "?>" the whole head is searched.
    const QByteArrayView decl = QByteArrayView(trimmed).first(close < 0 ? trimmed.size() : close);
    const qsizetype at = indexOfNoCase(decl, "encoding");
    if (at < 0)
        return {};
    // Skips the eight letters of "encoding", then spaces and '=', and requires a quote. Example:
    // encoding = 'ISO-8859-1' gives ISO-8859-1.
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '='))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i];
    const qsizetype end = decl.indexOf(quote, i + 1);
    if (end < 0)
        return {};
    return decl.sliced(i + 1, end - i - 1).toByteArray().trimmed();
}

enum class Label { Ignore, Windows1252, Other };

// What a charset label means for bytes that are not valid UTF-8.
Label classifyLabel(const QByteArray &label)
{
    // Labels are compared in lower case, so "UTF-8" and "utf-8" classify alike.
    const QByteArray l = label.toLower();
    if (l.isEmpty() || l == "none" || l == "utf-8" || l == "utf8" || l == "usascii" || l == "us-ascii" || l == "ascii"
        || l == "unicode")
        return Label::Ignore; // cannot describe these bytes
    if (l == "1252" || l == "windows-1252" || l == "cp1252" || l == "x-cp1252" || l == "iso-8859-1" || l == "iso8859-1"
        || l == "iso_8859-1" || l == "latin1" || l == "latin-1" || l == "l1" || l == "8859-1" || l == "8859_1")
        return Label::Windows1252;
    return Label::Other;
}

std::optional<QString> decodeAs(const QByteArray &label, const QByteArray &bytes)
{
    QByteArrayList names{label};
    // A label made only of digits, such as "1250", is tried as "windows-1250" and then "cp1250".
    // Any other label is tried as written. The first name Qt recognizes decodes the bytes; if none
    // does, nullopt lets the caller move to the next label.
    bool digitsOnly = !label.isEmpty();
    for (char c : label)
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (digitsOnly) // OFX writes code pages as bare numbers
        names = {"windows-" + label, "cp" + label};
    for (const QByteArray &name : names) {
        QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid())
            return QString(decoder(bytes));
    }
    return std::nullopt;
}

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString out;
    decodeInto(out, bytes, ByteCharset::Windows1252);
    return out;
}

char16_t windows1252ToUnicode(unsigned char byte)
{
    // Bytes 0x80 to 0x9F go through the table; every other byte maps to the code point of the same
    // number.
    return (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : char16_t(byte);
}

void decodeInto(QString &out, QByteArrayView bytes, ByteCharset charset)
{
    if (charset == ByteCharset::Windows1252) {
        // One UTF-16 unit per byte, so the output length equals the input length.
        out.resize(bytes.size());
        char16_t *d = reinterpret_cast<char16_t *>(out.data());
        for (const char c : bytes) {
            *d++ = windows1252ToUnicode(static_cast<unsigned char>(c));
        }
        return;
    }
    // Most values are plain ASCII: widen them directly.
    qsizetype ascii = 0;
    // Counts the leading ASCII bytes; only if all are ASCII is the fast path below taken.
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
        ++ascii;
    if (ascii == bytes.size()) {
        out.resize(bytes.size());
        char16_t *d = reinterpret_cast<char16_t *>(out.data());
        for (const char c : bytes)
            *d++ = char16_t(c);
        return;
    }
    // Stateless decoding with ConvertInitialBom. requiredSpace gives an upper bound, and the
    // string is shrunk to what was written.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    out.resize(utf8.requiredSpace(bytes.size()));
    const QChar *end = utf8.appendToBuffer(out.data(), bytes);
    out.resize(end - out.constData());
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p != end) {
        // ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            // Any byte with its high bit set leaves the fast loop for the byte-by-byte check.
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char min2 = 0x80, max2 = 0xBF; // allowed range of the second byte
        // Valid lead bytes are C2–DF, E0–EF and F0–F4. C0, C1, F5–FF and lone continuation bytes
        // 80–BF reach the else branch and fail.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                min2 = 0xA0; // overlong
            else if (b == 0xED)
                max2 = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                min2 = 0x90; // overlong
            else if (b == 0xF4)
                max2 = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // Fails a sequence cut off at the end or a second byte outside the narrowed range. For
        // example, ED A0 80 fails because A0 is above 9F.
        if (end - p < length || p[1] < min2 || p[1] > max2)
            return false;
        // The third and fourth bytes must have the form 10xxxxxx.
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

StatementBytes prepareStatementBytes(const QByteArray &bytes)
{
    StatementBytes out;
    out.bytes = bytes;
    // The UTF-8 byte-order mark is stripped. Valid remaining bytes are kept for later decoding;
    // otherwise they are decoded now, leaving inPlace empty.
    if (bytes.startsWith("\xef\xbb\xbf")) {
        out.bytes = QByteArrayView(bytes).sliced(3);
        if (isValidUtf8(out.bytes))
            out.inPlace = ByteCharset::Utf8;
        else
            decodeInto(out.decoded, out.bytes, ByteCharset::Utf8);
        return out;
    }
    if (const auto bom = QStringConverter::encodingForData(bytes)) { // UTF-16 and UTF-32
        QStringDecoder decoder(*bom, QStringDecoder::Flag::Stateless);
        out.decoded = decoder(bytes);
        return out;
    }
    // Tested only after both BOM checks, so a BOM decides first.
    if (isValidUtf8(bytes)) {
        out.inPlace = ByteCharset::Utf8;
        return out;
    }

    // Charset labels are looked for only in the first kHeaderScan bytes.
    const QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), kHeaderScan));
    // Tried in order: CHARSET, ENCODING, then the XML declaration. Ignored labels and names Qt
    // does not know fall through; the first Windows-1252 label or successful decode wins.
    for (const QByteArray &label :
         {headerValue(head, "charset:"), headerValue(head, "encoding:"), xmlDeclaredEncoding(head)}) {
        switch (classifyLabel(label)) {
        case Label::Ignore:
            continue;
        case Label::Windows1252:
            out.inPlace = ByteCharset::Windows1252;
            return out;
        case Label::Other:
            if (auto decoded = decodeAs(label, bytes)) {
                out.decoded = std::move(*decoded);
                return out;
            }
            continue;
        }
    }
    // Reached when no label decided.
    out.inPlace = ByteCharset::Windows1252;
    return out;
}

QString decodeStatementBytes(const QByteArray &bytes)
{
    StatementBytes prepared = prepareStatementBytes(bytes);
    // An empty inPlace means decoded already holds the text.
    if (prepared.inPlace)
        decodeInto(prepared.decoded, prepared.bytes, *prepared.inPlace);
    return prepared.decoded;
}

} // namespace orvala::finance
