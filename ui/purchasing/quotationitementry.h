#pragma once

#include <QFrame>
#include <QJsonObject>

class QLabel;
class QPushButton;
class QTableView;

namespace orvala {
class JsonTableModel;
}

namespace orvala::purchasing {

// One requested product of a quotation, as an entry that opens and closes:
// closed, its name, quantity, offer count and best offer (or "Sem
// ofertas"); open, the table of its offers with the best one marked, or
// "Nenhuma oferta recebida para este item.".
class QuotationItemEntry : public QFrame
{
    Q_OBJECT
public:
    explicit QuotationItemEntry(const QJsonObject &item, QWidget *parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QPushButton *header() const { return m_header; }
    // The offers' table (none when the item has no offers).
    QTableView *offers() const { return m_table; }
    JsonTableModel *offersModel() const { return m_model; }
    // Index of the best offer, or -1.
    int best() const { return m_best; }

Q_SIGNALS:
    void toggled();

private:
    QJsonObject m_item;
    QPushButton *m_header = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_body = nullptr;
    QTableView *m_table = nullptr;
    JsonTableModel *m_model = nullptr;
    int m_best = -1;
    bool m_open = false;
};

} // namespace orvala::purchasing
