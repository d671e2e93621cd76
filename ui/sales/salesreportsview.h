#pragma once

#include "ui/shell/widgets/reportscreen.h"

#include <QJsonArray>

namespace orvala {
class CommandCatalogue;
} // namespace orvala

namespace orvala::sales {

// "Relatórios": four sales reports for a period (orders with totals by
// status, the customer ranking, the ABC curve of products and the sellers'
// performance). Every total, share and class is computed here from the
// rows; the order report fetches every page of the period before it totals.
// The result prints black on white through the report area.
class SalesReportsView : public ReportScreen
{
    Q_OBJECT
public:
    enum class Kind { None = ReportScreen::kNone, Orders, Customers, Products, Sellers };

    static constexpr int kOrderPage = 500;
    static constexpr int kCustomerLimit = 100;
    static constexpr int kProductLimit = 200;
    static constexpr int kSellerLimit = 100;

    explicit SalesReportsView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    Kind selected() const { return static_cast<Kind>(selectedId()); }
    void select(Kind kind) { ReportScreen::select(static_cast<int>(kind)); }

protected:
    void run(int id) override;
    void abandon() override { m_fetched = {}; }

private:
    void requestOrders(int offset);
    void showReport(Kind kind, const QJsonArray &rows, int total);

    CommandCatalogue &m_catalogue;
    // The order pages fetched so far.
    QJsonArray m_fetched;
};

} // namespace orvala::sales
