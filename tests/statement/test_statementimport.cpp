// Statement import from text: format recognition, the three readers and
// their error texts, as one table of cases; the expected result is the
// compact JSON that the reconciliation view and orvala-cli see.

#include "statement/statementimport.h"

#include "core/session/wirecodec.h"

#include <gtest/gtest.h>

using namespace orvala::statement;

namespace {

// One table row: a description used only in failure messages, the statement text to read, and the
// expected compact JSON, which the tables leave null until withExpected fills it in.
struct Case
{
    const char *name;
    const char *text; // UTF-8
    // Once filled, this points into the c_str of an entry in a namespace-scope expected-result
    // array, so it stays valid for the whole run.
    const char *json; // expected result
};

// Builds the result's JSON and serialises it compactly, so a test compares one string: key order,
// spacing and number form (1500 rather than 1500.0) all count.
QByteArray resultJson(const StatementResult &r)
{
    return orvala::wire::toCompactJson(statementResultToJson(r));
}

// {"dtend":…,"dtstart":…,"errors":[…],"format":…,"transactions":[…]}
std::string expected(const char *dtstart, const char *dtend, const char *format, const char *errors,
                     const char *transactions)
{
    // Keys are written in alphabetical order to match the serialised object. `errors` and
    // `transactions` are spliced in raw, so the caller passes already quoted and comma-joined JSON
    // (an empty string gives an empty array).
    return std::string("{\"dtend\":\"") + dtend + "\",\"dtstart\":\"" + dtstart + "\",\"errors\":[" + errors
           + "],\"format\":\"" + format + "\",\"transactions\":[" + transactions + "]}";
}

// Parameterised over Case; the Ofx and Csv instantiations below supply the rows.
class StatementTextCase : public ::testing::TestWithParam<Case>
{
};

// GoogleTest calls this to print a parameter, so a failing case shows its description instead of a
// byte dump of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

TEST_P(StatementTextCase, ReadsAsExpected)
{
    const Case &c = GetParam();
    // The text is decoded from UTF-8 here, which the literals in the tables rely on for accented
    // titles and the no-break space.
    const StatementResult r = parseStatementText(QString::fromUtf8(c.text));
    // Both entry points must give identical JSON, so one expectation string covers the string
    // reader and the byte reader.
    EXPECT_EQ(resultJson(r).toStdString(), std::string(c.json)) << c.name;
    // The same read on the file's bytes, in place.
    EXPECT_EQ(resultJson(readStatementFile(QByteArray(c.text))).toStdString(), std::string(c.json)) << c.name;
}

// Pieces are joined by literal concatenation, so every argument must be a string literal. `amount`
// is left unquoted because trnamt is a JSON number, and the keys are alphabetical like those in
// expected().
#define TX(fitid, date, amount, memo, type)                                                                            \
    "{\"dtposted\":\"" date "\",\"fitid\":\"" fitid "\",\"memo\":\"" memo "\",\"trnamt\":" amount                      \
    ",\"trntype\":\"" type "\"}"

// Shared by the last two CSV rows, plain text and blank text: an empty format result with no dates
// and one error.
const std::string kUnknown =
    expected("", "", "unknown", "\"Formato não reconhecido. Use OFX (preferido) ou CSV.\"", "");

// clang-format off
const Case kOfxCases[] = {
    {"sgml sorted by date, dates from the transactions",
     "OFXHEADER:100\n<OFX><BANKTRANLIST>\n"
     "<STMTTRN><TRNTYPE>debit<DTPOSTED>20240310120000[-3:BRT]<TRNAMT>-150,00<FITID>A1<MEMO>TARIFA\n"
     "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240302<TRNAMT>200<FITID>A2<NAME>PIX  RECEBIDO<MEMO>\n"
     "</BANKTRANLIST></OFX>",
     nullptr},
    {"block without dtposted dropped, it still uses up its generated id",
     "OFXHEADER:100\n<OFX><STMTTRN><TRNAMT>1<STMTTRN><DTPOSTED>20240305<TRNAMT>2<STMTTRN><DTPOSTED>20240305<TRNAMT>3"
     "<STMTTRN><DTPOSTED>20240305<TRNAMT>x<FITID>B</OFX>",
     nullptr},
    {"tags in any letter case; closing STMTTRN does not end a block; BANKTRANLIST does",
     "OFXHEADER:100\n<ofx><StmtTrn><dtposted>20240105<trnamt>7,5</stmttrn><memo>after close"
     "<STMTTRN><DTPOSTED>20240106<TRNAMT>1</BANKTRANLIST><MEMO>outside</STMTTRNRS>",
     nullptr},
    {"dtstart and dtend from the whole text; short dates are empty",
     "OFXHEADER:100<DTSTART>2024<DTEND>20240331235959<STMTTRN><DTPOSTED>2024-03-07<TRNAMT>+3",
     nullptr},
    {"amounts: a single separator as written, both separators by the last one",
     "OFXHEADER:100\n<OFX><STMTTRN><DTPOSTED>20240301<TRNAMT>1.234,56<FITID>a<STMTTRN><DTPOSTED>20240301<TRNAMT>-1,234.56<FITID>b"
     "<STMTTRN><DTPOSTED>20240301<TRNAMT>1.234<FITID>c<STMTTRN><DTPOSTED>20240301<TRNAMT>-.5<FITID>d"
     "<STMTTRN><DTPOSTED>20240301<TRNAMT>12,5 BRL<FITID>e<STMTTRN><DTPOSTED>20240301<TRNAMT>1.234.567,8<FITID>f"
     "<STMTTRN><DTPOSTED>20240301<TRNAMT>R$ 5<FITID>g",
     nullptr},
    {"xml: exact names, text content trimmed, no dates filled in",
     "  <?xml version=\"1.0\"?>\n<OFX><STMTTRN><TRNTYPE>dep</TRNTYPE><DTPOSTED>20240402</DTPOSTED>"
     "<TRNAMT>10,5</TRNAMT><MEMO> A <b>B</b>\n C </MEMO></STMTTRN>"
     "<STMTTRN><DTPOSTED>20240401</DTPOSTED><TRNAMT>-2</TRNAMT><NAME>N</NAME><FITID>F</FITID></STMTTRN>"
     "<stmttrn><DTPOSTED>20240401</DTPOSTED><TRNAMT>1</TRNAMT></stmttrn></OFX>",
     nullptr},
    {"xml: statement dates under the root",
     "<OFX><DTSTART>20240101</DTSTART><DTEND>20240131</DTEND></OFX>",
     nullptr},
    {"a text starting with <OFX> that is no xml is read as sgml",
     "<OFX>\n<STMTTRN>\n<DTPOSTED>20240301\n<TRNAMT>5", nullptr},
    {"xml that is not well-formed", "<?xml version=\"1.0\"?><OFX><STMTTRN></OFX>", nullptr},
};

// Entries pair with kOfxCases by position. For example, the second shows ids auto-2024-03-05-2 and
// -3: the first block, which has no dtposted, is dropped but still used id 1, and the block with
// amount "x" yields nothing.
const std::string kOfxExpected[] = {
    expected("2024-03-02", "2024-03-10", "ofx-sgml", "",
             TX("A2", "2024-03-02", "200", "PIX RECEBIDO", "CREDIT") ","
             TX("A1", "2024-03-10", "-150", "TARIFA", "DEBIT")),
    expected("2024-03-05", "2024-03-05", "ofx-sgml", "",
             TX("auto-2024-03-05-2", "2024-03-05", "2", "", "") ","
             TX("auto-2024-03-05-3", "2024-03-05", "3", "", "")),
    expected("2024-01-05", "2024-01-06", "ofx-sgml", "",
             TX("auto-2024-01-05-1", "2024-01-05", "7.5", "after close", "") ","
             TX("auto-2024-01-06-2", "2024-01-06", "1", "", "")),
    expected("2024-03-07", "2024-03-31", "ofx-sgml", "",
             TX("auto-2024-03-07-1", "2024-03-07", "3", "", "")),
    expected("2024-03-01", "2024-03-01", "ofx-sgml", "",
             TX("a", "2024-03-01", "1234.56", "", "") "," TX("b", "2024-03-01", "-1234.56", "", "") ","
             TX("c", "2024-03-01", "1.234", "", "") "," TX("d", "2024-03-01", "-0.5", "", "") ","
             TX("e", "2024-03-01", "12.5", "", "") "," TX("f", "2024-03-01", "1234567.8", "", "")),
    expected("", "", "ofx-xml", "",
             TX("F", "2024-04-01", "-2", "N", "") ","
             TX("auto-2024-04-02-1", "2024-04-02", "10.5", "A B C", "DEP")),
    expected("2024-01-01", "2024-01-31", "ofx-xml", "", ""),
    expected("2024-03-01", "2024-03-01", "ofx-sgml", "", TX("auto-2024-03-01-1", "2024-03-01", "5", "", "")),
    expected("", "", "ofx-xml", "\"Erro ao parsear XML: Opening and ending tag mismatch.\"", ""),
};

const Case kCsvCases[] = {
    {"semicolon csv with Data;Histórico;Valor",
     "Data;Histórico;Valor\n05/03/2024;PIX RECEBIDO;1.500,00\n", nullptr},
    {"unquoted commas split fields: debit 12, credit 50",
     "data,descricao,debito,credito\n2024-03-05,TARIFA,12,50\n", nullptr},
    {"quoted fields keep separators and doubled quotes; enclosing quotes go",
     "data,descricao,debito,credito\r\n\"2024-03-05\",\"TARIFA, \"\"DOC\"\"\",\"12,50\",\r\n"
     "2024-03-06,say \"hi\",,\"1.000,00\"\r\n", nullptr},
    {"short dates skipped; dd-mm-yyyy and yyyy/mm/dd read; quoted and spaced dates",
     "Data;Valor\n5/3/2024;1\n05-03-2024;2\n2024/03/04;3\n' 2024-03-06T10:00';4\n32/13/2024;5\n", nullptr},
    {"blank lines dropped, lines with one field skipped, zero amounts skipped",
     "Data;Descrição;Valor\r\n\r\n   \n06/03/2024\n06/03/2024;ZERO;0,00\n06/03/2024;X;abc\n06/03/2024;  A   B ;-3\n",
     nullptr},
    {"debit and credit columns; a missing field counts as empty",
     "Data;Descrição;Débito;Crédito\n01/03/2024;D;45,90;\n02/03/2024;C;;10\n03/03/2024;N;-7\n04/03/2024;E\n",
     nullptr},
    {"column keywords by order: data before dt, descri before lançamento",
     "Dt. Lançamento;Data Contábil;Descrição;Valor (R$)\nx;07/03/2024;PAGO;R$ -1.234,56\n", nullptr},
    {"csv money with both separators takes the last as decimal",
     "Data;Valor\n01/03/2024;1,234.56\n01/03/2024;-1.234,5\n", nullptr},
    {"csv money with a decimal point reads the pt-BR way, never with its points dropped",
     "Data;Valor\n01/03/2024;-50.00\n02/03/2024;12.5\n03/03/2024;1.500\n04/03/2024;R$ 1.234.567\n", nullptr},
    {"separator is the semicolon when the title line has one",
     "data,x;valor\n01/03/2024,y;5\n", nullptr},
    {"leading whitespace before a quoted title", "\u00a0\"Data; dia\";Valor\n01/03/2024;7\n", nullptr},
    {"csv with only its title line", "Data;Valor\n\n", nullptr},
    {"no date column", "Lançamento;Valor\nPIX;1,00\n", nullptr},
    {"plain text", "apenas texto sem separador", nullptr},
    {"empty text", "  \n ", nullptr},
};

const std::string kCsvExpected[] = {
    expected("2024-03-05", "2024-03-05", "csv", "", TX("csv-2024-03-05-1", "2024-03-05", "1500", "PIX RECEBIDO", "CREDIT")),
    expected("2024-03-05", "2024-03-05", "csv", "", TX("csv-2024-03-05-1", "2024-03-05", "50", "TARIFA", "CREDIT")),
    expected("2024-03-05", "2024-03-06", "csv", "",
             TX("csv-2024-03-05-1", "2024-03-05", "-12.5", "TARIFA, \\\"DOC\\\"", "DEBIT") ","
             TX("csv-2024-03-06-2", "2024-03-06", "1000", "say \\\"hi\\\"", "CREDIT")),
    // A date out of the calendar is reported, never imported.
    expected("2024-03-04", "2024-03-06", "csv", "\"Linha 6: data inválida (32/13/2024)\"",
             TX("csv-2024-03-04-2", "2024-03-04", "3", "", "CREDIT") ","
             TX("csv-2024-03-05-1", "2024-03-05", "2", "", "CREDIT") ","
             TX("csv-2024-03-06-3", "2024-03-06", "4", "", "CREDIT")),
    expected("2024-03-06", "2024-03-06", "csv", "", TX("csv-2024-03-06-1", "2024-03-06", "-3", "A B", "DEBIT")),
    expected("2024-03-01", "2024-03-03", "csv", "",
             TX("csv-2024-03-01-1", "2024-03-01", "-45.9", "D", "DEBIT") ","
             TX("csv-2024-03-02-2", "2024-03-02", "10", "C", "CREDIT") ","
             TX("csv-2024-03-03-3", "2024-03-03", "-7", "N", "DEBIT")),
    expected("2024-03-07", "2024-03-07", "csv", "", TX("csv-2024-03-07-1", "2024-03-07", "-1234.56", "PAGO", "DEBIT")),
    expected("2024-03-01", "2024-03-01", "csv", "",
             TX("csv-2024-03-01-1", "2024-03-01", "1234.56", "", "CREDIT") ","
             TX("csv-2024-03-01-2", "2024-03-01", "-1234.5", "", "DEBIT")),
    expected("2024-03-01", "2024-03-04", "csv", "",
             TX("csv-2024-03-01-1", "2024-03-01", "-50", "", "DEBIT") ","
             TX("csv-2024-03-02-2", "2024-03-02", "12.5", "", "CREDIT") ","
             TX("csv-2024-03-03-3", "2024-03-03", "1500", "", "CREDIT") ","
             TX("csv-2024-03-04-4", "2024-03-04", "1234567", "", "CREDIT")),
    expected("2024-03-01", "2024-03-01", "csv", "", TX("csv-2024-03-01-1", "2024-03-01", "5", "", "CREDIT")),
    expected("2024-03-01", "2024-03-01", "csv", "", TX("csv-2024-03-01-1", "2024-03-01", "7", "", "CREDIT")),
    expected("", "", "csv", "\"CSV vazio ou sem linhas de dados\"", ""),
    expected("", "", "csv", "\"Coluna de data não encontrada. Colunas: lançamento, valor\"", ""),
    kUnknown,
    kUnknown,
};
// clang-format on

template <std::size_t N>
std::vector<Case> withExpected(const Case (&cases)[N], const std::string (&json)[N])
{
    // Both arrays are taken by reference with the same N, so a table and its expected array of
    // different lengths fail to deduce and do not compile.
    std::vector<Case> out;
    for (std::size_t i = 0; i < N; ++i)
        out.push_back({cases[i].name, cases[i].text, json[i].c_str()});
    return out;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so rows are named
// by index (for example Csv/StatementTextCase.ReadsAsExpected/case3), and the description reaches
// the output through PrintTo and the `<< c.name` messages.
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Ofx, StatementTextCase, ::testing::ValuesIn(withExpected(kOfxCases, kOfxExpected)), caseName);
INSTANTIATE_TEST_SUITE_P(Csv, StatementTextCase, ::testing::ValuesIn(withExpected(kCsvCases, kCsvExpected)), caseName);

} // namespace

