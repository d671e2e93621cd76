#pragma once

// "Painel Financeiro": the money position on one page, from nine queries
// sent together: open receivables and payables and what falls due in 30
// days, delinquency, the 30-day cash projection by week, the payment
// projection of the next six months, revenue and expenses per category in
// the chosen period (donuts with paged legends), the delinquent customers,
// the overdue titles (50 a page) and the next titles of each side.

#include "ui/services/commandcatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

namespace orvala {
class CompactPager;
class DashboardFrame;
class DashboardPanel;
class LoadSlot;
class PagedList;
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

namespace orvala::finance {

class FinanceDashboardView : public QWidget
{
    Q_OBJECT
public:
    FinanceDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent = nullptr);

    DashboardFrame *frame() const { return m_frame; }
    StatCard *card(int i) const { return m_cards.at(i); }
    int cardCount() const { return static_cast<int>(m_cards.size()); }
    DashboardPanel *cashPanel() const { return m_cashPanel; }
    charts::LineChart *cashChart() const { return m_cash; }
    charts::RankedBarList *paymentsChart() const { return m_payments; }
    DashboardPanel *revenuePanel() const { return m_revenuePanel; }
    DashboardPanel *expensePanel() const { return m_expensePanel; }
    charts::DonutChart *revenueDonut() const { return m_revenue; }
    charts::DonutChart *expenseDonut() const { return m_expenses; }
    CompactPager *revenuePager() const { return m_revenuePager; }
    CompactPager *expensePager() const { return m_expensePager; }
    DashboardPanel *delinquentPanel() const { return m_delinquentPanel; }
    PagedList *overdueList() const { return m_overdue; }
    PagedList *receivableList() const { return m_receivable; }
    PagedList *payableList() const { return m_payable; }
    bool isLoading() const;

private:
    void showDonut(charts::DonutChart *donut, DashboardPanel *panel, CompactPager *pager, const QJsonArray &rows);
    void refresh();

    DashboardFrame *m_frame = nullptr;
    QList<StatCard *> m_cards; // 4 balances, 2 next 30 days, 4 delinquency
    QJsonObject m_saldos, m_delinquency;
    QJsonArray m_customers, m_overdueRows, m_receivableRows, m_payableRows;
    DashboardPanel *m_cashPanel = nullptr;
    DashboardPanel *m_paymentsPanel = nullptr;
    charts::LineChart *m_cash = nullptr;
    charts::RankedBarList *m_payments = nullptr;
    DashboardPanel *m_revenuePanel = nullptr;
    DashboardPanel *m_expensePanel = nullptr;
    charts::DonutChart *m_revenue = nullptr;
    charts::DonutChart *m_expenses = nullptr;
    CompactPager *m_revenuePager = nullptr;
    CompactPager *m_expensePager = nullptr;
    DashboardPanel *m_delinquentPanel = nullptr;
    charts::RankedBarList *m_delinquent = nullptr;
    PagedList *m_overdue = nullptr;
    PagedList *m_receivable = nullptr;
    PagedList *m_payable = nullptr;
};

} // namespace orvala::finance
