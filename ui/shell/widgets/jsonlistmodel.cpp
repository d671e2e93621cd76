/*
 * A read-only list model over a QJsonArray. Each row's text, detail and tone come from functions
 * supplied by its owner, and setRows replaces the rows with a full model reset.
 */
#include "ui/shell/widgets/jsonlistmodel.h"

namespace orvala {

JsonListModel::JsonListModel(Text text, QObject *parent) : QAbstractListModel(parent), m_text(std::move(text)) {}

void JsonListModel::setRows(const QJsonArray &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int JsonListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// A missing function yields an empty string or Tone::Neutral. The tool tip and DetailRole share
// the detail function, and ToneRole carries the tone as an int.
QVariant JsonListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject row = m_rows.at(index.row()).toObject();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_text ? m_text(row) : QString();
    case Qt::ToolTipRole:
    case DetailRole:
        return m_detail ? m_detail(row) : QString();
    case RowObjectRole:
        return row;
    case ToneRole:
        return static_cast<int>(m_tone ? m_tone(row) : Tone::Neutral);
    default:
        return {};
    }
}

} // namespace orvala
