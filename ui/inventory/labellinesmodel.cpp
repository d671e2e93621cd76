/*
 * Holds the products picked for labels as a flat table model. add turns a product object into a
 * LabelLine with its barcode prepared. removeAt drops a row. setData and setCopies change a copy
 * count, always clamped to 1 through kMaxCopies. Each change emits the matching Qt model signals
 * and then linesChanged, so both the table and whatever follows linesChanged see it. Rows are
 * found by product code through a linear scan, which add uses to refuse duplicates.
 */
#include "ui/inventory/labellinesmodel.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"

namespace orvala::inventory {

LabelLinesModel::LabelLinesModel(QObject *parent) : QAbstractTableModel(parent) {}

int LabelLinesModel::indexOf(int cod) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).cod == cod)
            return i;
    }
    return -1;
}

bool LabelLinesModel::add(const QJsonObject &product)
{
    // A missing or null cod is refused. A numeric cod is truncated to int by the cast, so 12.7
    // becomes 12.
    const QJsonValue key = product.value(u"cod");
    const int cod = static_cast<int>(fmt::number(key));
    if (key.isUndefined() || key.isNull() || indexOf(cod) >= 0)
        return false;
    LabelLine line;
    line.cod = cod;
    line.nome = json::text(product.value(u"nome"));
    // Trimming makes a barcode of only spaces count as absent, and keeps stray spaces out of the
    // Code 128 encoding.
    line.codbrras = json::text(product.value(u"codbrras")).trimmed();
    line.vlrvnd = fmt::number(product.value(u"vlrvnd"));
    // Must run before the line is stored: the painter only reads line.code and never encodes
    // anything itself.
    prepareBarcode(line);
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(std::move(line));
    endInsertRows();
    Q_EMIT linesChanged();
    return true;
}

void LabelLinesModel::removeAt(int row)
{
    // An out-of-range row is ignored, and no signal is sent.
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    Q_EMIT linesChanged();
}

void LabelLinesModel::setCopies(int row, const QString &text)
{
    // Goes through setData, so typed text is parsed, clamped and signalled exactly as an in-place
    // edit is.
    setData(index(row, Copies), text);
}

int LabelLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int LabelLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LabelLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LabelLine &line = m_lines.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == Name)
            return line.nome.isEmpty() ? QStringLiteral("—") : line.nome;
        if (column == Barcode)
            return line.codbrras.isEmpty() ? QStringLiteral("—") : line.codbrras;
        if (column == Copies)
            return line.qtd;
        return {};
    case Qt::EditRole:
        return column == Copies ? QVariant(line.qtd) : QVariant();
    case Qt::TextAlignmentRole:
        return column == Copies ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case JsonTableModel::KindRole:
        // The Remove column reports the Actions kind so the view can draw the remove action there.
        // RowObjectRole gives cod and nome to identify the row.
        return static_cast<int>(column == Remove ? ColumnKind::Actions : ColumnKind::Text);
    case JsonTableModel::RowObjectRole:
        return QJsonObject{{QStringLiteral("cod"), line.cod}, {QStringLiteral("nome"), line.nome}};
    default:
        return {};
    }
}

QVariant LabelLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("Produto");
    case Barcode:
        return QStringLiteral("Cód. Barras");
    case Copies:
        return QStringLiteral("Qtd. Cópias");
    default:
        return QString();
    }
}

Qt::ItemFlags LabelLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Copies)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LabelLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Copies
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Text from an editor goes through copiesFromText, where anything non-numeric becomes 1. Any
    // other value is clamped, so 0 becomes 1 and a value above kMaxCopies becomes kMaxCopies.
    const int copies =
        value.typeId() == QMetaType::QString ? copiesFromText(value.toString()) : clampCopies(value.toLongLong());
    LabelLine &line = m_lines[index.row()];
    // Signals fire only when the count really changes, yet true is returned either way, so an
    // unchanged edit is still accepted.
    if (line.qtd != copies) {
        line.qtd = copies;
        Q_EMIT dataChanged(index, index);
        Q_EMIT linesChanged();
    }
    return true;
}

} // namespace orvala::inventory
