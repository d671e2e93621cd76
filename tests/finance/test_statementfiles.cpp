// Statement files as banks write them: character sets, the four sample
// files in data/, and orvala-cli --statement on the same function.

#include "statementdecoder.h"
#include "statementimport.h"

#include "session/wirecodec.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala::finance;

namespace {

// Tests the statement reader from raw bytes to JSON. decodeStatementBytes picks a character set
// from a byte-order mark, an OFX CHARSET header or an XML declaration. Bytes with no usable label
// are kept as UTF-8 when they are valid UTF-8 and are otherwise read as Windows-1252.
// readStatementFile and readStatementPath turn the decoded text into a StatementResult, and
// resultJson serialises it so a whole result compares as one string. The CLI test runs the built
// orvala-cli and requires its output to equal that same JSON.
QString dataPath(const char *name)
{
    return QStringLiteral(ORVALA_FINANCE_DATA "/") + QString::fromUtf8(name);
}

QByteArray resultJson(const StatementResult &r)
{
    // The expected strings list keys alphabetically and without spaces, so every whole-result
    // comparison below depends on this compact form.
    return orvala::wire::toCompactJson(statementResultToJson(r));
}

QByteArray latin1(const char *utf8)
{
    // Builds single-byte input from readable source text; only use it with characters Latin-1 can
    // hold, because other characters would not survive toLatin1.
    return QString::fromUtf8(utf8).toLatin1();
}

} // namespace

TEST(StatementDecoding, ReadsEachCharacterSetItMeets)
{
    struct Case
    {
        // Printed with a failing expectation so the failing case can be told apart.
        const char *name;
        QByteArray bytes;
        const char *text; // UTF-8
    };
    // A byte-order mark is consumed and not returned, so a bare one decodes to an empty string.
    // The UTF-16 cases pass an explicit length because their zero bytes would otherwise end the
    // literal. A byte with no Windows-1252 character keeps its own code point, as the last byte of
    // the unlabelled case shows. An ISO-8859-1 label and an XML latin1 declaration are both read
    // as Windows-1252. A UTF-8 label on invalid UTF-8 falls back as well.
    const Case cases[] = {
        {"valid UTF-8 stays UTF-8", QByteArray("Descri\xc3\xa7\xc3\xa3o \xe2\x82\xac"), "Descrição €"},
        {"UTF-8 byte-order mark", QByteArray("\xef\xbb\xbfOFX\xc3\xa9"), "OFXé"},
        {"bare UTF-8 byte-order mark", QByteArray("\xef\xbb\xbf"), ""},
        {"UTF-16LE byte-order mark",
         QByteArray("\xff\xfe"
                    "a\0\xe7\0",
                    6),
         "aç"},
        {"UTF-16BE byte-order mark", QByteArray("\xfe\xff\0a\0\xe7", 6), "aç"},
        {"no label: Windows-1252", latin1("CONCEIÇÃO ") + "\x80\x96\x81", "CONCEIÇÃO €–\xc2\x81"},
        {"OFX CHARSET:1252", "CHARSET:1252\n<MEMO>" + latin1("CAFÉ ") + "\x96", "CHARSET:1252\n<MEMO>CAFÉ –"},
        {"OFX CHARSET:ISO-8859-1 read as Windows-1252", "ENCODING:USASCII\nCHARSET:ISO-8859-1\n\x80",
         "ENCODING:USASCII\nCHARSET:ISO-8859-1\n€"},
        {"a UTF-8 label on bytes that are not UTF-8", "ENCODING:UTF-8\nCHARSET:NONE\n" + latin1("É"),
         "ENCODING:UTF-8\nCHARSET:NONE\nÉ"},
        {"XML declaration latin1", "<?xml version='1.0' encoding = \"latin1\"?><X>\x80</X>",
         "<?xml version='1.0' encoding = \"latin1\"?><X>€</X>"},
    };
    // EXPECT rather than ASSERT, so every case runs even after one fails.
    for (const Case &c : cases)
        EXPECT_EQ(decodeStatementBytes(c.bytes), QString::fromUtf8(c.text)) << c.name;
}

