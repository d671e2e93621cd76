#pragma once

#include "statementresult.h"

#include <QStringView>

namespace orvala::finance {

// OFX 2.x, a well-formed XML document. Element names are matched exactly;
// an element's value is its whole text content, trimmed.
StatementResult readOfxXml(QStringView text);

} // namespace orvala::finance
