/*
 * Tests the issued NF-e list in two layers. The first calls the pure rules in nfe directly:
 * request parameters per tab, protocol truncation, situation tones, and environment and e-mail
 * labels. The second drives IssuedNfeView with today fixed and no search delay: tab, date and
 * search requests, then cells, badges, totals, sorting, the detail section and load failures.
 * note() and page() build rows and pages in the nfes/total_registros/vl_total shape the view
 * reads.
 */
#include "tests/support/listfixture.h"
#include "ui/sales/issuednfetexts.h"
#include "ui/sales/issuednfeview.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::IssuedNfeView;
namespace nfe = orvala::sales::nfe;

namespace {

const char *const kListar = "nfecns.listar";

TEST(IssuedNfeRules, RequestProtocolBadgesAndEmails)
{
    // Today is passed in, so the empty-date cases below resolve to this fixed day.
    const QString today = QStringLiteral("2025-03-07");
    // "hoje" sends only tipo_filtro 0 and ignores any dates. Other tabs without a search send 8
    // with dates and a situation where the tab has one. Any non-blank search switches to 1 with
    // the trimmed "filtro"; "hoje" then still sends no dates. Page 2 of 50 gives offset 100, a
    // missing date becomes today, and a blank search counts as none.
    const struct
    {
        const char *tab;
        const char *search;
        const char *start;
        const char *end;
        int page;
        const char *expected;
    } requests[] = {
        {"hoje", "", "2025-03-01", "2025-03-02", 0, R"({"limite":50,"offset":0,"tipo_filtro":0})"},
        {"periodo", "", "2025-03-01", "2025-03-05", 2,
         R"({"limite":50,"offset":100,"tipo_filtro":8,"data1":"2025-03-01","data2":"2025-03-05"})"},
        {"canceladas", "", "", "", 0,
         R"({"limite":50,"offset":0,"tipo_filtro":8,"data1":"2025-03-07","data2":"2025-03-07","situacao":"Cancelada"})"},
        {"autorizadas", "  Padaria ", "2025-03-01", "", 0,
         R"({"limite":50,"offset":0,"tipo_filtro":1,"filtro":"Padaria","data1":"2025-03-01","data2":"2025-03-07"})"},
        {"lixeira", "123", "", "", 0,
         R"({"limite":50,"offset":0,"tipo_filtro":1,"filtro":"123","data1":"2025-03-07","data2":"2025-03-07","lixeira":true})"},
        {"hoje", "Ana", "", "", 0, R"({"limite":50,"offset":0,"tipo_filtro":1,"filtro":"Ana"})"},
        {"autorizadas", "   ", "", "", 0,
         R"({"limite":50,"offset":0,"tipo_filtro":8,"data1":"2025-03-07","data2":"2025-03-07","situacao":"Autorizada"})"},
    };
    for (const auto &r : requests) {
        EXPECT_EQ(nfe::request(QString::fromLatin1(r.tab), QString::fromLatin1(r.search), QString::fromLatin1(r.start),
                               QString::fromLatin1(r.end), r.page, today),
                  obj(r.expected))
            << r.tab << " / " << r.search;
    }

    // Protocols of up to 15 characters show whole. A 16th character cuts the text to 15 plus an
    // ellipsis, and an empty protocol shows a dash.
    const QString fifteen = QStringLiteral("135250000012345");
    EXPECT_EQ(nfe::protocol(fifteen), fifteen);
    EXPECT_EQ(nfe::protocol(fifteen + u'6'), fifteen + QStringLiteral("…"));
    EXPECT_EQ(nfe::protocol(QString()), QStringLiteral("—"));

    // An upper-case "DENEGADA" still maps to Warning. "Rejeitada", which has no tone of its own
    // here, falls to Muted like "Inutilizada".
    const std::pair<const char *, Tone> situations[] = {
        {"Autorizada", Tone::Success}, {"Cancelada", Tone::Danger}, {"DENEGADA", Tone::Warning},
        {"Inutilizada", Tone::Muted},  {"EM PROCESSO", Tone::Info}, {"Rejeitada", Tone::Muted},
    };
    for (const auto &[text, tone] : situations)
        EXPECT_EQ(nfe::situationTone(QString::fromLatin1(text)), tone) << text;

    // Only 1 reads Prod; 2 and a null both read Hml. A positive e-mail count reads "Sim (Nx)",
    // while 0 and a non-number both read "Não".
    EXPECT_EQ(nfe::environment(1), QStringLiteral("Prod"));
    EXPECT_EQ(nfe::environment(2), QStringLiteral("Hml"));
    EXPECT_EQ(nfe::environment(QJsonValue()), QStringLiteral("Hml"));
    EXPECT_EQ(nfe::environmentTone(1), Tone::Info);
    EXPECT_EQ(nfe::emailed(2), QStringLiteral("Sim (2x)"));
    EXPECT_EQ(nfe::emailed(0), QStringLiteral("Não"));
    EXPECT_EQ(nfe::emailed(QStringLiteral("x")), QStringLiteral("Não"));
}

// The nnf is 1000 plus the id, so rows can be told apart by number. Note 2 is homologation (tpamb
// 2) and note 3 has an empty client name.
QJsonObject note(int id, const char *situacao, double value, const QString &nprot = QStringLiteral("135250000012345"))
{
    return QJsonObject{{"id", id},
                       {"nnf", 1000 + id},
                       {"serie", 1},
                       {"tpamb", id == 2 ? 2 : 1},
                       {"situacao", situacao},
                       {"cli_nome", id == 3 ? "" : "Mercado <b>Sol</b>"},
                       {"cli_cnpjcpf", "11222333000181"},
                       {"cli_uf", "SP"},
                       {"demi", "2025-03-07T10:15:00"},
                       {"nprot", nprot},
                       {"vl_doc", value},
                       {"idnfe", "35250311222333000181550010000010011000000019"},
                       {"emailsend", 2}};
}

QJsonObject page(const QJsonArray &rows, int total, double grand)
{
    return QJsonObject{{"nfes", rows}, {"total_registros", total}, {"vl_total", grand}};
}

class IssuedNfeTest : public ListFixture
{
protected:
    // The fixed today gives the date defaults and formatting a known day, and a search delay of 0
    // lets one settle() send the search request.
    void SetUp() override
    {
        fmt::setTodayForTesting(QDate(2025, 3, 7));
        PagedList::setSearchDelayForTesting(0);
        view = std::make_unique<IssuedNfeView>(h.catalogue);
        watchModels(view.get());
    }
    // Both settings are process-wide, so they are reset to the real date and the normal delay for
    // later tests.
    void TearDown() override
    {
        PagedList::setSearchDelayForTesting(PagedList::kSearchDelayMs);
        fmt::setTodayForTesting(QDate());
    }

