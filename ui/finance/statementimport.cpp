/*
 * Recognizes a statement's format from its text, hands it to the OFX XML, OFX SGML or CSV reader,
 * and converts the resulting StatementResult to JSON. Bytes go through decodeStatementBytes first,
 * and a path is read whole into bytes.
 */
#include "statementimport.h"

#include "csvstatementreader.h"
#include "ofxsgmlreader.h"
#include "ofxxmlreader.h"
#include "statementdecoder.h"
#include "statementfields.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace orvala::finance {

StatementResult parseStatementText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // Checked first, so an XML declaration, or text that starts with the <OFX> tag, goes to the
    // XML reader even when SGML markers are also present.
    if (trimmed.startsWith(u"<?xml") || matchesNoCaseAt(trimmed, 0, u"<OFX>"))
        return readOfxXml(trimmed);
    // OFXHEADER at the start, or an <OFX> or <STMTTRN> tag anywhere, selects the SGML reader.
    if (trimmed.startsWith(u"OFXHEADER") || indexOfTagNoCase(trimmed, u"<OFX>") >= 0
        || indexOfTagNoCase(trimmed, u"<STMTTRN>") >= 0)
        return readOfxSgml(trimmed);
    // Tested last because any comma or semicolon qualifies; OFX text would often match too.
    if (trimmed.contains(u',') || trimmed.contains(u';'))
        return readCsvStatement(trimmed);

    StatementResult unknown;
    unknown.format = QStringLiteral("unknown");
    unknown.errors.append(QStringLiteral("Formato não reconhecido. Use OFX (preferido) ou CSV."));
    return unknown;
}

StatementResult readStatementFile(const QByteArray &bytes)
{
    return parseStatementText(decodeStatementBytes(bytes));
}

StatementResult readStatementPath(const QString &path)
{
    QFile file(path);
    // A failed open is returned as an unknown-format result whose error names only the file name,
    // not the full path.
    if (!file.open(QIODevice::ReadOnly)) {
        StatementResult failed;
        failed.format = QStringLiteral("unknown");
        failed.errors.append(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                 .arg(QFileInfo(path).fileName(), file.errorString()));
        return failed;
    }
    return readStatementFile(file.readAll());
}

QJsonObject statementTransactionToJson(const StatementTransaction &transaction)
{
    // The JSON keys are the same as the struct's field names.
    return QJsonObject{
        {QStringLiteral("fitid"), transaction.fitid},
        {QStringLiteral("dtposted"), transaction.dtposted},
        {QStringLiteral("trnamt"), transaction.trnamt},
        {QStringLiteral("memo"), transaction.memo},
        {QStringLiteral("trntype"), transaction.trntype},
    };
}

QJsonObject statementResultToJson(const StatementResult &result)
{
    QJsonArray transactions;
    for (const StatementTransaction &t : result.transactions)
        transactions.append(statementTransactionToJson(t));
    return QJsonObject{
        {QStringLiteral("transactions"), transactions},
        {QStringLiteral("dtstart"), result.dtstart},
        {QStringLiteral("dtend"), result.dtend},
        {QStringLiteral("format"), result.format},
        {QStringLiteral("errors"), QJsonArray::fromStringList(result.errors)},
    };
}

} // namespace orvala::finance
