#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvala::statement {

// Character sets whose ASCII bytes stand for themselves, so that a statement
// in them can be read on its bytes: tags, digits and separators are found in
// place and only the values are decoded.
enum class ByteCharset { Utf8, Windows1252 };

// How a statement file's bytes are to be read: by the byte-order mark when
// there is one; else as UTF-8 when the bytes are valid UTF-8; else in the
// character set that the OFX header (CHARSET, ENCODING) or the XML
// declaration names, where ISO-8859-1 and Latin-1 mean Windows-1252; else
// Windows-1252, which is what Brazilian banks' older exports are written in.
struct StatementBytes
{
    QByteArrayView bytes;               // without the byte-order mark
    std::optional<ByteCharset> inPlace; // set when the bytes can be read in place
    QString decoded;                    // the text otherwise
};
StatementBytes prepareStatementBytes(const QByteArray &bytes);

// The whole text of a statement file's bytes, by the same rules.
QString decodeStatementBytes(const QByteArray &bytes);

// Replaces `out` with the text of `bytes` in `charset`. A byte-order mark
// inside the bytes is kept as U+FEFF.
void decodeInto(QString &out, QByteArrayView bytes, ByteCharset charset);

// Windows-1252 as browsers read it: the five unassigned bytes become the C1
// control of the same number.
QString decodeWindows1252(QByteArrayView bytes);
char16_t windows1252ToUnicode(unsigned char byte);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

} // namespace orvala::statement
