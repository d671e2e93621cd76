// The inventory reports against the real demo server: the stock position
// reads every active product and its balance, and its figures agree with
// the product list's own balances; the critical items agree with the
// dashboard's counts.

#include "tests/e2e/loggedinsession.h"
#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/inventoryreportsview.h"
#include "ui/shell/widgets/jsontablemodel.h"

#include <QJsonArray>
#include <QPushButton>

#include <cmath>

using namespace orvala;
using orvala::test::spinUntil;

namespace {

using EndToEndInventoryReports = test::LoggedInSession;

// Rebuilds the stock position figures from the product list, 500 items per page, and checks them
// against the report. Paging stops at the first short page: 1203 products are read as pages of
// 500, 500 and 203. A total that is an exact multiple of 500 costs one extra, empty page.
TEST_F(EndToEndInventoryReports, StockPositionAndCriticalItemsFromTheDemoServer)
{
    // The balances as the product list gives them, page by page.
    int withBalance = 0;
    double total = 0;
    for (int page = 1;; ++page) {
        const QJsonObject data = command(catalogue.produtoListar(QJsonObject{{QStringLiteral("pagina"), page},
                                                                             {QStringLiteral("limite"), 500}}))
                                     .value(u"data")
                                     .toObject();
        const QJsonArray items = data.value(u"items").toArray();
        for (const QJsonValue &v : items) {
            const QJsonObject p = v.toObject();
            const double saldo = p.value(u"saldo_total").toDouble();
            // Only balances that are not zero (beyond 1e-9) count, and each one adds |saldo ×
            // vlrcusto| to the total.
            if (std::abs(saldo) > 1e-9) {
                ++withBalance;
                total += std::abs(saldo * p.value(u"vlrcusto").toDouble());
            }
        }
        if (items.size() < 500)
            break;
    }
    ASSERT_GT(withBalance, 0);

    inventory::InventoryReportsView view(catalogue);
    view.resize(1280, 900);
    view.show();
    // Clicking the button picks the report type, and generate() runs it.
    view.findChild<QPushButton *>(QStringLiteral("reportPosition"))->click();
    view.generate();
    // The report may take up to 20 seconds to generate.
    ASSERT_TRUE(spinUntil([&] { return !view.isGenerating(); }, 20000));
    ASSERT_TRUE(view.resultShown()) << view.errorText().toStdString();
    // The report has one row per product with a balance.
    EXPECT_EQ(view.model()->rowsHeld(), withBalance);
    EXPECT_EQ(view.footerText(), QStringLiteral("Total em estoque: ") + inventory::format::money(total));
    EXPECT_TRUE(view.noteText().isEmpty());
    // Classes in order: A before B before C.
    QString last = QStringLiteral("A");
    for (int row = 0; row < view.model()->rowsHeld(); ++row) {
        const QString curve = view.model()->rows().at(row).toObject().value(u"classe").toString();
        // The strings are compared as text, so "A" <= "B" <= "C" is checked row by row.
        EXPECT_GE(curve, last) << row;
        last = curve;
    }

    // The dashboard counts are fetched before the critical report runs, so both read the same
    // data.
    const QJsonObject kpis =
        command(catalogue.estoqueDashboardKpis()).value(u"data").toObject().value(u"kpis").toObject();
    view.findChild<QPushButton *>(QStringLiteral("reportCritical"))->click();
    view.generate();
    ASSERT_TRUE(spinUntil([&] { return !view.isGenerating(); }, 20000));
    ASSERT_TRUE(view.resultShown()) << view.errorText().toStdString();
    const auto boxes = view.boxes();
    // The three boxes are, in order, products at zero, negative and critical.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes.at(0).second, inventory::format::integer(kpis.value(u"produtos_zerados").toDouble()));
    EXPECT_EQ(boxes.at(1).second, inventory::format::integer(kpis.value(u"produtos_negativos").toDouble()));
    EXPECT_EQ(boxes.at(2).second, inventory::format::integer(kpis.value(u"produtos_criticos").toDouble()));
}

} // namespace