    JsonTableModel *model() const { return view->list()->model(); }
    QString cell(int row, int column) const { return model()->data(model()->index(row, column)).toString(); }
    QString label(const char *name) const { return view->findChild<QLabel *>(QLatin1StringView(name))->text(); }
    bool shown(const char *name) const
    {
        // Visibility is judged against the view, so it holds even though the view is never put on
        // screen.
        return view->findChild<QWidget *>(QLatin1StringView(name))->isVisibleTo(view.get());
    }
    QTabBar *tabs() const { return view->findChild<QTabBar *>(QStringLiteral("listTabs")); }
    QLineEdit *search() const { return view->findChild<QLineEdit *>(QStringLiteral("listSearch")); }

    std::unique_ptr<IssuedNfeView> view;
};

} // namespace

TEST_F(IssuedNfeTest, TheTabsDatesAndSearchFollowTheRequestRules)
{
    ASSERT_EQ(h.count(kListar), 1);
    EXPECT_EQ(h.params(0), obj(R"({"limite":50,"offset":0,"tipo_filtro":0})"));
    EXPECT_FALSE(shown("listStartDate")) << "no dates on \"Hoje\"";
    EXPECT_EQ(search()->placeholderText(), QStringLiteral("Nº NF, cliente, CNPJ, chave… (Enter)"));

    // Tab 3 shows the date fields and, with none filled, sends today as both dates.
    tabs()->setCurrentIndex(3); // "Canceladas"
    EXPECT_TRUE(shown("listStartDate"));
    EXPECT_EQ(
        h.lastParams(kListar),
        obj(R"({"limite":50,"offset":0,"tipo_filtro":8,"data1":"2025-03-07","data2":"2025-03-07","situacao":"Cancelada"})"));
    view->findChild<QPushButton *>(QStringLiteral("listClearDates"))->click();
    EXPECT_EQ(
        h.lastParams(kListar),
        obj(R"({"limite":50,"offset":0,"tipo_filtro":8,"data1":"2025-03-07","data2":"2025-03-07","situacao":"Cancelada"})"))
        << "emptied dates are sent as today's";

    tabs()->setCurrentIndex(4); // "Lixeira"
    const int before = h.count(kListar);
    // Typing sends one request once settled, and Enter sends another even though the text is
    // unchanged.
    search()->setText(QStringLiteral("Sol"));
    settle();
    EXPECT_EQ(h.count(kListar), before + 1) << "per keystroke";
    EXPECT_EQ(h.lastParams(kListar)[QStringLiteral("tipo_filtro")].toInt(), 1);
    EXPECT_EQ(h.lastParams(kListar)[QStringLiteral("lixeira")], QJsonValue(true));
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(h.count(kListar), before + 2) << "and on Enter";
}

