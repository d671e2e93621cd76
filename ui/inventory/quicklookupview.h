#pragma once

#include <QJsonObject>
#include <QWidget>

class QLabel;

namespace orvala {
class BatchLoader;
class CommandCatalogue;
class DashboardPanel;
class JsonTableModel;
class SearchPicker;
} // namespace orvala

namespace orvala::inventory {

// "Consulta Rápida": one product found by name or barcode, with its card,
// its balance by location and its last ten movements, asked together when
// a match is picked. A new pick clears what the last one showed, and only
// the answers of the current pick are shown.
class QuickLookupView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMatches = 10;
    static constexpr int kMovements = 10;

    explicit QuickLookupView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    SearchPicker *picker() const { return m_picker; }
    DashboardPanel *cardPanel() const { return m_card; }
    DashboardPanel *balancePanel() const { return m_balances; }
    DashboardPanel *movementPanel() const { return m_movements; }
    JsonTableModel *balanceModel() const { return m_balanceModel; }
    JsonTableModel *movementModel() const { return m_movementModel; }
    bool isLoading() const;
    bool hintShown() const;
    QString errorText() const;
    // The card's lines as shown ("Custo: R$ 1,00"), name and code first.
    QStringList cardLines() const;
    QString totalText() const;

    // "+2 -1": what a movement brought in and took out.
    static QString movementQuantity(const QJsonObject &movement);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pick(const QJsonObject &match);
    void clearProduct();
    void applyProduct(const QJsonObject &product);
    void applyBalances(const QJsonObject &data);
    void updateState();

    CommandCatalogue &m_catalogue;
    SearchPicker *m_picker = nullptr;
    BatchLoader *m_batch = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_loading = nullptr;
    QLabel *m_error = nullptr;
    DashboardPanel *m_card = nullptr;
    DashboardPanel *m_balances = nullptr;
    DashboardPanel *m_movements = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_code = nullptr;
    QList<QLabel *> m_lines; // barcode, category, unit, cost
    QLabel *m_total = nullptr;
    JsonTableModel *m_balanceModel = nullptr;
    JsonTableModel *m_movementModel = nullptr;
    QJsonObject m_match;  // the current pick
    bool m_shown = false; // a product is shown (or being loaded)
};

} // namespace orvala::inventory
