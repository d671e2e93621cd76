// The reconciliation view against a scripted session: reading a file off the
// UI thread, the comparison and its groups, importing and reconciling (each
// followed by a new comparison), failures that keep the last result, and a
// result that belongs to the account it was compared with.

#include "tests/support/listfixture.h"
#include "ui/finance/reconciliationview.h"
#include "ui/shell/widgets/filedropzone.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orvala;
using namespace orvala::test;
using orvala::finance::ReconciliationView;
using Group = ReconciliationView::Group;

namespace {

// Drives ReconciliationView through a scripted session. A statement file is read in the
// background, and its bank transactions are compared against the books for one chosen account. The
// result is split into matched pairs, bank-only lines and books-only entries. Importing bank-only
// lines and reconciling pairs are each followed by a fresh comparison, and the tests check that a
// pending request blocks the other actions. The fixture answers the account and history lookups,
// and the read and compared helpers wait for reading to end before a test goes on.
const QString kCompare = QStringLiteral("conciliacao.comparar");
const QString kImport = QStringLiteral("conciliacao.importar");
const QString kReconcile = QStringLiteral("conciliacao.conciliar");

// A two-transaction OFX statement in SGML form: a debit of -89.90 on 10 February 2026 with FITID
// F1, and a credit of 150.00 on 12 February with FITID F2.
const QByteArray kOfx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                        "<BANKTRANLIST>"
                        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260210<TRNAMT>-89.90<FITID>F1<MEMO>TARIFA</STMTTRN>"
                        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260212<TRNAMT>150.00<FITID>F2<MEMO>PIX</STMTTRN>"
                        "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// One bank transaction in the shape the comparison returns. An import sends the comparison's
// object unchanged, so this helper also gives the expected payload.
QJsonObject line(const char *fitid, const char *date, double amount, const char *memo)
{
    return {{"fitid", fitid}, {"dtposted", date}, {"trnamt", amount}, {"memo", memo}, {"trntype", ""}};
}

// Builds a comparar reply. Each pair matches debit F1 with book entry 100 + i, and each bank-only
// line repeats credit F2. Book-only entries get ids from 200 with status F, and the resumo counts
// equal the array sizes.
QJsonObject comparison(int pairs, int bankOnly, int booksOnly)
{
    QJsonArray matches, bank, books;
    for (int i = 0; i < pairs; ++i)
        matches.append(QJsonObject{
            {"banco", line("F1", "2026-02-10", -89.90, "TARIFA")},
            {"sistema", QJsonObject{{"id", 100 + i}, {"nomehistp", "Tarifas bancárias"}, {"histcmp", "Pacote"}}}});
    for (int i = 0; i < bankOnly; ++i)
        bank.append(line("F2", "2026-02-12", 150, "PIX"));
    for (int i = 0; i < booksOnly; ++i)
        books.append(QJsonObject{{"id", 200 + i},
                                 {"dtalnc", "2026-02-11"},
                                 {"nomehistp", "Aluguel"},
                                 {"histcmp", ""},
                                 {"nomecnt", "Sicoob"},
                                 {"tiplnc", "D"},
                                 {"vlr", 10},
                                 {"status", "F"}});
    return {{"resumo",
             QJsonObject{{"tot_matches", pairs}, {"tot_somente_banco", bankOnly}, {"tot_somente_sistema", booksOnly}}},
            {"matches", matches},
            {"somente_banco", bank},
            {"somente_sistema", books}};
}

class ReconciliationTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Index 0 of each box is the unchosen state: index 1 selects account 7 or history 3, and
        // index 2 selects account 8.
        view = new ReconciliationView(h.catalogue, {}, &window);
        watchModels(view);
        window.resize(1200, 800);
        window.show();
        settle();
        h.okLast(QStringLiteral("cntfin.listar"), {{"items", QJsonArray{QJsonObject{{"id", 7}, {"nome", "Sicoob"}},
                                                                        QJsonObject{{"id", 8}, {"nome", "Itaú"}}}}});
        h.okLast(QStringLiteral("histpad.listar"),
                 {{"items", QJsonArray{QJsonObject{{"cod", 3}, {"nome", "Tarifas"}}}}});
    }
    void read(const QByteArray &bytes)
    {
        // readFile works in the background, so the helper spins until isReading turns false. A
        // failed wait aborts only this helper, and the calling test continues.
        view->readFile(QStringLiteral("extrato.ofx"), bytes);
        ASSERT_TRUE(spinUntil([this] { return !view->isReading(); }));
        settle();
    }
    // File read, account 7 chosen, compared and answered.
    void compared(const QJsonObject &answer)
    {
        read(kOfx);
        view->accountBox()->setCurrentIndex(1);
        view->compareButton()->click();
        settle();
        h.okLast(kCompare, answer);
    }

    QWidget window;
    ReconciliationView *view = nullptr;
};

