#pragma once

#include <QByteArray>
#include <QString>

namespace orvala::finance {

// The text of a statement file's bytes: by the byte-order mark when there is
// one; else UTF-8 when the bytes are valid UTF-8; else the character set that
// the OFX header (CHARSET, ENCODING) or the XML declaration names, where
// ISO-8859-1 and Latin-1 mean Windows-1252; else Windows-1252, which is what
// Brazilian banks' older exports are written in.
QString decodeStatementBytes(const QByteArray &bytes);

// Windows-1252 as browsers read it: the five unassigned bytes become the C1
// control of the same number.
QString decodeWindows1252(QByteArrayView bytes);

} // namespace orvala::finance
