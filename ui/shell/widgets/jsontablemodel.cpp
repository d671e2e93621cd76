/*
 * A table model over a QJsonArray of rows, with sortable columns, one expandable detail row,
 * placeholder rows while loading, and check-box selection by row id. Rows never move in m_rows:
 * m_order maps sorted position to source row, m_position is its inverse, and an open detail row
 * shifts every view row after it down by one. Sorting goes through rowsort, inline for small sets
 * and on a QtConcurrent worker otherwise, and a ticket makes sure only the latest result is
 * applied. Selection is kept as ids from m_idField, so it survives resorting and new rows.
 */
#include "ui/shell/widgets/jsontablemodel.h"

#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/jsontext.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvala {

JsonTableModel::JsonTableModel(QList<JsonColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_collator(rowsort::collator())
{
}

// Clears the sort column, collapses the detail row and drops cached keys. startSort(false) then
// sets the identity order inside the reset.
void JsonTableModel::setColumns(QList<JsonColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_sortColumn = -1;
    m_expanded = kNoRow;
    m_sortKeys.reset();
    m_keysColumn = -1;
    startSort(false);
    endResetModel();
}

// Keeps the sort column but invalidates the id index and cached sort keys, which describe the old
// rows. A large set shows in arrival order until the background sort finishes and emits sorted().
void JsonTableModel::setRows(const QJsonArray &rows)
{
    beginResetModel();
    m_rows = rows;
    m_idIndexed = false;
    m_expanded = kNoRow;
    m_sortKeys.reset();
    m_keysColumn = -1;
    startSort(false);
    endResetModel();
}

// While the count is above zero, placeholders stand in for every real row in rowCount, data and
// flags. A negative count becomes zero, and an unchanged count does nothing.
void JsonTableModel::setPlaceholderRows(int count)
{
    count = std::max(0, count);
    if (count == m_placeholders)
        return;
    beginResetModel();
    m_placeholders = count;
    m_expanded = kNoRow;
    endResetModel();
}

// Returns -1, 0 or 1 by rank: a blank against 3 gives -1, 3 against "abc" gives -1, and 2 against
// 10 compares as numbers. A whitespace-only text ranks as blank.
int JsonTableModel::compare(const QJsonValue &a, const QJsonValue &b) const
{
    const std::optional<double> x = rowsort::numericValue(a), y = rowsort::numericValue(b);
    // Blanks, then numbers by value, then texts by collation: comparing a
    // number with a text as texts would make "9" < "10" < "5a" < "9", which
    // no sort can follow.
    const QString ta = x ? QString() : json::text(a), tb = y ? QString() : json::text(b);
    const int rankA = x ? 1 : (ta.trimmed().isEmpty() ? 0 : 2), rankB = y ? 1 : (tb.trimmed().isEmpty() ? 0 : 2);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    // Equal ranks of 1 mean both sides are numeric, so y holds a value as well.
    if (x)
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    return m_collator.compare(ta, tb);
}

// Out-of-range rows or columns give an empty string, as do check and action columns; otherwise the
// column's format or the field's raw text is used.
QString JsonTableModel::displayText(int source, int column) const
{
    if (source < 0 || source >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const QJsonObject row = m_rows.at(source).toObject();
    const JsonColumn &c = m_columns.at(column);
    if (c.kind == ColumnKind::Check || c.kind == ColumnKind::Actions)
        return {};
    return c.format ? c.format(row) : json::text(row.value(c.field));
}

// A column's sortKey function takes precedence over its field.
QJsonValue JsonTableModel::sortValue(const QJsonObject &row, int column) const
{
    const JsonColumn &c = m_columns.at(column);
    if (c.sortKey)
        return c.sortKey(row);
    return row.value(c.field);
}

// m_position[source] is that row's sorted position; for example, the order [2, 0, 1] gives the
// positions [1, 2, 0].
void JsonTableModel::indexPositions()
{
    m_position.resize(m_order.size());
    for (int i = 0; i < m_order.size(); ++i)
        m_position[m_order.at(i)] = i;
}

rowsort::Job JsonTableModel::sortJob() const
{
    rowsort::Job job;
    job.rows = m_rows;
    job.ascending = m_sortOrder == Qt::AscendingOrder;
    // Cached keys are reused only when they were computed for this same column.
    if (m_keysColumn == m_sortColumn)
        job.keys = m_sortKeys;
    const JsonColumn &column = m_columns.at(m_sortColumn);
    if (job.keys) {
        // Nothing to take from the rows.
    } else if (column.sortKey) {
        // A column's own key runs here, on the UI thread, where the view
        // that declared it lives; the worker gets the values.
        QList<QJsonValue> values;
        values.reserve(m_rows.size());
        for (const QJsonValue &row : m_rows)
            values.append(column.sortKey(row.toObject()));
        job.values = std::move(values);
    } else {
        job.field = column.field;
    }
    return job;
}

void JsonTableModel::startSort(bool reordering)
{
    // Every call takes a new ticket, so any worker still running becomes stale.
    const quint64 ticket = ++m_sortTicket;
    m_pendingSort = 0;
    const int column = m_sortColumn;
    // With no valid sort column, or fewer than two rows, the order is the identity.
    if (column < 0 || column >= m_columns.size() || m_rows.size() < 2) {
        QList<int> identity(m_rows.size());
        for (int i = 0; i < identity.size(); ++i)
            identity[i] = i;
        applyOrder(std::move(identity), reordering);
        return;
    }
    rowsort::Job job = sortJob();
    // Below m_backgroundSortRows the sort runs inline and caches its keys for the column.
    // reordering chooses between remapping persistent indexes with layout signals (sortBy) and
    // plainly replacing the order inside a reset (setRows, setColumns).
    if (m_rows.size() < m_backgroundSortRows) {
        rowsort::Outcome outcome = rowsort::run(job);
        m_sortKeys = std::move(outcome.keys);
        m_keysColumn = column;
        applyOrder(std::move(outcome.order), reordering);
        return;
    }
    if (!reordering) {
        // New rows: shown in the order they came until the sort is done.
        QList<int> identity(m_rows.size());
        for (int i = 0; i < identity.size(); ++i)
            identity[i] = i;
        applyOrder(std::move(identity), false);
    }
    m_pendingSort = ticket;
    whenReady(this, QtConcurrent::run([job = std::move(job)] { return rowsort::run(job); }),
              [this, ticket, column](const rowsort::Outcome &outcome) {
                  // A later sort, or new rows, made this one stale.
                  if (ticket != m_sortTicket)
                      return;
                  m_pendingSort = 0;
                  if (outcome.order.size() != m_rows.size()) // the worker went away
                      return;
                  m_sortKeys = outcome.keys;
                  m_keysColumn = column;
                  applyOrder(outcome.order, true);
                  Q_EMIT sorted();
              });
}

void JsonTableModel::applyOrder(QList<int> order, bool reordering)
{
    // Without reordering, the caller is inside a model reset, so no index needs remapping.
    if (!reordering) {
        m_order = std::move(order);
        indexPositions();
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Remember which row (or the detail row) every persistent index stood on.
    const QModelIndexList before = persistentIndexList();
    QList<int> identities;
    identities.reserve(before.size());
    const int detail = detailViewRow();
    for (const QModelIndex &index : before)
        identities.append(index.row() == detail ? -2 : sourceRow(index.row()));

    m_order = std::move(order);
    indexPositions();

    QModelIndexList after;
    after.reserve(before.size());
    const int newDetail = detailViewRow();
    for (int i = 0; i < before.size(); ++i) {
        const int id = identities.at(i);
        const int row = id == -2 ? newDetail : (id >= 0 ? viewRow(id) : -1);
        after.append(row >= 0 ? index(row, before.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A click on the current ascending column makes it descending; any other click, including one on
// the current descending column, sorts ascending. Non-sortable or out-of-range columns are
// ignored.
void JsonTableModel::toggleSort(int column)
{
    if (column < 0 || column >= m_columns.size() || !m_columns.at(column).sortable)
        return;
    const Qt::SortOrder order =
        (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortBy(column, order);
}

void JsonTableModel::sortBy(int column, Qt::SortOrder order)
{
    const int previousColumn = m_sortColumn;
    m_sortColumn = column;
    m_sortOrder = order;
    startSort(true);
    // The header refresh spans the old and the new sort column, so both marks repaint; for
    // example, going from column 1 to column 4 refreshes sections 1 to 4. With no earlier sort,
    // every column is refreshed.
    const int first = previousColumn >= 0 ? std::min(previousColumn, column) : 0;
    const int last = previousColumn >= 0 ? std::max(previousColumn, column) : columnCount() - 1;
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, first, last);
}

// A non-sortable column gets no mark; other sortable columns show ↕.
QString JsonTableModel::sortMark(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_columns.at(column).sortable)
        return {};
    if (column != m_sortColumn)
        return QStringLiteral("↕");
    return m_sortOrder == Qt::AscendingOrder ? QStringLiteral("↑") : QStringLiteral("↓");
}

// The detail row sits just below its source row's sorted position; for example, an expanded row at
// position 3 puts the detail at view row 4. There is none while placeholders show.
int JsonTableModel::detailViewRow() const
{
    if (m_expanded == kNoRow || m_placeholders > 0)
        return kNoRow;
    return m_position.at(m_expanded) + 1;
}

// Only one row can be open. The old detail row is removed before the new one is inserted, each
// inside its own begin/end pair. At the insert, m_expanded is still kNoRow, so the plain sorted
// position plus one is correct. Out-of-range sources and active placeholders simply close the
// detail row.
void JsonTableModel::setExpanded(int source)
{
    if (source < 0 || source >= m_rows.size() || m_placeholders > 0)
        source = kNoRow;
    if (source == m_expanded)
        return;
    const int oldSource = m_expanded;
    const int oldDetail = detailViewRow();
    if (oldDetail != kNoRow) {
        beginRemoveRows({}, oldDetail, oldDetail);
        m_expanded = kNoRow;
        endRemoveRows();
    }
    if (source != kNoRow) {
        const int at = m_position.at(source) + 1;
        beginInsertRows({}, at, at);
        m_expanded = source;
        endInsertRows();
    }
    // The chevrons of the row closed and the row opened turn.
    for (const int row : {oldSource, source}) {
        const int at = viewRow(row);
        if (at != kNoRow && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(at, 0), index(at, columnCount() - 1), {Qt::DisplayRole});
    }
}

// Example: with the detail row at view row 4, view row 4 gives kNoRow and view row 5 maps through
// m_order[4].
int JsonTableModel::sourceRow(int viewRow) const
{
    if (m_placeholders > 0 || viewRow < 0)
        return kNoRow;
    const int detail = detailViewRow();
    if (detail != kNoRow) {
        if (viewRow == detail)
            return kNoRow;
        if (viewRow > detail)
            --viewRow;
    }
    return viewRow < m_order.size() ? m_order.at(viewRow) : kNoRow;
}

// The inverse of sourceRow: positions at or after the detail row shift down by one, so with the
// detail at 4, sorted position 4 shows at view row 5.
int JsonTableModel::viewRow(int source) const
{
    if (m_placeholders > 0 || source < 0 || source >= m_position.size())
        return kNoRow;
    const int position = m_position.at(source);
    const int detail = detailViewRow();
    return (detail != kNoRow && position >= detail) ? position + 1 : position;
}

QJsonObject JsonTableModel::rowAt(int viewRow) const
{
    const int source = sourceRow(viewRow);
    return source == kNoRow ? QJsonObject() : m_rows.at(source).toObject();
}

// Every cell is reported changed, so views repaint using the new rule.
void JsonTableModel::setDimmed(std::function<bool(const QJsonObject &)> dimmed)
{
    m_dimmed = std::move(dimmed);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void JsonTableModel::setRowTone(std::function<Tone(const QJsonObject &)> tone)
{
    m_rowTone = std::move(tone);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// An empty id, from a missing field or an unset id field, means the row can be neither selected
// nor found.
QString JsonTableModel::idOf(const QJsonObject &row) const
{
    return m_idField.isEmpty() ? QString() : json::text(row.value(m_idField));
}

bool JsonTableModel::isSelected(const QJsonObject &row) const
{
    const QString id = idOf(row);
    return !id.isEmpty() && m_selected.contains(id);
}

// The contains test keeps duplicates out of m_selected. Only the row's own view row is repainted;
// an id no longer among the rows still changes the list and emits selectionChanged.
void JsonTableModel::setSelected(const QJsonObject &row, bool selected)
{
    const QString id = idOf(row);
    if (id.isEmpty() || selected == m_selected.contains(id))
        return;
    if (selected)
        m_selected.append(id);
    else
        m_selected.removeAll(id);
    const int source = findId(id);
    const int view = source == kNoRow ? kNoRow : viewRow(source);
    if (view != kNoRow)
        Q_EMIT dataChanged(index(view, 0), index(view, columnCount() - 1), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

// Covers only the rows currently held, and ids selected from other row sets are kept. A single
// broad dataChanged and a single selectionChanged are emitted, and only when some id changed.
void JsonTableModel::selectAllHeld(bool selected)
{
    bool changed = false;
    for (const QJsonValue &v : std::as_const(m_rows)) {
        const QString id = idOf(v.toObject());
        if (id.isEmpty() || selected == m_selected.contains(id))
            continue;
        if (selected)
            m_selected.append(id);
        else
            m_selected.removeAll(id);
        changed = true;
    }
    if (!changed)
        return;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

// Returns false when there are no rows, and also when any row lacks an id, since isSelected is
// false for it.
bool JsonTableModel::allHeldSelected() const
{
    if (m_rows.isEmpty())
        return false;
    for (const QJsonValue &v : m_rows) {
        if (!isSelected(v.toObject()))
            return false;
    }
    return true;
}

void JsonTableModel::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

int JsonTableModel::findId(const QString &id) const
{
    if (id.isEmpty() || m_idField.isEmpty())
        return kNoRow;
    // The index is made on the first look-up after the rows (or the id
    // field) change: each row's id hashed, in one block sorted by hash (rows
    // in their order within a hash, so that a repeated id finds its first
    // row). Only hashes are kept; a match is confirmed on the row itself.
    if (!m_idIndexed) {
        m_idIndex.clear();
        m_idIndex.reserve(size_t(m_rows.size()));
        for (int i = 0; i < m_rows.size(); ++i)
            m_idIndex.emplace_back(qHash(json::text(m_rows.at(i).toObject().value(m_idField))), i);
        std::stable_sort(m_idIndex.begin(), m_idIndex.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        m_idIndexed = true;
    }
    // lower_bound finds the first entry with this hash. Entries sharing the hash are walked in row
    // order, and each row's text is compared, because different ids can hash alike.
    const size_t hash = qHash(id);
    auto it = std::lower_bound(m_idIndex.begin(), m_idIndex.end(), hash,
                               [](const auto &entry, size_t h) { return entry.first < h; });
    for (; it != m_idIndex.end() && it->first == hash; ++it) {
        if (json::text(m_rows.at(it->second).toObject().value(m_idField)) == id)
            return it->second;
    }
    return kNoRow;
}

void JsonTableModel::setIdField(const QString &field)
{
    m_idField = field;
    m_idIndexed = false;
}

// Numbers add as they are, while other values go through their text; text that does not parse adds
// 0, so "12.5" adds 12.5 and "abc" adds 0.
double JsonTableModel::sum(const QString &field) const
{
    double total = 0;
    for (const QJsonValue &row : m_rows) {
        const QJsonValue v = row.toObject().value(field);
        total += v.isDouble() ? v.toDouble() : json::text(v).toDouble();
    }
    return total;
}

// Placeholders replace the rows entirely; otherwise one extra row is counted while a detail row is
// open.
int JsonTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_placeholders > 0)
        return m_placeholders;
    return static_cast<int>(m_rows.size()) + (m_expanded != kNoRow ? 1 : 0);
}

int JsonTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant JsonTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // Placeholder cells carry only a faint Mid-palette background.
    if (m_placeholders > 0) {
        if (role == Qt::BackgroundRole) {
            QColor shimmer = QApplication::palette().color(QPalette::Mid);
            shimmer.setAlpha(40);
            return shimmer;
        }
        return {};
    }
    // The detail row answers only DetailRowRole, with true; real rows answer false there.
    if (index.row() == detailViewRow())
        return role == DetailRowRole ? QVariant(true) : QVariant();
    const int source = sourceRow(index.row());
    if (source == kNoRow)
        return {};
    const QJsonObject row = m_rows.at(source).toObject();
    const JsonColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole: // no tool tip here: the delegate shows an escaped one for cut texts
        if (column.kind == ColumnKind::Check || column.kind == ColumnKind::Actions)
            return {};
        if (column.chevron)
            return source == m_expanded ? QStringLiteral("▾") : QStringLiteral("▸");
        return column.format ? column.format(row) : json::text(row.value(column.field));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::DecorationRole:
        if (column.icon.isEmpty())
            return {};
        return icons::icon(column.icon, QApplication::palette().color(QPalette::PlaceholderText), 14);
    case Qt::CheckStateRole:
        if (column.kind != ColumnKind::Check)
            return {};
        return isSelected(row) ? Qt::Checked : Qt::Unchecked;
    case ToneRole:
        if (!column.tone)
            return {};
        return static_cast<int>(column.tone(row));
    case KindRole:
        return static_cast<int>(column.kind);
    case SubtitleRole:
        return column.subtitle ? column.subtitle(row) : QString();
    case Qt::BackgroundRole: {
        const Tone tint = m_rowTone ? m_rowTone(row) : Tone::Neutral;
        if (tint == Tone::Neutral)
            return {};
        QColor colour = toneColour(tint);
        // Row tints use the tone's colour at an alpha of 28 out of 255.
        colour.setAlpha(28);
        return colour;
    }
    case Qt::ForegroundRole: {
        // A dimmed row keeps its column tone's colour at half opacity; a dimmed neutral cell uses
        // toneColour(Tone::Neutral).
        const Tone tone = column.tone ? column.tone(row) : Tone::Neutral;
        const bool dim = m_dimmed && m_dimmed(row);
        if (tone == Tone::Neutral && !dim)
            return {};
        QColor colour = toneColour(tone);
        if (dim)
            colour.setAlphaF(0.5f);
        return colour;
    }
    case Qt::FontRole: {
        const bool bold = column.bold && column.bold(row);
        const bool italic = column.italic && column.italic(row);
        if (!bold && !italic)
            return {};
        QFont font;
        font.setBold(bold);
        font.setItalic(italic);
        return font;
    }
    case RowObjectRole:
        return row;
    case SortValueRole:
        return sortValue(row, index.column()).toVariant();
    case DetailRowRole:
        return false;
    default:
        return {};
    }
}

// The sort mark is added after a space, for example "Total ↑"; vertical or out-of-range sections
// go to the base class.
QVariant JsonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const JsonColumn &column = m_columns.at(section);
    if (role == Qt::DisplayRole) {
        const QString mark = sortMark(section);
        return mark.isEmpty() ? column.header : column.header + u' ' + mark;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    return {};
}

// Placeholder and detail rows are enabled but not selectable, and only check columns are
// user-checkable.
Qt::ItemFlags JsonTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    if (m_placeholders > 0 || index.row() == detailViewRow())
        return Qt::ItemIsEnabled;
    if (m_columns.at(index.column()).kind == ColumnKind::Check)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Only check-state edits on check columns are accepted. They go through setSelected by id, so the
// tick follows the row's id rather than its position.
bool JsonTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || m_columns.at(index.column()).kind != ColumnKind::Check)
        return false;
    const int source = sourceRow(index.row());
    if (source == kNoRow)
        return false;
    setSelected(m_rows.at(source).toObject(), value.toInt() == Qt::Checked);
    return true;
}

} // namespace orvala
