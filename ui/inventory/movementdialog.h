#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvala {
class LoadSlot;
class LookupSelect;
class SearchPicker;
} // namespace orvala

namespace orvala::inventory {

// The form of one manual stock movement: entry or exit, the product (picked
// by search), the location with the product's balance there, an optional
// movement type, the quantity (pt-BR), history and lot. New when `row` is
// empty, else the row of the list it edits.
class MovementDialog : public FormDialog
{
    Q_OBJECT
public:
    MovementDialog(CommandCatalogue &catalogue, const QJsonObject &row, const QJsonArray &locations,
                   const QJsonArray &types, QWidget *parent = nullptr);

    bool isNew() const { return m_cod == 0; }
    bool isEntry() const { return m_entry; }
    qint64 product() const { return m_product; }
    // The parameters the form sends now.
    QJsonObject params() const;

    QPushButton *entryButton() const { return m_entryButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    SearchPicker *picker() const { return m_picker; }
    LookupSelect *locationSelect() const { return m_location; }
    LookupSelect *typeSelect() const { return m_type; }
    QLineEdit *quantityEdit() const { return m_quantity; }
    QLabel *balanceLabel() const { return m_balance; }
    LoadSlot *balanceSlot() const { return m_balanceSlot; }

    void setEntry(bool entry);
    void chooseProduct(qint64 cod, const QString &name);
    void clearProduct();

Q_SIGNALS:
    void saved(bool wasNew);

private:
    void save();
    void loadBalance();

    CommandCatalogue &m_catalogue;
    qint64 m_cod = 0;
    bool m_entry = true;
    qint64 m_product = 0;
    QPushButton *m_entryButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QWidget *m_chosen = nullptr;
    QLabel *m_productName = nullptr;
    SearchPicker *m_picker = nullptr;
    LookupSelect *m_location = nullptr;
    QLabel *m_balance = nullptr;
    LoadSlot *m_balanceSlot = nullptr;
    LookupSelect *m_type = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_history = nullptr;
    QLineEdit *m_lot = nullptr;
};

} // namespace orvala::inventory
