#pragma once

#include "statementresult.h"

#include <QStringView>

namespace orvala::finance {

// A CSV sheet: a title line, then one transaction per line. The separator is
// ";" when the title line holds one, else ",". A field in double quotes keeps
// separators and doubled quotes; unquoted fields split at every separator.
// Columns are found by Portuguese and English keywords in their titles.
StatementResult readCsvStatement(QStringView text);

} // namespace orvala::finance
