// The Inventory dashboard and the critical items against the real demo
// server: every section fills, and the figures shown agree with the
// commands' own answers.

#include "tests/e2e/loggedinsession.h"
#include "ui/inventory/criticalitemsview.h"
#include "ui/inventory/inventorydashboardview.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

#include <QJsonArray>

using namespace orvala;
using namespace orvala::test;

namespace {

using EndToEndStockDashboard = LoggedInSession;

// The LoggedInSession fixture provides a catalogue that is already logged in.
TEST_F(EndToEndStockDashboard, EverySectionFillsWithTheServersFigures)
{
    theme::ThemeManager themes;
    inventory::InventoryDashboardView view(catalogue, themes);
    view.resize(1280, 900);
    view.show();
    // The wait ends once the frame's batch has run at least once and nothing is still loading; it
    // allows up to 30 seconds.
    ASSERT_TRUE(spinUntil([&] { return view.frame()->batch()->runs() > 0 && !view.frame()->isLoading(); }, 30000));
    EXPECT_EQ(view.errorText(), QString());
    EXPECT_FALSE(view.emptyStateShown());

    // The KPIs are fetched straight from the command and formatted with the same formatters the
    // cards use, so the comparisons are of display strings.
    const QJsonObject kpis =
        command(catalogue.estoqueDashboardKpis()).value(u"data").toObject().value(u"kpis").toObject();
    EXPECT_EQ(view.card(0)->value(), fmt::count(kpis.value(u"total_produtos").toDouble()));
    EXPECT_EQ(view.card(1)->value(), fmt::money(kpis.value(u"valor_custo_total").toDouble()));
    EXPECT_EQ(view.card(4)->value(), fmt::count(kpis.value(u"produtos_zerados").toDouble()));
    // Critical counts zeroed, negative and critical products together. It must be above zero, or
    // the list checks below would prove nothing.
    const int critical = kpis.value(u"produtos_zerados").toInt() + kpis.value(u"produtos_negativos").toInt()
                         + kpis.value(u"produtos_criticos").toInt();
    ASSERT_GT(critical, 0);

    // The dashboard lists at most 50 critical rows. For example, 73 critical products would show
    // 50 rows, and 12 would show 12.
    EXPECT_EQ(view.criticalList()->model()->rowCount(), std::min(critical, 50));
    EXPECT_EQ(view.entriesChart()->points().size(), 12);
    EXPECT_FALSE(view.categoryBars()->points().isEmpty());
    EXPECT_FALSE(view.locationBars()->points().isEmpty());
    EXPECT_EQ(view.topBars()->points().size(), 20);
    EXPECT_GT(view.abcList()->total(), 15);
    EXPECT_GT(view.turnoverList()->total(), 0);
    EXPECT_GT(view.idleList()->total(), 0);
    EXPECT_GT(view.restockList()->total(), 0);
    // The restock total of items may exceed the rows the list reports, but never fall below them.
    EXPECT_GE(view.restockTotals().value(u"total_itens").toInt(), view.restockList()->total());

    // The critical items view counts the same rows.
    inventory::CriticalItemsView items(catalogue);
    items.show();
    ASSERT_TRUE(spinUntil([&] { return items.list()->total() > 0; }, 30000));
    EXPECT_EQ(items.list()->total(), critical);
    EXPECT_EQ(items.list()->tabLabel(QStringLiteral("todos")), QStringLiteral("Todos (%1)").arg(critical));
}

} // namespace
