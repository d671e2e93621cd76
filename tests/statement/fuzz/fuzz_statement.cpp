// libFuzzer target: the whole import of a statement file's bytes, checked
// against the result's invariants. Built by scripts/fuzz-statement.sh.
//
// With FUZZ_WITH_PREFIXES the first byte picks the start of a file of one of
// the formats, so that the readers' inner paths are reached sooner.

#include "statement/statementdecoder.h"
#include "statement/statementfields.h"
#include "statement/statementimport.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdlib>

using namespace orvala::statement;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isDate(const QString &d)
{
    if (d.size() != 10 || d[4] != u'-' || d[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isAsciiDigit(d[i].unicode()))
            return false;
    }
    return true;
}

void checkResult(const StatementResult &r)
{
    const QString &f = r.format;
    check(f == u"ofx-sgml" || f == u"ofx-xml" || f == u"csv" || f == u"unknown");
    check(r.errors.isEmpty() || r.transactions.isEmpty());
    check(f != u"unknown" || !r.errors.isEmpty());
    check(r.dtstart.isEmpty() || isDate(r.dtstart));
    check(r.dtend.isEmpty() || isDate(r.dtend));
    const StatementTransaction *previous = nullptr;
    for (const StatementTransaction &t : r.transactions) {
        check(isDate(t.dtposted));
        check(!t.fitid.isEmpty());
        check(std::isfinite(t.trnamt));
        check(t.memo.size() <= kMemoMaxLength);
        // Collapsed and trimmed before the cut, so only the 200th character may be a space.
        check(t.memo.isEmpty() || !t.memo.front().isSpace());
        check(t.memo.isEmpty() || !t.memo.back().isSpace() || t.memo.size() == kMemoMaxLength);
        check(!t.memo.contains(QStringLiteral("  ")));
        check(t.memo.isEmpty() || !t.memo.back().isHighSurrogate());
        if (f == u"csv") {
            check(t.trnamt != 0);
            check(t.trntype == (t.trnamt > 0 ? u"CREDIT" : u"DEBIT"));
        }
        if (previous)
            check(previous->dtposted <= t.dtposted);
        previous = &t;
    }
    if (f == u"csv" || (f == u"ofx-sgml" && !r.transactions.isEmpty())) {
        check(r.transactions.isEmpty() == r.dtstart.isEmpty());
    }
}

QByteArray json(const StatementResult &r)
{
    return QJsonDocument(statementResultToJson(r)).toJson(QJsonDocument::Compact);
}

#ifdef FUZZ_WITH_PREFIXES
const char *const kPrefixes[] = {
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nCHARSET:1252\r\n\r\n<OFX><BANKTRANLIST><STMTTRN>",
    "OFXHEADER:100\nENCODING:UTF-8\nCHARSET:ISO-8859-15\n\n<OFX>\n<STMTTRN><DTPOSTED>20240301<TRNAMT>",
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?><OFX><STMTTRN><DTPOSTED>20240301</DTPOSTED><TRNAMT>",
    "<OFX><DTSTART>2024</DTSTART><STMTTRN><MEMO>",
    "Data;Hist\xc3\xb3rico;Valor\n05/03/2024;",
    "data,descricao,debito,credito\n2024-03-05,\"",
    "\"date\",\"memo\",\"amount\"\r\n",
    "",
};
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes;
#ifdef FUZZ_WITH_PREFIXES
    if (size == 0)
        return 0;
    constexpr size_t count = sizeof(kPrefixes) / sizeof(kPrefixes[0]);
    bytes = QByteArray(kPrefixes[data[0] % count]);
    ++data;
    --size;
#endif
    bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    const StatementResult inPlace = readStatementFile(bytes);
    checkResult(inPlace);
    // Reading on the bytes must give what reading the decoded text gives.
    const QString text = decodeStatementBytes(bytes);
    const StatementResult decoded = parseStatementText(text);
    if (json(inPlace) != json(decoded))
        std::abort();
    // The readers see the text as if trimmed.
    if (json(parseStatementText(QStringView(text).trimmed())) != json(decoded))
        std::abort();
    return 0;
}
