#pragma once

#include "ui/shell/widgets/reportscreen.h"

#include <QJsonArray>

namespace orvala {
class CommandCatalogue;
} // namespace orvala

namespace orvala::inventory {

// "Relatórios" of Inventory: the movements and the finished entry and exit
// documents of a period, the stock position with its ABC classes (computed
// here from every active product and its balance), and the critical items.
// The result shows as figure cards and a table and prints black on white
// through the report area.
class InventoryReportsView : public ReportScreen
{
    Q_OBJECT
public:
    enum class Kind { None = ReportScreen::kNone, Movements, Position, Critical, Documents };

    static constexpr int kListLimit = 500;
    static constexpr int kProductPage = 500;
    // The stock position reads at most this many products (ten pages); the
    // balances go in chunks the server takes at once.
    static constexpr int kPositionCap = 5000;
    static constexpr int kBalanceChunk = 1000;

    explicit InventoryReportsView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    Kind selected() const { return static_cast<Kind>(selectedId()); }
    void select(Kind kind) { ReportScreen::select(static_cast<int>(kind)); }

protected:
    void run(int id) override;
    void abandon() override;

private:
    void requestList(Kind kind, const QJsonObject &params);
    void requestProducts(int page);
    void requestBalances(int from);
    void showReport(Kind kind, const QJsonArray &rows, int total);

    CommandCatalogue &m_catalogue;
    // The stock position's run: products and balances read so far.
    QJsonArray m_products;
    int m_productTotal = 0;
    QJsonArray m_balances;
};

} // namespace orvala::inventory