TEST_F(ReconciliationTest, ReadsOffTheUiThreadComparesAndShowsTheGroups)
{
    EXPECT_FALSE(view->compareButton()->isEnabled());
    read(kOfx);
    // The summary counts the parsed transactions, gives the first and last posting dates and names
    // the detected format.
    EXPECT_EQ(view->infoText(), QStringLiteral("2 transação(ões) lidas (2026-02-10 a 2026-02-12) — formato: OFX-SGML"));
    EXPECT_FALSE(view->compareButton()->isEnabled()); // no account yet
    // Calling compare directly, bypassing the disabled button, still checks for an account and
    // sends nothing.
    view->compare();
    EXPECT_EQ(view->errorText(), QStringLiteral("Selecione a conta caixa/banco"));
    EXPECT_EQ(h.count(kCompare), 0);

    view->accountBox()->setCurrentIndex(1);
    ASSERT_TRUE(view->compareButton()->isEnabled());
    view->compareButton()->click();
    settle();
    EXPECT_FALSE(view->compareButton()->isEnabled()); // busy
    const QJsonObject sent = h.lastParams(kCompare);
    EXPECT_EQ(sent.value("idcnt").toInt(), 7);
    EXPECT_EQ(sent.value("transacoes").toArray().size(), 2);
    // Amounts keep their sign when sent to the server.
    EXPECT_EQ(sent.value("transacoes").toArray().at(0).toObject().value("trnamt").toDouble(), -89.90);
    h.okLast(kCompare, comparison(1, 1, 1));

    EXPECT_EQ(view->infoText(), QStringLiteral("1 match(es) automático(s) · 1 só no banco · 1 só no sistema"));
    EXPECT_EQ(view->groupCard(Group::Matches)->value(), QStringLiteral("1"));
    EXPECT_TRUE(view->groupCard(Group::Matches)->isActive());
    const PagedList *pairs = view->groupList(Group::Matches);
    EXPECT_EQ(cell(pairs, 0, "dtposted"), QStringLiteral("10/02/2026"));
    // The amount is shown without its sign; the type column carries debit or credit.
    EXPECT_EQ(cell(pairs, 0, "trnamt"), QStringLiteral("R$ 89,90"));
    // The history name and its complement are joined with a middle dot.
    EXPECT_EQ(cell(pairs, 0, "nomehistp"), QStringLiteral("Tarifas bancárias · Pacote"));
    // The debit shows "D".
    const JsonTableModel *m = pairs->model();
    // Finds the column whose header begins with Tipo, keeping the last match.
    int typeColumn = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        typeColumn = m->headerData(c, Qt::Horizontal).toString().startsWith(u"Tipo") ? c : typeColumn;
    EXPECT_EQ(m->index(0, typeColumn).data().toString(), QStringLiteral("D"));

    // Emitting the card's clicked signal directly switches the visible group.
    view->groupCard(Group::Books)->clicked();
    EXPECT_EQ(view->group(), Group::Books);
    // Book entry status F is shown as Conciliado.
    EXPECT_EQ(cell(view->groupList(Group::Books), 0, "status"), QStringLiteral("Conciliado"));
}

TEST_F(ReconciliationTest, ImportOneSendsItWithoutHistoryThenComparesAgain)
{
    compared(comparison(1, 2, 0));
    // Runs the import action on row 1 only, the second of the two bank-only lines.
    view->groupList(Group::Bank)->runAction(QStringLiteral("import"), 1);
    settle();
    QJsonObject sent = h.lastParams(kImport);
    EXPECT_EQ(sent.value("idcnt").toInt(), 7);
    EXPECT_FALSE(sent.contains("idhistp")); // "Sem categoria"
    // The line goes out exactly as the comparison returned it.
    EXPECT_EQ(sent.value("transacoes").toArray(), (QJsonArray{line("F2", "2026-02-12", 150, "PIX")}));
    // Busy: nothing else runs meanwhile.
    EXPECT_FALSE(view->importAllButton()->isEnabled());
    // Calling reconcileAll while the import is pending sends nothing.
    view->reconcileAll();
    EXPECT_EQ(h.count(kReconcile), 0);
    h.okLast(kImport, {{"importados", 1}});
    // A successful import starts a new comparison at once.
    EXPECT_EQ(h.count(kCompare), 2);
    h.okLast(kCompare, comparison(2, 1, 0));
    EXPECT_EQ(view->groupCard(Group::Matches)->value(), QStringLiteral("2"));

    view->historyBox()->setCurrentIndex(1);
    view->importAllButton()->click();
    settle();
    sent = h.lastParams(kImport);
    // With history 3 chosen the import carries idhistp. importAll sends every bank-only line of
    // the current result, which here is one.
    EXPECT_EQ(sent.value("idhistp").toInt(), 3);
    EXPECT_EQ(sent.value("transacoes").toArray().size(), 1);
}