// Checks the 200-character memo limit in UTF-16 units and the whitespace collapsing, in both the
// OFX and the CSV reader.
TEST(StatementImport, MemoIsCollapsedAndCutAt200WithoutSplittingASurrogatePair)
{
    // 199 units, then one emoji (a surrogate pair, two units), then "tail": 201 units before the
    // cut, with the pair straddling the 200th unit.
    const QString longMemo = QString(199, u'a') + QString::fromUtf8("\xf0\x9f\x98\x80") + u"tail";
    const StatementResult r =
        parseStatementText(QString(u"OFXHEADER:100\n<OFX><STMTTRN><DTPOSTED>20240101<TRNAMT>1<MEMO>" + longMemo
                                   + u"<STMTTRN><DTPOSTED>20240102<TRNAMT>1<MEMO>\t x \u00a0\n y  "));
    ASSERT_EQ(r.transactions.size(), 2);
    // The cut at 200 would split the pair, so the whole pair goes and 199 units remain, with no
    // stray half surrogate.
    EXPECT_EQ(r.transactions[0].memo, QString(199, u'a'));
    EXPECT_EQ(r.transactions[1].memo, u"x y");

    // Collapsed and trimmed first, then cut: the 200th character may be the space.
    const StatementResult cut =
        parseStatementText(QString(u"Data;Descrição;Valor\n01/01/2024;" + QString(199, u'b') + u"  \t c;1\n"));
    ASSERT_EQ(cut.transactions.size(), 1);
    // 199 b's plus "  \t c" collapse to 199 b's, a space and "c", which is 201 characters. The cut
    // keeps the first 200, and no trim after it removes the trailing space.
    EXPECT_EQ(cut.transactions[0].memo, QString(199, u'b') + u' ');
}

