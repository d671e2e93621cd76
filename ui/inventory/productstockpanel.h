/*
 * Declares the stock tab widget. Its accessors expose the loaded total and rows, the message
 * texts, and the inner fields and button, so callers can drive and inspect the panel without going
 * through its layout.
 */
#pragma once

#include <QJsonArray>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvala {
class CommandCatalogue;
class JsonTableModel;
class LoadSlot;
} // namespace orvala

namespace orvala::inventory {

// The "Estoque" tab of the product editor: the balance by location
// ("Saldo Atual") and the adjustment to a desired balance ("Ajuste de
// Saldo") with its live preview.
class ProductStockPanel : public QWidget
{
    Q_OBJECT
public:
    ProductStockPanel(CommandCatalogue &catalogue, qint64 product, QWidget *parent = nullptr);

    // Fetches the balance by location again; apply calls it after a successful adjustment.
    void reload();
    // "Aplicar Ajuste".
    void apply();

    std::optional<double> currentTotal() const { return m_total; }
    const QJsonArray &locations() const { return m_locations; }
    QString errorText() const;
    QString successText() const;
    QString previewText() const;
    QLineEdit *desiredField() const { return m_desired; }
    QLineEdit *motiveField() const { return m_motive; }
    QPushButton *applyButton() const { return m_apply; }
    LoadSlot *balanceSlot() const { return m_load; }

private:
    void refresh();
    void setMessages(const QString &error, const QString &success);

    CommandCatalogue &m_catalogue;
    qint64 m_product = 0;
    LoadSlot *m_load = nullptr;
    JsonTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_loading = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_loadError = nullptr;
    QLabel *m_none = nullptr;
    QPushButton *m_reload = nullptr;
    QLineEdit *m_desired = nullptr;
    QLineEdit *m_motive = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_success = nullptr;
    QPushButton *m_apply = nullptr;
    // Empty until a balance load succeeds; the preview needs it.
    std::optional<double> m_total;
    QJsonArray m_locations;
    // True from sending an adjustment until its answer arrives; it blocks a second apply.
    bool m_adjusting = false;
};

} // namespace orvala::inventory
