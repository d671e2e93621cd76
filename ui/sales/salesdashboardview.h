#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class DashboardFrame;
class DashboardPanel;
class JsonTableModel;
class LoadSlot;
class StatCard;
namespace charts {
class DonutChart;
class MonthLineChart;
class RankedBarList;
class VerticalBarChart;
} // namespace charts
namespace theme {
class ThemeManager;
}
} // namespace orvala

class QLabel;

namespace orvala::sales {

// "Painel Comercial": the period's sales as three figure cards, the strip
// of open orders, eight panels (months, products, sellers, customers,
// status, payment forms, channels, hours) and two tables, from eleven
// commands sent together. A run is applied only when none of its calls
// failed; a refused command leaves its panel as it was, with the refusal
// shown in it.
class SalesDashboardView : public QWidget
{
    Q_OBJECT
public:
    SalesDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent = nullptr);

    DashboardFrame *frame() const { return m_frame; }

private:
    void applyKpis(const QJsonObject &kpis);
    void applyMonthly(const QJsonArray &rows);
    void applyStatus(const QJsonArray &rows);
    void applyChannels(const QJsonArray &rows);
    void applyHours(const QJsonArray &rows);
    void applyOpen(const QJsonObject &data);
    void updateVisibility();

    DashboardFrame *m_frame = nullptr;
    LoadSlot *m_kpiSlot = nullptr;
    QList<StatCard *> m_cards;     // sales, orders, ticket
    QList<StatCard *> m_openCards; // the open-orders strip
    QJsonObject m_openTotals;
    bool m_hasOpenTotals = false;

    DashboardPanel *m_monthly = nullptr;
    QList<StatCard *> m_monthBoxes;
    charts::MonthLineChart *m_monthChart = nullptr;
    DashboardPanel *m_products = nullptr;
    QLabel *m_productTotal = nullptr;
    charts::RankedBarList *m_productBars = nullptr;
    DashboardPanel *m_targets = nullptr;
    charts::RankedBarList *m_targetBars = nullptr;
    DashboardPanel *m_customers = nullptr;
    charts::DonutChart *m_customerDonut = nullptr;
    DashboardPanel *m_status = nullptr;
    JsonTableModel *m_statusModel = nullptr;
    DashboardPanel *m_payments = nullptr;
    charts::DonutChart *m_paymentDonut = nullptr;
    DashboardPanel *m_channels = nullptr;
    QList<StatCard *> m_channelBoxes;
    charts::VerticalBarChart *m_channelBars = nullptr;
    DashboardPanel *m_hours = nullptr;
    QList<StatCard *> m_hourBoxes;
    charts::VerticalBarChart *m_hourBars = nullptr;
    DashboardPanel *m_performance = nullptr;
    JsonTableModel *m_performanceModel = nullptr;
    DashboardPanel *m_open = nullptr;
    JsonTableModel *m_openModel = nullptr;
};

} // namespace orvala::sales