TEST(StatementDecoding, OtherNamedCharacterSetsWhenTheLibraryKnowsThem)
{
    // Skips instead of failing when this Qt build lacks the codec, since the expected text needs
    // the library to decode it.
    if (!QStringDecoder("ISO-8859-15").isValid())
        GTEST_SKIP() << "sem suporte a ISO-8859-15 nesta compilação do Qt";
    EXPECT_EQ(decodeStatementBytes("CHARSET:ISO-8859-15\n\xa4"), QString::fromUtf8("CHARSET:ISO-8859-15\n€"));
    // An unknown CHARSET label decodes the same byte differently from the known label, so the name
    // is only honoured when the library recognises it.
    EXPECT_EQ(decodeStatementBytes("CHARSET:nonsense-7\n\xa4"), QString::fromUtf8("CHARSET:nonsense-7\n¤"));
}

TEST(StatementDecoding, Windows1252MatchesTheLibraryWhereItHasIt)
{
    QStringDecoder reference("windows-1252");
    if (!reference.isValid())
        GTEST_SKIP() << "sem Windows-1252 nesta compilação do Qt";
    QByteArray all;
    // All 256 byte values in order, so the decoder is compared with Qt's for every byte, including
    // those the code page leaves undefined.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(decodeWindows1252(all), QString(reference(all)));
}

