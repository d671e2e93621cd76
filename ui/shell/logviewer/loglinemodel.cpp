/*
 * Keeps every row of one log in m_rows and, in m_shown, the ascending sequence numbers of the rows
 * that pass the current filter; the view sees only m_shown. append and dropFront change the two
 * ends and announce row inserts and removals, while replace and setFilter rebuild m_shown through
 * refilter inside a model reset. A sequence number becomes a storage index by subtracting
 * m_firstSeq, so every entry of m_shown must lie between m_firstSeq and m_firstSeq + m_rows.size()
 * - 1.
 */
#include "ui/shell/logviewer/loglinemodel.h"

namespace orvala {

using logview::LogRow;

LogLineModel::LogLineModel(QObject *parent) : QAbstractListModel(parent) {}

int LogLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

const LogRow &LogLineModel::shownRow(int row) const
{
    // With m_firstSeq 100 and m_shown[row] 103 this returns m_rows[3]; row must be below
    // rowCount().
    return m_rows.at(m_shown.at(row) - m_firstSeq);
}

QVariant LogLineModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that have a parent, since the list is flat, and indexes that are not valid
    // for this model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LogRow &row = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return logview::displayText(row);
    case LevelRole:
        return row.level;
    case TimeRole:
        return row.time;
    case TextRole:
        return row.text;
    case WholeTextRole:
        return logview::wholeText(row);
    default:
        return {};
    }
}

void LogLineModel::append(const QList<LogRow> &rows)
{
    if (rows.isEmpty())
        return;
    QList<qint64> added;
    // New rows are numbered on from the last stored one: with m_firstSeq 10 and 5 stored rows, the
    // first new row gets 15.
    const qint64 firstNew = m_firstSeq + m_rows.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (logview::matches(rows.at(i), m_filter))
            added.append(firstNew + i);
    }
    // When no new row passes the filter the view sees no change, so the rows are stored without a
    // notification.
    if (added.isEmpty()) {
        m_rows.append(rows);
        return;
    }
    // Matching rows always land after the shown ones, so the insert is the tail of the view.
    beginInsertRows({}, int(m_shown.size()), int(m_shown.size() + added.size() - 1));
    m_rows.append(rows);
    m_shown.append(added);
    endInsertRows();
}

void LogLineModel::dropFront(qsizetype count)
{
    count = qMin(count, m_rows.size());
    if (count <= 0)
        return;
    const qint64 newFirst = m_firstSeq + count;
    qsizetype gone = 0;
    // m_shown is ascending, so the shown rows being dropped form a prefix: those numbered below
    // newFirst.
    while (gone < m_shown.size() && m_shown.at(gone) < newFirst)
        ++gone;
    if (gone > 0)
        beginRemoveRows({}, 0, int(gone - 1));
    m_rows.remove(0, count);
    m_shown.remove(0, gone);
    // Advancing m_firstSeq keeps the remaining numbers in m_shown valid without rewriting them.
    m_firstSeq = newFirst;
    if (gone > 0)
        endRemoveRows();
}

void LogLineModel::replace(const QList<LogRow> &rows)
{
    beginResetModel();
    // m_firstSeq moves past the old rows instead of returning to zero, so sequence numbers keep
    // growing across replacements.
    m_firstSeq += m_rows.size();
    m_rows = rows;
    refilter();
    endResetModel();
}

void LogLineModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    refilter();
    endResetModel();
}

void LogLineModel::refilter()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (logview::matches(m_rows.at(i), m_filter))
            m_shown.append(m_firstSeq + i);
    }
}

} // namespace orvala
