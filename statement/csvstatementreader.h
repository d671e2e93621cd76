#pragma once

#include "statement/statementdecoder.h"
#include "statement/statementresult.h"

#include <QStringView>

namespace orvala::statement {

// A CSV sheet: a title line, then one transaction per line. The separator is
// ";" when the title line holds one, else ",". A field in double quotes keeps
// separators and doubled quotes; unquoted fields split at every separator.
// Columns are found by Portuguese and English keywords in their titles.
StatementResult readCsvStatement(QStringView text);
// The same on the bytes of a file in UTF-8 or Windows-1252.
StatementResult readCsvStatement(QByteArrayView bytes, ByteCharset charset);

} // namespace orvala::statement
