#pragma once

#include "ui/shell/widgets/tone.h"

#include <QJsonArray>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvala {
class CommandCatalogue;
class DashboardFrame;
class DashboardPanel;
class JsonTableModel;
class LoadSlot;
class StatCard;
namespace charts {
class DonutChart;
class LineChart;
class RankedBarList;
} // namespace charts
namespace theme {
class ThemeManager;
}
} // namespace orvala

namespace orvala::purchasing {

// "Painel de Compras": the period's key figures, the twelve-month series,
// the split by status, top suppliers and products, the suppliers' lead
// times and the open purchases (paged here by 15), from nine commands sent
// together; each answer fills its own part.
class PurchasingDashboardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOpenPageSize = 15;

    PurchasingDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent = nullptr);

    DashboardFrame *frame() const { return m_frame; }
    // The page of open purchases shown (from 0) and how many there are.
    int openPage() const { return m_openPage; }
    void showOpenPage(int page);

    // "Mmm/yy" of a month of the series.
    static QString monthLabel(int year, int month);
    // The tone of a number of days: red above 30, amber above 15.
    static Tone daysTone(double days, Tone otherwise);

private:
    void applyKpis(const QJsonObject &kpis);
    void applyOpen(const QJsonObject &data);
    void updateEmptyState();

    DashboardFrame *m_frame = nullptr;
    LoadSlot *m_kpiSlot = nullptr;
    LoadSlot *m_quotationSlot = nullptr;
    LoadSlot *m_paymentSlot = nullptr;
    QList<StatCard *> m_cards; // by kpi
    StatCard *m_quotations = nullptr;
    StatCard *m_payments = nullptr;
    DashboardPanel *m_monthly = nullptr;
    DashboardPanel *m_status = nullptr;
    DashboardPanel *m_suppliers = nullptr;
    DashboardPanel *m_products = nullptr;
    DashboardPanel *m_leadTime = nullptr;
    DashboardPanel *m_open = nullptr;
    charts::LineChart *m_line = nullptr;
    charts::DonutChart *m_donut = nullptr;
    charts::RankedBarList *m_supplierBars = nullptr;
    charts::RankedBarList *m_productBars = nullptr;
    JsonTableModel *m_leadModel = nullptr;
    JsonTableModel *m_openModel = nullptr;
    QLabel *m_openPager = nullptr;
    QPushButton *m_openPrev = nullptr;
    QPushButton *m_openNext = nullptr;
    QWidget *m_openPagerRow = nullptr;
    QLabel *m_oldest = nullptr;
    QLabel *m_empty = nullptr;
    QJsonArray m_openRows;
    int m_openPage = 0;
    bool m_hasKpis = false;
};

} // namespace orvala::purchasing
