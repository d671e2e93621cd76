// Reconciliation on the server: pairing rules as a table, and the commands
// against the sample statement written from the seeded database.

#include "server/commands/pairing.h"
#include "server/statementfixture.h"
#include "statement/statementimport.h"
#include "tests/server/moduletestbase.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <limits>

using namespace orvala;
using namespace orvala::test;
using server::ledger::BankLine;
using server::ledger::BookEntry;

namespace {

// kToday is written into the suite's settings as fixedToday before the database opens; d0 is only
// the base date the pairing cases count days from.
const QDate kToday(2026, 3, 15);
const QDate d0(2026, 2, 10);

// Each case lists bank lines and book entries, and expected holds, for each bank line in order,
// the index of the entry it took or -1. A stored bank id pairs first, whatever its date or amount.
// Otherwise the amount must agree exactly, sign included, within three days, and the nearest date
// wins. A taken entry is gone for later lines. In the one-to-one case, B1 at d0 takes entry 1
// (same day), which leaves entry 0 for B2. The generated id csv-1 never pairs by id, even when
// both sides carry it.
TEST(Pairing, FitidFirstThenAmountAndClosestDateOneToOne)
{
    struct Case
    {
        const char *name;
        QList<BankLine> lines;
        QList<BookEntry> entries;
        QList<int> expected;
    };
    const QList<Case> cases = {
        {"same amount within three days",
         {{QStringLiteral("B1"), d0, -8990}},
         {{QString(), d0.addDays(3), -8990}},
         {0}},
        {"four days apart is no pair", {{QStringLiteral("B1"), d0, -8990}}, {{QString(), d0.addDays(4), -8990}}, {-1}},
        {"the sign must agree", {{QStringLiteral("B1"), d0, 8990}}, {{QString(), d0, -8990}}, {-1}},
        {"one cent apart is no pair", {{QStringLiteral("B1"), d0, 8990}}, {{QString(), d0, 8991}}, {-1}},
        {"closest date wins over the first found",
         {{QStringLiteral("B1"), d0, 5000}},
         {{QString(), d0.addDays(-2), 5000}, {QString(), d0.addDays(1), 5000}},
         {1}},
        {"one to one: the second line takes the other posting",
         {{QStringLiteral("B1"), d0, 5000}, {QStringLiteral("B2"), d0.addDays(1), 5000}},
         {{QString(), d0.addDays(1), 5000}, {QString(), d0, 5000}},
         {1, 0}},
        {"a line with no posting left stays alone",
         {{QStringLiteral("B1"), d0, 5000}, {QStringLiteral("B2"), d0, 5000}},
         {{QString(), d0, 5000}},
         {0, -1}},
        {"stored bank id first, even far and with another amount",
         {{QStringLiteral("X9"), d0, 5000}, {QStringLiteral("B2"), d0, 5000}},
         {{QStringLiteral("X9"), d0.addDays(5), 4000}, {QString(), d0, 5000}},
         {0, 1}},
        {"generated ids never pair by id",
         {{QStringLiteral("csv-1"), d0, 100}},
         {{QStringLiteral("csv-1"), d0.addDays(1), 999}},
         {-1}},
    };
    // Streaming the case name labels a failure, since every case runs inside this one test.
    for (const Case &c : cases)
        EXPECT_EQ(server::ledger::pairLines(c.lines, c.entries), c.expected) << c.name;
}

// SetUpTestSuite runs once for the suite, so all its tests share the one database opened here and
// whatever earlier tests imported or reconciled in it.
class Reconciliation : public ModuleTest
{
public:
    // Order matters: fixedToday and dataFile are set before open reads the settings, and the
    // dispatcher is built last from both. A failed assert returns from this function early,
    // leaving the dispatcher unset.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_settings = new server::ServerSettings;
        s_settings->fixedToday = kToday;
        s_settings->dataFile = s_dir->filePath(QStringLiteral("demo.sqlite"));
        s_db = new server::Database;
        const auto error = s_db->open(s_settings->dataFile, *s_settings);
        // The message, and with it the dereference of error, is evaluated only when the assertion
        // fails, which is exactly when error holds a value.
        ASSERT_FALSE(error.has_value()) << qPrintable(*error);
        s_dispatcher = new server::CommandDispatcher(*s_settings, *s_db);
    }

