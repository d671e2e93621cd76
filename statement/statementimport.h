#pragma once

// Reading a bank statement file into transactions, entirely on the client:
// a pure function of the file's contents, with no server command and no state
// between calls. Problems come back as Portuguese texts in `errors`.

#include "statement/statementresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringView>

namespace orvala::statement {

// Recognises the format of `text` (OFX XML, OFX SGML, CSV) and reads it.
StatementResult parseStatementText(QStringView text);

// The whole import of a file's bytes: decodes them (see decodeStatementBytes)
// and reads the text. This is what the reconciliation view hands a file to.
StatementResult readStatementFile(const QByteArray &bytes);

// Reads the file at `path` and imports it; a file that cannot be read gives
// format "unknown" and one error naming the file.
StatementResult readStatementPath(const QString &path);

// {"transactions":[{fitid,dtposted,trnamt,memo,trntype}…],"dtstart","dtend","format","errors"}
QJsonObject statementResultToJson(const StatementResult &result);
QJsonObject statementTransactionToJson(const StatementTransaction &transaction);

} // namespace orvala::statement
