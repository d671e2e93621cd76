#pragma once

#include "statement/statementdecoder.h"
#include "statement/statementresult.h"

#include <QStringView>

namespace orvala::statement {

// OFX 1.x in its SGML form, where most tags are never closed. Tags are
// matched in any letter case; a transaction block runs from <STMTTRN> to the
// next <STMTTRN>, </BANKTRANLIST>, </STMTTRNRS> or the end of the text.
StatementResult readOfxSgml(QStringView text);
// The same on the bytes of a file in UTF-8 or Windows-1252.
StatementResult readOfxSgml(QByteArrayView bytes, ByteCharset charset);

} // namespace orvala::statement
