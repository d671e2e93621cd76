#pragma once

#include "statement/statementresult.h"

#include <QStringView>

namespace orvala::statement {

// OFX 2.x, a well-formed XML document. Element names are matched exactly;
// an element's value is its whole text content, trimmed.
StatementResult readOfxXml(QStringView text);

} // namespace orvala::statement
