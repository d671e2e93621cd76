/*
 * Drives a ReportScreen subclass that has two report cards, using a ViewHarness that scripts the
 * "relatorio.gerar" command. TwoReports::run sends that command through slot()->load. When the
 * answer carries "linhas", it builds a ReportResult with a badge column and a share-bar column;
 * abandon counts its calls and clears what was gathered. The tests click buttons found by object
 * name. They check that choosing another card cancels a running load, that failures and missing
 * lists end in an error, and how the printed report differs from the table on screen.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/reportprinter.h"
#include "ui/shell/widgets/reportscreen.h"
#include "ui/shell/widgets/viewactions.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace orvala;
using namespace orvala::test;

namespace {

// Two reports over one scripted command: "Vendas" with a period, "Estoque"
// without. What a run gathers is counted so the tests see it dropped.
class TwoReports : public ReportScreen
{
public:
    // The last field is true only for "Vendas". The last test shows that printedReport then has a
    // page header, and has none for "Estoque".
    explicit TwoReports(ViewHarness &h)
        : ReportScreen(QStringLiteral("twoReports"), {{0, QStringLiteral("reportSales"), QStringLiteral("Vendas"),
                                                       QStringLiteral("Por dia"), Tone::Info, true},
                                                      {1, QStringLiteral("reportStock"), QStringLiteral("Estoque"),
                                                       QStringLiteral("Saldo"), Tone::Success, false}}),
          m_h(h)
    {
    }

    // Both are public so the tests can read and set them directly.
    int abandoned = 0;
    QJsonArray gathered;

protected:
    // The card id is captured when the run starts, so the result carries the card the run was made
    // for.
    void run(int id) override
    {
        ViewHarness *h = &m_h;
        // The first lambda sends the request; the second handles the answer only when the slot
        // delivers it.
        slot()->load(
            [h, id] {
                return h->catalogue.send(QStringLiteral("relatorio"), QStringLiteral("gerar"), QJsonObject{{"id", id}});
            },
            [this, id](const ServerAnswer &a) {
                // An answer without "linhas" stops here without showing anything; the tests then
                // see the screen's error text.
                if (!requireList(a, QStringLiteral("linhas")))
                    return;
                gathered = a.list(QStringLiteral("linhas"));
                ReportResult r;
                r.id = id;
                r.figures = {{QStringLiteral("Linhas"), QString::number(gathered.size()), Tone::Success}};
                JsonColumn status(QStringLiteral("St"), QStringLiteral("status"));
                status.kind = ColumnKind::Badge;
                JsonColumn bar(QStringLiteral("Participação"), QStringLiteral("share"));
                bar.kind = ColumnKind::ShareBar;
                r.columns = {JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome")), status, bar,
                             JsonColumn(QStringLiteral("Valor"), QStringLiteral("valor"))};
                r.rows = gathered;
                // footer is the text shown on screen. printedFooter places cells by column index:
                // 0 is Nome and 3 is Valor. Once the share bar is dropped from print, this becomes
                // "TOTAL", empty, "3".
                r.footer = QStringLiteral("TOTAL: 3");
                r.printedFooter = {{0, QStringLiteral("TOTAL")}, {3, QStringLiteral("3")}};
                showResult(r);
            });
    }
    void abandon() override
    {
        // Counting the calls and clearing gathered lets the tests see that a cancelled or failed
        // run dropped its partial data.
        ++abandoned;
        gathered = {};
    }

private:
    ViewHarness &m_h;
};

class ReportScreenTest : public ::testing::Test
{
protected:
    // h is declared before screen, so it is built first, and TwoReports can keep a reference to
    // it. It is also destroyed after the screen.
    ReportScreenTest() : screen(std::make_unique<TwoReports>(h)) { screen->resize(1000, 800); }

    void click(const char *name)
    {
        QPushButton *b = screen->findChild<QPushButton *>(QLatin1StringView(name));
        // ASSERT inside a void helper returns only from the helper, not from the test.
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    static QJsonObject lines(const QJsonArray &rows) { return {{"linhas", rows}}; }

    ViewHarness h;
    std::unique_ptr<TwoReports> screen;
    // The harness counts and answers commands by this joined name.
    const QString command = QStringLiteral("relatorio.gerar");
    const QJsonArray rows{
        QJsonObject{{"nome", "Arroz"}, {"status", "Abaixo do estoque mínimo"}, {"share", 60}, {"valor", 2}},
        QJsonObject{{"nome", "Feijão"}, {"status", "OK"}, {"share", 40}, {"valor", 1}}};
};

} // namespace

TEST_F(ReportScreenTest, AnotherChoiceCancelsTheRunAndALateAnswerNeverShows)
{
    // With no card chosen, Generate sends no command.
    click("reportGenerate"); // nothing chosen: nothing sent
    EXPECT_EQ(h.count(command), 0);

    click("reportSales");
    click("reportGenerate");
    EXPECT_TRUE(screen->isGenerating());
    // Choosing another card while a run is going cancels it.
    click("reportStock");
    EXPECT_EQ(screen->selectedId(), 1);
    EXPECT_FALSE(screen->isGenerating());
    // okLast answers the last sent command. Its run was cancelled, so the answer is neither shown
    // nor kept in gathered.
    h.okLast(command, lines(rows)); // the sales answer, too late
    EXPECT_FALSE(screen->resultShown());
    EXPECT_TRUE(screen->gathered.isEmpty());

    click("reportGenerate");
    h.okLast(command, lines(rows));
    ASSERT_TRUE(screen->resultShown());
    // The same card again keeps the result; another one hides it.
    click("reportStock");
    // Clicking the card already chosen keeps the result shown; only a different card hides it.
    EXPECT_TRUE(screen->resultShown());
    const int before = screen->abandoned;
    click("reportSales");
    EXPECT_FALSE(screen->resultShown());
    EXPECT_GT(screen->abandoned, before);
}

TEST_F(ReportScreenTest, AFailureOrAMissingListIsAnErrorAndDropsWhatTheRunGathered)
{
    click("reportSales");
    click("reportGenerate");
    h.okLast(command, lines(rows));
    ASSERT_TRUE(screen->resultShown());

    click("reportGenerate");
    // gathered is filled by hand so the test can see that the failure clears it.
    screen->gathered = rows; // as if a paged run were half way
    const int before = screen->abandoned;
    // Fails the pending command found by its index in the harness.
    h.fail(h.indexOf(command));
    EXPECT_FALSE(screen->resultShown());
    EXPECT_FALSE(screen->errorText().isEmpty());
    EXPECT_GT(screen->abandoned, before);
    EXPECT_TRUE(screen->gathered.isEmpty());

    // An answer without its list is an error, never an empty report.
    click("reportGenerate");
    // Starting a new run clears the error left by the last one.
    EXPECT_TRUE(screen->errorText().isEmpty()); // a new run clears the old error
    h.okLast(command, QJsonObject{});
    EXPECT_FALSE(screen->resultShown());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Erro"));

    // "Limpar": nothing chosen, nothing shown, no error.
    click("reportClear");
    EXPECT_EQ(screen->selectedId(), ReportScreen::kNone);
    EXPECT_TRUE(screen->errorText().isEmpty());
}

TEST_F(ReportScreenTest, ThePrintedFormDropsTheBarAndPutsTheFooterUnderItsColumns)
{
    click("reportSales");
    click("reportGenerate");
    h.okLast(command, lines(rows));
    ASSERT_TRUE(screen->resultShown());
    // The summary boxes come from the result's figures: one box with the row count, 2.
    EXPECT_EQ(screen->boxes(), (QList<std::pair<QString, QString>>{{"Linhas", "2"}}));
    EXPECT_EQ(screen->footerText(), QStringLiteral("TOTAL: 3"));
    // Ctrl+P and the palette's "print" reach the screen's own button.
    screen->show();
    // The print action found for the screen is the screen's own print button.
    EXPECT_EQ(viewactions::find(screen.get(), ViewActionKind::Print),
              screen->findChild<QPushButton *>(QStringLiteral("reportPrint")));

    const print::Report printed = screen->printedReport();
    const print::ReportTable &table = printed.blocks().last().table;
    // The share-bar column is dropped from print, and the badge column is printed as plain text.
    EXPECT_EQ(table.header, (QStringList{"Nome", "St", "Valor"}));
    EXPECT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows.first(), (QStringList{"Arroz", "Abaixo do estoque mínimo", "2"}));
    EXPECT_EQ(table.footer, (QStringList{"TOTAL", QString(), "3"}));
    EXPECT_TRUE(printed.hasPageHeader());

    // A badge column is as wide as its widest pill, not its header.
    auto *table2 = screen->findChild<QTableView *>(QStringLiteral("reportTable"));
    // Section 1 is the badge column. Its width must exceed the text width of its longest value,
    // which is wider than the "St" header.
    EXPECT_GT(table2->horizontalHeader()->sectionSize(1),
              table2->fontMetrics().horizontalAdvance(QStringLiteral("Abaixo do estoque mínimo")));

    // A report without a period prints no period.
    click("reportStock");
    // The stock card was chosen, so a new run is needed before its printed form can be checked.
    click("reportGenerate");
    h.okLast(command, lines(rows));
    ASSERT_TRUE(screen->resultShown());
    EXPECT_FALSE(screen->printedReport().hasPageHeader());
}