TEST_F(IssuedNfeTest, RowsBadgesTotalsDetailsAndFailures)
{
    // The second protocol has 16 digits and the third note has no situation, client or protocol,
    // so each of those cells shows a dash or an ellipsis below.
    h.ok(0,
         page(QJsonArray{note(1, "Autorizada", 100.5), note(2, "EM PROCESSO", 20, QStringLiteral("1352500000123456")),
                         note(3, "", 9.5, QString())},
              120, 12345.67));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1001"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("Prod"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("Hml"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("EM PROCESSO"));
    EXPECT_EQ(model()->index(1, 3).data(JsonTableModel::ToneRole).toInt(), static_cast<int>(Tone::Info));
    EXPECT_EQ(cell(2, 3), QStringLiteral("—"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("Mercado <b>Sol</b>"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("—"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("07/03/2025 10:15"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("135250000012345…"));
    EXPECT_EQ(cell(2, 6), QStringLiteral("—"));
    EXPECT_EQ(cell(0, 7), QStringLiteral("R$ 100,50"));
    // The grand total comes from "vl_total", not from the rows. The page footer sums the rows
    // instead: 100,50 + 20 + 9,50 = 130,00. The summary range uses the page size of 50, not the
    // three rows held.
    EXPECT_EQ(label("listHeaderTotal0"), QStringLiteral("Total geral: R$ 12.345,67"));
    EXPECT_EQ(label("listSummary"), QStringLiteral("1–50 de 120"));
    EXPECT_EQ(label("listFooter"), QStringLiteral("Total desta página (3 notas)"));
    EXPECT_EQ(label("listFooterValue"), QStringLiteral("R$ 130,00"));

    // Sorting by value orders the page.
    view->findChild<QTableView *>(QStringLiteral("listTable"))->horizontalHeader()->sectionClicked(7);
    // Ascending by value puts 9,50, note 1003, first.
    EXPECT_EQ(cell(0, 0), QStringLiteral("1003"));

    // The details: twelve pairs, the document formatted, two disabled buttons.
    view->list()->toggleDetail(0);
    auto *fields = view->findChild<DetailSection *>(QStringLiteral("nfeFields"));
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->pairCount(), 12);
    EXPECT_EQ(fields->value(QStringLiteral("CNPJ/CPF Cliente")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(fields->value(QStringLiteral("E-mail enviado")), QStringLiteral("Sim (2x)"));
    EXPECT_EQ(fields->value(QStringLiteral("Obs.")), QStringLiteral("—"));
    auto *danfe = view->findChild<QPushButton *>(QStringLiteral("nfeDanfe"));
    ASSERT_NE(danfe, nullptr);
    EXPECT_FALSE(danfe->isEnabled());
    EXPECT_EQ(danfe->toolTip(), QStringLiteral("Em breve"));

    // A failure keeps the rows; a refusal without a message has its text.
    view->list()->reload();
    // After the refusal the three earlier rows remain, so the empty state stays hidden.
    h.refuse(1, QString());
    EXPECT_EQ(label("listError"), QStringLiteral("Erro ao carregar NF-e"));
    EXPECT_EQ(model()->rowsHeld(), 3);
    EXPECT_FALSE(shown("listEmpty"));
    view->list()->reload();
    // An empty page shows the empty state, and the grand total label is hidden for a total of 0.
    h.ok(2, page(QJsonArray{}, 0, 0));
    EXPECT_TRUE(shown("listEmpty"));
    EXPECT_EQ(label("listSummary"), QStringLiteral("Nenhuma NF-e"));
    EXPECT_FALSE(shown("listHeaderTotal0")) << "no grand total of 0";
}