TEST(StatementFiles, SgmlInWindows1252WithUnclosedTags)
{
    QFile file(dataPath("extrato_itau_1252.ofx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // readStatementFile takes the bytes, while readStatementPath (below) opens the file itself.
    // Generated fitids combine the posting date and a number, and a fitid present in the file is
    // kept, as 202403100001 shows. The sign of trnamt matches trntype in every expected
    // transaction.
    const StatementResult r = readStatementFile(file.readAll());
    EXPECT_EQ(resultJson(r).toStdString(),
              "{\"dtend\":\"2024-03-15\",\"dtstart\":\"2024-03-01\",\"errors\":[],\"format\":\"ofx-sgml\","
              "\"transactions\":["
              "{\"dtposted\":\"2024-03-02\",\"fitid\":\"auto-2024-03-02-1\",\"memo\":\"JOSÉ DA CONCEIÇÃO – PIX\","
              "\"trnamt\":1500,\"trntype\":\"CREDIT\"},"
              "{\"dtposted\":\"2024-03-02\",\"fitid\":\"auto-2024-03-02-2\",\"memo\":\"PAGTO CARTÃO “MASTER”\","
              "\"trnamt\":-45.9,\"trntype\":\"DEBIT\"},"
              "{\"dtposted\":\"2024-03-10\",\"fitid\":\"202403100001\",\"memo\":\"TARIFA MANUTENÇÃO CONTA\","
              "\"trnamt\":-150,\"trntype\":\"DEBIT\"}]}");
}

TEST(StatementFiles, XmlOfx2)
{
    // Here dtstart and dtend come out empty, while the CSV results below carry dates that match
    // their earliest and latest postings.
    const StatementResult r = readStatementPath(dataPath("extrato_ofx2.ofx"));
    EXPECT_EQ(resultJson(r).toStdString(),
              "{\"dtend\":\"\",\"dtstart\":\"\",\"errors\":[],\"format\":\"ofx-xml\",\"transactions\":["
              "{\"dtposted\":\"2024-04-01\",\"fitid\":\"auto-2024-04-01-1\",\"memo\":\"ENERGIA ELÉTRICA & GÁS\","
              "\"trnamt\":-89.9,\"trntype\":\"DEBIT\"},"
              "{\"dtposted\":\"2024-04-05\",\"fitid\":\"X-77\",\"memo\":\"SALÁRIO ABRIL\",\"trnamt\":2500,"
              "\"trntype\":\"CREDIT\"},"
              "{\"dtposted\":\"2024-04-05\",\"fitid\":\"auto-2024-04-05-2\",\"memo\":\"BOLETO <FORNECEDOR>\","
              "\"trnamt\":-1234.56,\"trntype\":\"DEBIT\"}]}");
}

TEST(StatementFiles, SemicolonCsvWithDebitAndCreditColumns)
{
    const StatementResult r = readStatementPath(dataPath("extrato_debito_credito.csv"));
    // The memo "COMPRA; CARTÃO" holds the column separator, so the reader must honour quoting. The
    // debit and credit columns end up as one signed trnamt.
    EXPECT_EQ(resultJson(r).toStdString(),
              "{\"dtend\":\"2024-03-05\",\"dtstart\":\"2024-03-04\",\"errors\":[],\"format\":\"csv\",\"transactions\":["
              "{\"dtposted\":\"2024-03-04\",\"fitid\":\"csv-2024-03-04-2\",\"memo\":\"TARIFA PACOTE\","
              "\"trnamt\":-32.5,\"trntype\":\"DEBIT\"},"
              "{\"dtposted\":\"2024-03-05\",\"fitid\":\"csv-2024-03-05-1\",\"memo\":\"PIX RECEBIDO FULANO\","
              "\"trnamt\":1500,\"trntype\":\"CREDIT\"},"
              "{\"dtposted\":\"2024-03-05\",\"fitid\":\"csv-2024-03-05-3\",\"memo\":\"COMPRA; CARTÃO\","
              "\"trnamt\":-1234.56,\"trntype\":\"DEBIT\"}]}");
}

TEST(StatementFiles, CommaCsvWithQuotedFields)
{
    const StatementResult r = readStatementPath(dataPath("extrato_aspas.csv"));
    // The quotes inside the memo are escaped in the JSON, and "Coffee, large" keeps its comma
    // inside a quoted field.
    EXPECT_EQ(resultJson(r).toStdString(),
              "{\"dtend\":\"2024-03-07\",\"dtstart\":\"2024-03-06\",\"errors\":[],\"format\":\"csv\",\"transactions\":["
              "{\"dtposted\":\"2024-03-06\",\"fitid\":\"csv-2024-03-06-2\",\"memo\":\"Refund \\\"ACME\\\"\","
              "\"trnamt\":1234.56,\"trntype\":\"CREDIT\"},"
              "{\"dtposted\":\"2024-03-06\",\"fitid\":\"csv-2024-03-06-3\",\"memo\":\"Plain line\",\"trnamt\":12,"
              "\"trntype\":\"CREDIT\"},"
              "{\"dtposted\":\"2024-03-07\",\"fitid\":\"csv-2024-03-07-1\",\"memo\":\"Coffee, large\",\"trnamt\":-4.5,"
              "\"trntype\":\"DEBIT\"}]}");
}

TEST(StatementFiles, UnreadableFileIsAnError)
{
    const StatementResult r = readStatementPath(dataPath("nao-existe.ofx"));
    // A missing file gives format "unknown" and exactly one error, and that error names only the
    // file, not its full path.
    EXPECT_EQ(r.format, u"unknown");
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0], u"Não foi possível ler o arquivo nao-existe.ofx.");
}

TEST(StatementCli, PrintsTheResultAndExitsByItsErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("texto.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sem separadores");
    }
    struct Case
    {
        QString path;
        int exitCode;
    };
    // Each case pairs a file with the exit code expected: the sample reads with no errors and
    // gives 0. The text file, which has no separators, gives 1.
    for (const Case &c : {Case{dataPath("extrato_itau_1252.ofx"), 0}, Case{plain, 1}}) {
        QProcess cli;
        // No connection options: --statement never connects.
        cli.start(QStringLiteral(ORVALA_CLI_PATH), {QStringLiteral("--statement"), c.path});
        // A 30-second limit makes a hung CLI fail this test instead of blocking the run.
        ASSERT_TRUE(cli.waitForFinished(30000)) << c.path.toStdString();
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), c.exitCode) << c.path.toStdString();
        // The output must equal the in-process result byte for byte plus a trailing newline, so
        // the CLI and the library cannot drift apart.
        EXPECT_EQ(cli.readAllStandardOutput(), resultJson(readStatementPath(c.path)) + '\n');
    }
}