TEST_F(ReconciliationTest, ReconcileSendsEveryPairOfTheResult)
{
    compared(comparison(3, 0, 0));
    ASSERT_TRUE(view->reconcileAllButton()->isEnabled());
    view->reconcileAllButton()->click();
    settle();
    // The book ids of all pairs, in result order, joined by commas.
    EXPECT_EQ(h.lastParams(kReconcile), (QJsonObject{{"ids", "100,101,102"}}));
    h.okLast(kReconcile, {{"afetados", 3}});
    EXPECT_EQ(view->infoText(), QString()); // the new comparison is running
    EXPECT_EQ(h.count(kCompare), 2);
}

TEST_F(ReconciliationTest, FailuresKeepTheLastResult)
{
    compared(comparison(1, 1, 0));
    view->importAll();
    settle();
    // A refused import shows the server's text, keeps the groups and does not compare again.
    h.refuse(h.indexOf(kImport), QStringLiteral("Transação 1: data inválida"));
    EXPECT_EQ(view->errorText(), QStringLiteral("Transação 1: data inválida"));
    EXPECT_EQ(view->groupCard(Group::Bank)->value(), QStringLiteral("1"));
    EXPECT_EQ(h.count(kCompare), 1);

    view->compare();
    settle();
    // A failed comparison keeps the previous result, as the match count below confirms.
    h.fail(h.indexOf(kCompare));
    EXPECT_EQ(view->errorText(), kFailure);
    EXPECT_EQ(view->result().value("matches").toArray().size(), 1);
}

TEST_F(ReconciliationTest, AnotherAccountDropsTheResultSoNothingGoesToTheWrongAccount)
{
    compared(comparison(1, 1, 0));
    ASSERT_EQ(view->resultAccount(), 7);
    // Choosing account 8 drops the result compared for account 7 and hides the groups, so
    // importAll and reconcileAll have nothing to send.
    view->accountBox()->setCurrentIndex(2);
    EXPECT_TRUE(view->result().isEmpty());
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("reconcileGroups"))->isVisibleTo(view));
    view->importAll();
    view->reconcileAll();
    settle();
    EXPECT_EQ(h.count(kImport), 0);
    EXPECT_EQ(h.count(kReconcile), 0);

    // An answer to a comparison made for the previous account is dropped.
    view->accountBox()->setCurrentIndex(1);
    view->compare();
    settle();
    // Switching accounts while the comparison is still pending makes its answer stale.
    view->accountBox()->setCurrentIndex(2);
    h.okLast(kCompare, comparison(1, 1, 0));
    EXPECT_TRUE(view->result().isEmpty());
}

TEST_F(ReconciliationTest, FileProblemsShowAndSendNothing)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    };
    // A file without transactions gets a specific message; for text that is not a statement, the
    // test only requires that some error appears.
    const QList<Case> cases = {
        {"no transaction", "OFXHEADER:100\n\n<OFX><BANKTRANLIST></BANKTRANLIST></OFX>\n",
         "Nenhuma transação encontrada no arquivo."},
        {"not a statement", "just some text\n", nullptr},
    };
    for (const Case &c : cases) {
        read(c.bytes);
        EXPECT_FALSE(view->errorText().isEmpty()) << c.name;
        if (c.error) {
            EXPECT_EQ(view->errorText(), QString::fromUtf8(c.error)) << c.name;
        }
        // Even with an account chosen, a failed read keeps compare disabled.
        view->accountBox()->setCurrentIndex(1);
        EXPECT_FALSE(view->compareButton()->isEnabled()) << c.name;
    }
    EXPECT_EQ(h.count(kCompare), 0);

    // A second file drops the groups at once, before it is read.
    compared(comparison(1, 0, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ofx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kOfx);
    f.close();
    // takeFile clears the result at once, while the drop zone and the view go on reading in the
    // background.
    view->dropZone()->takeFile(path);
    EXPECT_TRUE(view->result().isEmpty());
    ASSERT_TRUE(spinUntil([this] { return !view->dropZone()->isReading() && !view->isReading(); }));
    settle();
    EXPECT_EQ(view->transactions().size(), 2);
}

TEST_F(ReconciliationTest, FilesOverFiftyMegabytesAreRefused)
{
    // The limit is 50 MiB, that is 52,428,800 bytes.
    EXPECT_EQ(view->dropZone()->maxBytes(), 50LL * 1024 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ofx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Makes the file one byte larger than the limit.
    ASSERT_TRUE(f.resize(50LL * 1024 * 1024 + 1));
    f.close();
    view->dropZone()->takeFile(path);
    settle();
    // The message gives the limit as 50,0 MB, so MB here means 1024 * 1024 bytes.
    EXPECT_TRUE(view->errorText().contains(QStringLiteral("o limite é 50,0 MB"))) << qPrintable(view->errorText());
    EXPECT_TRUE(view->transactions().isEmpty());
}

} // namespace