    // Looks an account up by its exact name within company 1; scalar's double result is cast back
    // to the integer id.
    static qint64 accountNamed(const char *name)
    {
        return static_cast<qint64>(scalar(QStringLiteral("SELECT id FROM cntfin WHERE empresa_cod = 1 AND nome = ?"),
                                          {QString::fromUtf8(name)}));
    }
    // The statement fixtures are written from the current database into the extratos folder only
    // when the requested file is missing, so later calls read what was first written. Checks use
    // EXPECT because a gtest fatal assertion can't sit in a function that returns a value. The
    // parse must report no errors, and its transactions array is returned as the lines to compare
    // or import.
    static QJsonArray readFixture(const QString &file)
    {
        const QString dir = s_dir->filePath(QStringLiteral("extratos"));
        if (!QFile::exists(QDir(dir).filePath(file))) {
            const auto error = server::writeStatementFixtures(s_db->handle(), dir);
            EXPECT_FALSE(error.has_value()) << qPrintable(error.value_or(QString()));
        }
        const QJsonObject read =
            statement::statementResultToJson(statement::readStatementPath(QDir(dir).filePath(file)));
        EXPECT_TRUE(read.value(QStringLiteral("errors")).toArray().isEmpty());
        return read.value(QStringLiteral("transactions")).toArray();
    }
    // Runs the compare command for one account, with the parsed lines sent as transacoes.
    static QJsonObject compare(qint64 idcnt, const QJsonArray &lines)
    {
        return run(QStringLiteral("conciliacao.comparar"),
                   {{QStringLiteral("idcnt"), idcnt}, {QStringLiteral("transacoes"), lines}});
    }
    // Returns the resumo counters of a compare reply, or an empty object when data has none.
    static QJsonObject summary(const QJsonObject &answer)
    {
        return dataOf(answer).value(QStringLiteral("resumo")).toObject();
    }
    // Counts every posting row in the table, not just one account's, so a refused or repeated
    // import must show as no change at all.
    static double postings() { return scalar(QStringLiteral("SELECT COUNT(*) FROM lancamento")); }
};

