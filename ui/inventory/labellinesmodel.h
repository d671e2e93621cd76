#pragma once

// The products chosen for labels, one row each in the order chosen:
// "Produto", "Cód. Barras" ("—" without one), "Qtd. Cópias" (edited in
// place, 1 to 100) and the remove action. A product is held at most once.

#include "ui/inventory/labelpainter.h"

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>

namespace orvala::inventory {

class LabelLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Barcode, Copies, Remove, ColumnCount };

    explicit LabelLinesModel(QObject *parent = nullptr);

    const QList<LabelLine> &lines() const { return m_lines; }
    // Appends the product of a `produto.listar` row with one copy; false
    // (and nothing changes) when it is already held or has no `cod`.
    bool add(const QJsonObject &product);
    void removeAt(int row);
    // The copy count of a row, from the operator's text.
    void setCopies(int row, const QString &text);
    int indexOf(int cod) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // Lines were added or removed, or a copy count changed.
    void linesChanged();

private:
    QList<LabelLine> m_lines;
};

} // namespace orvala::inventory
