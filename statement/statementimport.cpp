/*
 * Imports a bank statement by recognising its format from the text's start and handing it to the
 * OFX XML, OFX SGML or CSV reader. readStatementPath reads the file and passes its bytes to
 * readStatementFile. When the prepared bytes carry no in-place charset, that function parses the
 * decoded text through parseStatementText. Otherwise it recognises the format on the raw bytes, so
 * only the XML path needs decoding. Failures come back as a result with format "unknown" and one
 * Portuguese error, and the JSON functions copy the result's fields under their own names.
 */
#include "statement/statementimport.h"

#include "statement/csvstatementreader.h"
#include "statement/ofxsgmlreader.h"
#include "statement/ofxxmlreader.h"
#include "statement/statementdecoder.h"
#include "statement/statementfields.h"
#include "statement/statementsource.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace orvala::statement {

namespace {

// The result when no reader claims the text: no transactions, no dates, and one error asking for
// OFX or CSV.
StatementResult unknownFormat()
{
    StatementResult unknown;
    unknown.format = QStringLiteral("unknown");
    unknown.errors.append(QStringLiteral("Formato não reconhecido. Use OFX (preferido) ou CSV."));
    return unknown;
}

enum class Format { OfxXml, OfxSgml, Csv, Unknown };

// The format of the text, from its start after leading whitespace.
template <typename Unit>
Format recognise(const StatementSource<Unit> &src)
{
    // The tests run in this order, so a text that passes any OFX test is never taken as CSV, even
    // when it holds commas or semicolons. For example, "  <ofx>" passes the case-insensitive test
    // at the start and reads as XML.
    const qsizetype start = skipSpace(src, 0);
    if (matchesAt(src, start, QLatin1StringView("<?xml")) || matchesNoCaseAt(src, start, QLatin1StringView("<OFX>")))
        return Format::OfxXml;
    if (matchesAt(src, start, QLatin1StringView("OFXHEADER")) || indexOfNoCase(src, QLatin1StringView("<OFX>")) >= 0
        || indexOfNoCase(src, QLatin1StringView("<STMTTRN>")) >= 0)
        return Format::OfxSgml;
    if (src.indexOf(',', 0) >= 0 || src.indexOf(';', 0) >= 0)
        return Format::Csv;
    return Format::Unknown;
}

// A file that opens with "<OFX>" and no XML declaration is mostly SGML
// without its header: when the XML reader fails on it, the SGML reader reads
// it.
StatementResult readOfxTagged(QStringView text)
{
    // The SGML reader is tried only when XML reading failed on a text starting with "<OFX>". If
    // SGML fails too, the XML errors are the ones returned.
    StatementResult xml = readOfxXml(text.trimmed());
    if (xml.errors.isEmpty() || !text.trimmed().startsWith(QLatin1StringView("<OFX>"), Qt::CaseInsensitive))
        return xml;
    StatementResult sgml = readOfxSgml(text);
    return sgml.errors.isEmpty() ? sgml : xml;
}

} // namespace

// The SGML and CSV readers give the same result on the whole text and on the
// text without its surrounding whitespace, so only the XML reader is handed
// the trimmed text.
StatementResult parseStatementText(QStringView text)
{
    // The same recognition as for bytes, run over UTF-16 units.
    switch (recognise(StatementSource<char16_t>(text))) {
    case Format::OfxXml:
        return readOfxTagged(text);
    case Format::OfxSgml:
        return readOfxSgml(text);
    case Format::Csv:
        return readCsvStatement(text);
    case Format::Unknown:
        break;
    }
    return unknownFormat();
}

StatementResult readStatementFile(const QByteArray &bytes)
{
    // An empty inPlace means only the decoded text is usable; otherwise inPlace holds the byte
    // charset and the readers scan the bytes directly.
    StatementBytes prepared = prepareStatementBytes(bytes);
    if (!prepared.inPlace)
        return parseStatementText(prepared.decoded);
    switch (recognise(StatementSource<char>(prepared.bytes, *prepared.inPlace))) {
    case Format::OfxXml:
        // The XML path takes text only, so the bytes are decoded into prepared.decoded first.
        decodeInto(prepared.decoded, prepared.bytes, *prepared.inPlace);
        return readOfxTagged(prepared.decoded);
    case Format::OfxSgml:
        return readOfxSgml(prepared.bytes, *prepared.inPlace);
    case Format::Csv:
        return readCsvStatement(prepared.bytes, *prepared.inPlace);
    case Format::Unknown:
        break;
    }
    return unknownFormat();
}

StatementResult readStatementPath(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        StatementResult failed;
        failed.format = QStringLiteral("unknown");
        // The error names only the file's name, not its directory.
        failed.errors.append(QStringLiteral("Não foi possível ler o arquivo %1.").arg(QFileInfo(path).fileName()));
        return failed;
    }
    return readStatementFile(file.readAll());
}

QJsonObject statementTransactionToJson(const StatementTransaction &transaction)
{
    // trnamt goes out as a JSON number; the other fields go out as strings, empty ones included.
    return QJsonObject{
        {QStringLiteral("fitid"), transaction.fitid},     {QStringLiteral("dtposted"), transaction.dtposted},
        {QStringLiteral("trnamt"), transaction.trnamt},   {QStringLiteral("memo"), transaction.memo},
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

} // namespace orvala::statement
