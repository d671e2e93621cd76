#include "statementdecoder.h"

#include <QByteArrayList>
#include <QStringDecoder>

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

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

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
    if (!trimmed.startsWith("<?xml"))
        return {};
    const qsizetype close = trimmed.indexOf("?>");
    const QByteArrayView decl = QByteArrayView(trimmed).first(close < 0 ? trimmed.size() : close);
    const qsizetype at = indexOfNoCase(decl, "encoding");
    if (at < 0)
        return {};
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
    const QByteArray l = label.toLower();
    if (l.isEmpty() || l == "none" || l == "utf-8" || l == "utf8" || l == "usascii" || l == "us-ascii"
        || l == "ascii" || l == "unicode")
        return Label::Ignore; // cannot describe these bytes
    if (l == "1252" || l == "windows-1252" || l == "cp1252" || l == "x-cp1252" || l == "iso-8859-1"
        || l == "iso8859-1" || l == "iso_8859-1" || l == "latin1" || l == "latin-1" || l == "l1"
        || l == "8859-1" || l == "8859_1")
        return Label::Windows1252;
    return Label::Other;
}

std::optional<QString> decodeAs(const QByteArray &label, const QByteArray &bytes)
{
    QByteArrayList names{label};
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
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = (b >= 0x80 && b < 0xA0) ? kWindows1252High[b - 0x80] : char16_t(b);
    }
    return out;
}

QString decodeStatementBytes(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom, QStringDecoder::Flag::Stateless);
        return decoder(bytes);
    }

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar::ByteOrderMark)) // a bare BOM, too short to be detected above
            text.remove(0, 1);
        return text;
    }

    const QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), kHeaderScan));
    for (const QByteArray &label :
         {headerValue(head, "charset:"), headerValue(head, "encoding:"), xmlDeclaredEncoding(head)}) {
        switch (classifyLabel(label)) {
        case Label::Ignore:
            continue;
        case Label::Windows1252:
            return decodeWindows1252(bytes);
        case Label::Other:
            if (auto decoded = decodeAs(label, bytes))
                return *decoded;
            continue;
        }
    }
    return decodeWindows1252(bytes);
}

} // namespace orvala::finance