// The steps run in order on shared state: compare, import what only the bank has, import it again,
// compare, reconcile, compare. Each check relies on what the step before it left in the database.
TEST_F(Reconciliation, FixtureComparesImportsReconcilesAndPairsEverything)
{
    const qint64 sicoob = accountNamed("Sicoob — C/C 33.210-0");
    const QJsonArray lines = readFixture(QStringLiteral("extrato-sicoob.ofx"));
    // The statement holds the matching lines plus the bank-only ones. The book-only postings exist
    // only in the database, so they are counted in the summary but are absent from the file.
    ASSERT_EQ(lines.size(), server::kFixtureMatching + server::kFixtureBankOnly);

    QJsonObject answer = compare(sicoob, lines);
    ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_matches")).toInt(), server::kFixtureMatching);
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_somente_banco")).toInt(), server::kFixtureBankOnly);
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_somente_sistema")).toInt(), server::kFixtureBookOnly);
    // Counters are the lengths of the lists; every pair has the same amount.
    const QJsonObject data = dataOf(answer);
    EXPECT_EQ(data.value(QStringLiteral("matches")).toArray().size(), server::kFixtureMatching);
    for (const QJsonValue &m : data.value(QStringLiteral("matches")).toArray()) {
        const QJsonObject banco = m[QStringLiteral("banco")].toObject();
        const QJsonObject sistema = m[QStringLiteral("sistema")].toObject();
        // The book side has an unsigned vlr, with tiplnc C for a credit and anything else read as
        // a debit, while the bank trnamt is signed. A D posting of 89.90 becomes -89.90 and must
        // equal trnamt within 0.001.
        const double signedVlr = sistema.value(QStringLiteral("tiplnc")).toString() == u"C"
                                     ? sistema.value(QStringLiteral("vlr")).toDouble()
                                     : -sistema.value(QStringLiteral("vlr")).toDouble();
        EXPECT_NEAR(banco.value(QStringLiteral("trnamt")).toDouble(), signedVlr, 0.001);
    }

    // Importing the bank-only lines, then again: nothing twice.
    const QJsonArray bankOnly = data.value(QStringLiteral("somente_banco")).toArray();
    // The lowest history code of company 1 is sent as idhistp on the first import only. The count
    // below checks that each imported posting has a non-empty fitid, status A and that history.
    const qint64 history =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM histpad WHERE empresa_cod = 1")));
    QJsonObject imported = run(QStringLiteral("conciliacao.importar"), {{QStringLiteral("idcnt"), sicoob},
                                                                        {QStringLiteral("idhistp"), history},
                                                                        {QStringLiteral("transacoes"), bankOnly}});
    ASSERT_TRUE(isOk(imported)) << qPrintable(messageOf(imported));
    EXPECT_EQ(dataOf(imported).value(QStringLiteral("importados")).toInt(), server::kFixtureBankOnly);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM lancamento WHERE idcnt = ? AND fitid <> '' AND "
                                    "status = 'A' AND idhistp = ?"),
                     {sicoob, history}),
              server::kFixtureBankOnly);
    // The second import sends the same lines without idhistp. It must add no row, so lines already
    // imported are recognised and skipped.
    const double before = postings();
    imported = run(QStringLiteral("conciliacao.importar"),
                   {{QStringLiteral("idcnt"), sicoob}, {QStringLiteral("transacoes"), bankOnly}});
    EXPECT_EQ(dataOf(imported).value(QStringLiteral("importados")).toInt(), 0);
    EXPECT_EQ(postings(), before);

    // With the bank-only lines now in the books, every statement line pairs and none is left
    // bank-only.
    answer = compare(sicoob, lines);
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_matches")).toInt(), lines.size());
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_somente_banco")).toInt(), 0);

    // Reconciling every pair changes only the pending ones; reconciled
    // postings still pair afterwards.
    QStringList ids;
    // Collects the book id of each pair. These are numbers from the reply, so joining them with
    // commas builds both the SQL IN list and the ids parameter.
    for (const QJsonValue &m : dataOf(answer).value(QStringLiteral("matches")).toArray())
        ids << QString::number(m[QStringLiteral("sistema")][QStringLiteral("id")].toInteger());
    // pending counts the paired postings still in status A. It must be below the line count, so
    // some pairs were already reconciled. conciliar must then report exactly pending rows
    // affected.
    const double pending =
        scalar(QStringLiteral("SELECT COUNT(*) FROM lancamento WHERE idcnt = ? AND status = 'A' AND id IN (%1)")
                   .arg(ids.join(u',')),
               {sicoob});
    EXPECT_LT(pending, lines.size());
    const QJsonObject done = run(QStringLiteral("conciliacao.conciliar"),
                                 {{QStringLiteral("ids"), ids.join(u',')}, {QStringLiteral("idcnt"), sicoob}});
    ASSERT_TRUE(isOk(done)) << qPrintable(messageOf(done));
    EXPECT_EQ(dataOf(done).value(QStringLiteral("afetados")).toInt(), static_cast<int>(pending));
    // After reconciling, compare still pairs every line, so reconciled postings stay candidates
    // for pairing.
    answer = compare(sicoob, lines);
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_matches")).toInt(), lines.size());
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_somente_banco")).toInt(), 0);
}

// Every line of the CSV fixture for the Itaú account must pair with a posting of that account.
TEST_F(Reconciliation, CsvOfAnotherAccountPairsItsPostings)
{
    const QJsonArray lines = readFixture(QStringLiteral("extrato-itau.csv"));
    ASSERT_FALSE(lines.isEmpty());
    const QJsonObject answer = compare(accountNamed("Itaú — C/C 98.765-4"), lines);
    ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
    EXPECT_EQ(summary(answer).value(QStringLiteral("tot_matches")).toInt(), lines.size());
}

