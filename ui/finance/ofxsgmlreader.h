#pragma once

#include "statementresult.h"

#include <QStringView>

namespace orvala::finance {

// OFX 1.x in its SGML form, where most tags are never closed. Tags are
// matched in any letter case; a transaction block runs from <STMTTRN> to the
// next <STMTTRN>, </BANKTRANLIST>, </STMTTRNRS> or the end of the text.
StatementResult readOfxSgml(QStringView text);

} // namespace orvala::finance