// Equal dates must keep their file order, which a sort that is not stable could break.
TEST(StatementImport, SortKeepsFileOrderOnEqualDatesOverManyTransactions)
{
    QString text = QStringLiteral("Data;Descrição;Valor\n");
    // Even rows get 01/01 and odd rows 02/01, with the memo holding the row number, so a stable
    // sort by date gives memos 0, 2, …, 498 followed by 1, 3, …, 499.
    for (int i = 0; i < 500; ++i)
        text += (i % 2 ? QStringLiteral("02/01/2024;") : QStringLiteral("01/01/2024;")) + QString::number(i) + u";1\n";
    const StatementResult r = parseStatementText(text);
    ASSERT_EQ(r.transactions.size(), 500);
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(r.transactions[i].memo, QString::number(2 * i));
        EXPECT_EQ(r.transactions[250 + i].memo, QString::number(2 * i + 1));
    }
}

namespace {

// Each case read from text and from bytes: its format, the dates kept and
// the errors.
TEST(StatementImport, DatesThatAreNoCalendarDatesAndHeaderlessSgml)
{
    // Looser expectations than Case: the format, the posting dates in order, the error list and,
    // optionally, the amounts.
    struct Mend
    {
        const char *name;
        const char *text;
        const char *format;
        QStringList dates;
        QStringList errors;
        // Left empty, the amounts go unchecked (see the test below), so only rows that care about
        // sign and cents list them.
        QList<double> amounts = {};
    };
    // Impossible calendar dates (20120231, 20121301, 00000000) are dropped, while 20120229 is a
    // real leap day and is kept. In the CSV rows, the error line numbers count the title and blank
    // lines, and an unclosed quote makes the reader report that line instead of importing it.
    const Mend cases[] = {
        {"sgml: impossible posting dates drop their blocks",
         "OFXHEADER:100\n<OFX><STMTTRN><DTPOSTED>20120231<TRNAMT>1<STMTTRN><DTPOSTED>20121301<TRNAMT>2"
         "<STMTTRN><DTPOSTED>00000000<TRNAMT>3<STMTTRN><DTPOSTED>20120229<TRNAMT>4</OFX>",
         "ofx-sgml",
         {"2012-02-29"},
         {}},
        {"xml: the same",
         "<?xml version=\"1.0\"?><OFX><BANKTRANLIST><STMTTRN><DTPOSTED>20120231</DTPOSTED><TRNAMT>1</TRNAMT>"
         "</STMTTRN><STMTTRN><DTPOSTED>20120301</DTPOSTED><TRNAMT>2</TRNAMT></STMTTRN></BANKTRANLIST></OFX>",
         "ofx-xml",
         {"2012-03-01"},
         {}},
        {"headerless sgml starting with <OFX> falls back from the xml reader",
         "<OFX>\n<BANKTRANLIST>\n<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240310\n<TRNAMT>-5.00\n<FITID>X\n"
         "</BANKTRANLIST></OFX>",
         "ofx-sgml",
         {"2024-03-10"},
         {}},
        {"csv: a point decimal keeps its sign and cents",
         "Data;Valor\n01/03/2024;-50.00\n02/03/2024;1.234,56\n03/03/2024;1,234.56\n",
         "csv",
         {"2024-03-01", "2024-03-02", "2024-03-03"},
         {},
         {-50, 1234.56, 1234.56}},
        {"csv: a date out of range is reported with its line",
         "Data;Valor\n01/03/2024;5\n\n2024-13-32;7\n",
         "csv",
         {"2024-03-01"},
         {"Linha 4: data inválida (2024-13-32)"}},
        {"csv: an unclosed quote is reported with its line",
         "Data,Descrição,Valor\n01/03/2024,\"sem fim,5\n02/03/2024,ok,6\n",
         "csv",
         {"2024-03-02"},
         {"Linha 2: aspas não fechadas"}},
    };
    for (const Mend &c : cases) {
        // Both readers run on the same text, and each result must meet every expectation of the
        // row.
        for (const StatementResult &r :
             {parseStatementText(QString::fromUtf8(c.text)), readStatementFile(QByteArray(c.text))}) {
            EXPECT_EQ(r.format, QLatin1String(c.format)) << c.name;
            QStringList dates;
            QList<double> amounts;
            for (const StatementTransaction &t : r.transactions) {
                dates << t.dtposted;
                amounts << t.trnamt;
            }
            EXPECT_EQ(dates, c.dates) << c.name;
            EXPECT_EQ(r.errors, c.errors) << c.name;
            // The exact comparison of doubles is fine here because the expected values are parsed
            // from short decimals written the same way.
            if (!c.amounts.isEmpty()) {
                EXPECT_EQ(amounts, c.amounts) << c.name;
            }
        }
    }
}

} // namespace