TEST_F(Reconciliation, GeneratedIdsDedupeOnDateAmountAndMemo)
{
    const qint64 itau = accountNamed("Itaú — C/C 98.765-4");
    // Builds a bank line in the form the commands take: fitid, an ISO dtposted, a signed trnamt
    // and a memo.
    const auto line = [](const char *fitid, const char *date, double amount, const char *memo) {
        return QJsonObject{{QStringLiteral("fitid"), QString::fromUtf8(fitid)},
                           {QStringLiteral("dtposted"), QString::fromUtf8(date)},
                           {QStringLiteral("trnamt"), amount},
                           {QStringLiteral("memo"), QString::fromUtf8(memo)}};
    };
    // The same generated id names different lines in different files; a
    // bank id repeated in one file is imported once.
    const QJsonArray first{line("csv-1", "2026-03-02", -12.34, "TARIFA A"), line("BANK77", "2026-03-02", 5, "X"),
                           line("BANK77", "2026-03-03", 6, "Y")};
    QJsonObject a = run(QStringLiteral("conciliacao.importar"),
                        {{QStringLiteral("idcnt"), itau}, {QStringLiteral("transacoes"), first}});
    EXPECT_EQ(dataOf(a).value(QStringLiteral("importados")).toInt(), 2);
    const QJsonArray second{line("csv-1", "2026-03-04", -12.34, "TARIFA A"),
                            line("csv-2", "2026-03-02", -12.34, "TARIFA A")};
    a = run(QStringLiteral("conciliacao.importar"),
            {{QStringLiteral("idcnt"), itau}, {QStringLiteral("transacoes"), second}});
    EXPECT_EQ(dataOf(a).value(QStringLiteral("importados")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM lancamento WHERE idcnt = ? AND histcmp = 'TARIFA A' AND "
                                    "tiplnc = 'D' AND vlr = 1234"),
                     {itau}),
              2);
}

// Each bad case is sent, after a valid line, to both compare and import. Each must be refused with
// a message naming transaction 2, and the posting count must not move, so the valid first line
// isn't imported either.
TEST_F(Reconciliation, BadInputIsRefusedAndNothingImported)
{
    const qint64 itau = accountNamed("Itaú — C/C 98.765-4");
    // The lowest account id of company 2 serves as an account outside the caller's company.
    const qint64 foreign =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM cntfin WHERE empresa_cod = 2")));
    const QJsonObject good{{QStringLiteral("fitid"), QStringLiteral("OK1")},
                           {QStringLiteral("dtposted"), QStringLiteral("2026-03-01")},
                           {QStringLiteral("trnamt"), 10.0}};
    // Copies the valid line and overrides one key; passing a null QJsonValue keeps the key with a
    // null value instead of removing it.
    const auto with = [&](const char *key, const QJsonValue &v) {
        QJsonObject o = good;
        o.insert(QLatin1String(key), v);
        return o;
    };
    struct Case
    {
        const char *name;
        QJsonValue idcnt;
        QJsonObject bad;
        const char *message;
    };
    const QList<Case> cases = {
        {"another company's account", foreign, good, "não encontrada"},
        {"no account", QJsonValue(), good, "Selecione a conta"},
        {"not a calendar date", itau, with("dtposted", QStringLiteral("2026-02-30")), "Transação 2: data inválida"},
        {"no date", itau, with("dtposted", QJsonValue()), "Transação 2: data inválida"},
        {"amount as text", itau, with("trnamt", QStringLiteral("NaN")), "Transação 2: valor inválido"},
        {"amount too large", itau, with("trnamt", 1e300), "Transação 2: valor inválido"},
    };
    const double before = postings();
    for (const Case &c : cases) {
        for (const char *command : {"conciliacao.comparar", "conciliacao.importar"}) {
            QJsonObject data{{QStringLiteral("transacoes"), QJsonArray{good, c.bad}}};
            // A null idcnt in a case means the key is left out of the request altogether.
            if (!c.idcnt.isNull())
                data.insert(QStringLiteral("idcnt"), c.idcnt);
            const QJsonObject a = run(QString::fromLatin1(command), data);
            EXPECT_FALSE(isOk(a)) << command << ' ' << c.name;
            EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(c.message)))
                << command << ' ' << c.name << ": " << qPrintable(messageOf(a));
        }
    }
    EXPECT_EQ(postings(), before);
    // Reconciling a posting of another account than the one compared.
    const qint64 other = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(id) FROM lancamento WHERE empresa_cod = 1 AND idcnt <> ?"), {itau}));
    // The posting belongs to company 1 but not to the Itaú account, so reconciling it while that
    // account is given must be refused, naming another account.
    const QJsonObject a = run(QStringLiteral("conciliacao.conciliar"),
                              {{QStringLiteral("ids"), QString::number(other)}, {QStringLiteral("idcnt"), itau}});
    EXPECT_FALSE(isOk(a));
    EXPECT_TRUE(messageOf(a).contains(QStringLiteral("outra conta")));
}

} // namespace
