#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;

namespace orvala {
class CommandCatalogue;
class DashboardFrame;
class DashboardPanel;
class LoadSlot;
class PagedList;
class StatCard;
namespace charts {
class LineChart;
class RankedBarList;
} // namespace charts
namespace theme {
class ThemeManager;
}
} // namespace orvala

namespace orvala::inventory {

// "Painel de Estoque": the stock's key figures and alerts, the months'
// entries and exits, the ABC curve, the stock value by category, location
// and product, the critical items, turnover, idle products and what to
// replenish, from ten commands sent together. Each answer fills its own
// section; a failed one leaves its section as it was and shows its error.
class InventoryDashboardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAbcPerPage = 15;
    static constexpr int kTablePerPage = 20;
    static constexpr int kCriticalShown = 50;

    InventoryDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent = nullptr);

    DashboardFrame *frame() const { return m_frame; }
    // The figure cards, then the three alert cards.
    StatCard *card(int index) const { return m_cards.value(index); }
    DashboardPanel *abcPanel() const { return m_abc; }
    StatCard *abcBox(int index) const { return m_abcBoxes.value(index); }
    QString abcLegend() const;
    bool abcBarShown() const;
    PagedList *abcList() const { return m_abcList; }
    PagedList *criticalList() const { return m_criticalList; }
    PagedList *turnoverList() const { return m_turnoverList; }
    PagedList *idleList() const { return m_idleList; }
    PagedList *restockList() const { return m_restockList; }
    QJsonObject restockTotals() const { return m_restockTotals; }
    charts::LineChart *entriesChart() const { return m_entriesChart; }
    charts::LineChart *exitsChart() const { return m_exitsChart; }
    charts::RankedBarList *categoryBars() const { return m_categoryBars; }
    charts::RankedBarList *locationBars() const { return m_locationBars; }
    charts::RankedBarList *topBars() const { return m_topBars; }

    // The message when every command of the last run failed (empty: none).
    QString errorText() const;
    bool emptyStateShown() const;

private:
    void buildCards();
    void buildCharts(theme::ThemeManager &themes);
    void buildAbc(CommandCatalogue &catalogue);
    void buildRanked(theme::ThemeManager &themes);
    void buildLists(CommandCatalogue &catalogue);
    void declareLoads(CommandCatalogue &catalogue);
    // The slot of a command feeding `list`: a failure shows in the list's
    // error line and its rows stay.
    LoadSlot *listSlot(PagedList *list);
    void applyKpis(const QJsonObject &kpis);
    void applyAbc(const QJsonObject &data);
    void showCritical();
    void runFinished();
    void updateEmptyState();

    DashboardFrame *m_frame = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    LoadSlot *m_kpiSlot = nullptr;
    QList<LoadSlot *> m_slots; // in sending order
    QList<StatCard *> m_cards;
    DashboardPanel *m_months = nullptr;
    charts::LineChart *m_entriesChart = nullptr;
    charts::LineChart *m_exitsChart = nullptr;
    DashboardPanel *m_abc = nullptr;
    QList<StatCard *> m_abcBoxes;
    QWidget *m_abcBar = nullptr;
    QList<QLabel *> m_abcShares;
    QLabel *m_abcLegend = nullptr;
    PagedList *m_abcList = nullptr;
    DashboardPanel *m_categories = nullptr;
    DashboardPanel *m_locations = nullptr;
    DashboardPanel *m_top = nullptr;
    charts::RankedBarList *m_categoryBars = nullptr;
    charts::RankedBarList *m_locationBars = nullptr;
    charts::RankedBarList *m_topBars = nullptr;
    PagedList *m_criticalList = nullptr;
    PagedList *m_turnoverList = nullptr;
    PagedList *m_idleList = nullptr;
    PagedList *m_restockList = nullptr;
    QJsonArray m_critical;
    QJsonObject m_restockTotals;          // total_itens, valor_total_repor
    bool m_criticalFilterChanged = false; // the next refresh request is the filter's
    bool m_hasKpis = false;
};

} // namespace orvala::inventory
