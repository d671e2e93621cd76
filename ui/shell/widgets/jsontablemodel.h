#pragma once

// A table over the rows of one server answer (a QJsonArray of objects), each
// column declared by a JsonColumn. Sorting is done here, on the rows held
// (the current page), never on the server: numbers by value, everything
// else as pt-BR text, an absent value counting as empty text. Sortable
// headers carry ↑, ↓ or ↕.
//
// While a page loads the model can stand in a number of placeholder rows;
// the rows it holds come back when loading ends without new ones, so a
// failed load never shows as an empty list. One row can be expanded: a
// detail row (for a panel spanning the table) then follows it.

#include "ui/shell/widgets/rowsort.h"
#include "ui/shell/widgets/tone.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvala {

// What a column holds: it decides the export type, the default width and
// how the cell is drawn.
enum class ColumnKind {
    Text,       // free text (names, descriptions)
    Code,       // a code or document number: fits its content
    Number,     // a plain number
    Count,      // an integer count
    Money,      // BRL
    Percentage, // 12,5 %
    Date,       // dd/mm/yyyy
    DateTime,   // dd/mm/yyyy hh:mm
    Document,   // CPF / CNPJ
    Badge,      // a status drawn as a coloured pill
    Check,      // the multi-select tick box
    Actions,    // the row's action icons
    ShareBar,   // a share of a whole: a bar as long as the sort value (0–100) in the cell's tone, the text beside it
};

struct JsonColumn
{
    using Text = std::function<QString(const QJsonObject &)>;
    using Key = std::function<QJsonValue(const QJsonObject &)>;
    using ToneOf = std::function<Tone(const QJsonObject &)>;
    using Typed = std::function<QVariant(const QJsonObject &)>;

    JsonColumn(QString header, QString field, Text format = {}, bool sortable = false, Key sortKey = {},
               ToneOf tone = {}, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
        : header(std::move(header)), field(std::move(field)), format(std::move(format)), sortable(sortable),
          sortKey(std::move(sortKey)), tone(std::move(tone)), alignment(alignment)
    {
    }

    QString header;
    // The field shown and sorted by, unless `format`/`sortKey` say otherwise.
    QString field;
    // Display text of a row; default: the field's value as plain text.
    Text format;
    bool sortable = false;
    // Value compared when sorting; default: the field's value.
    Key sortKey;
    // Tone of the text (or of the badge); none: the normal text colour.
    ToneOf tone;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    ColumnKind kind = ColumnKind::Text;
    // Cells of the rows where this holds are drawn in bold (none: never).
    std::function<bool(const QJsonObject &)> bold;
    // Cells of the rows where this holds are drawn in italics (none: never).
    std::function<bool(const QJsonObject &)> italic{};
    // The column shows whether the row's detail is open: "▾" on the
    // expanded row, "▸" on the others.
    bool chevron = false;
    // An icon (assets/icons name) drawn before the text, in the muted text
    // colour (empty: none).
    QString icon{};
    // Identifying columns (names, descriptions) share the free width; all
    // others fit their content. The operator can resize either.
    bool stretch = false;
    // The typed value written by an export (double, QDate, QDateTime or
    // text); default: the shown text.
    Typed typed;
    // A second, smaller and muted line under the text (empty: none); the
    // list makes its rows tall enough for two lines.
    Text subtitle;
};

class JsonTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        RowObjectRole = Qt::UserRole + 1, // the row's QJsonObject
        SortValueRole,                    // the value the column sorts by
        DetailRowRole,                    // true on the expanded row's detail row
        ToneRole,                         // the cell's Tone (as int), when it has one
        KindRole,                         // the column's ColumnKind (as int)
        SubtitleRole,                     // the cell's second line, when it has one
    };
    static constexpr int kNoRow = -1;
    // Lists of this many rows or more sort on a worker thread.
    static constexpr int kBackgroundSortRows = 2000;

    explicit JsonTableModel(QList<JsonColumn> columns = {}, QObject *parent = nullptr);

    void setColumns(QList<JsonColumn> columns);
    const QList<JsonColumn> &columns() const { return m_columns; }

    // Replaces the rows (closing any expanded row); the sort stays in force.
    void setRows(const QJsonArray &rows);
    const QJsonArray &rows() const { return m_rows; }
    int rowsHeld() const { return static_cast<int>(m_rows.size()); }
    // The row object shown at view row `viewRow` (empty for placeholder or
    // detail rows).
    QJsonObject rowAt(int viewRow) const;
    // Index into rows() of view row `viewRow`, or kNoRow.
    int sourceRow(int viewRow) const;
    // View row of rows()[source], or kNoRow.
    int viewRow(int source) const;

    // Shows `count` placeholder rows instead of the rows held (0: the rows).
    void setPlaceholderRows(int count);
    int placeholderRows() const { return m_placeholders; }

    // Sorting by a column: the first click ascending, the next flips.
    // sortColumn() and sortOrder() are the sort asked for last, which the
    // rows have taken unless isSorting().
    void toggleSort(int column);
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // True while a sort runs on a worker thread; sorted() follows it.
    bool isSorting() const { return m_pendingSort != 0; }
    // From how many rows on sorts leave the UI thread (tests lower it).
    void setBackgroundSortRows(int rows) { m_backgroundSortRows = rows; }
    // "↑", "↓" or "↕" for a sortable column, else empty.
    QString sortMark(int column) const;

    // Expands rows()[source] (kNoRow closes); the detail row follows it.
    void setExpanded(int source);
    int expanded() const { return m_expanded; }
    int detailViewRow() const;

    // Rows drawn at half opacity (inactive records).
    void setDimmed(std::function<bool(const QJsonObject &)> dimmed);
    // A tint of the whole row (Tone::Neutral: none).
    void setRowTone(std::function<Tone(const QJsonObject &)> tone);

    // Multi-select: the field that identifies a row; the Check column ticks
    // rows by it. The ids are kept in the order they were ticked, across
    // pages, until clearSelection().
    void setIdField(const QString &field);
    QString idField() const { return m_idField; }
    QString idOf(const QJsonObject &row) const;
    const QStringList &selectedIds() const { return m_selected; }
    bool isSelected(const QJsonObject &row) const;
    void setSelected(const QJsonObject &row, bool selected);
    // Ticks (or unticks) every row held.
    void selectAllHeld(bool selected);
    bool allHeldSelected() const;
    void clearSelection();
    // The source row whose id is `id`, or kNoRow.
    int findId(const QString &id) const;

    // Sum of a numeric field over the rows held.
    double sum(const QString &field) const;
    // Compares two values the way the columns sort (<0, 0, >0).
    int compare(const QJsonValue &a, const QJsonValue &b) const;
    // The shown text of a cell of rows()[source].
    QString displayText(int source, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void selectionChanged();
    // A sort that ran on a worker thread has been applied to the rows.
    void sorted();

private:
    QJsonValue sortValue(const QJsonObject &row, int column) const;
    // Orders the rows by the sort asked for: at once for short lists, else
    // on a worker thread (the rows keep their order until it is done).
    // Inside a reset (`reordering` false) the new order needs no signal.
    void startSort(bool reordering);
    rowsort::Job sortJob() const;
    // Puts the rows in `order` (moving persistent indexes with their rows
    // when `reordering`).
    void applyOrder(QList<int> order, bool reordering);
    void indexPositions();

    QList<JsonColumn> m_columns;
    QJsonArray m_rows;
    QList<int> m_order;    // display order of rows()
    QList<int> m_position; // position in m_order of each of rows()
    // The keys of the rows held in m_keysColumn (-1: none), kept for the
    // next sort by the same column.
    std::shared_ptr<const rowsort::Keys> m_sortKeys;
    int m_keysColumn = -1;
    quint64 m_sortTicket = 0;  // raised by every sort asked for and every change of rows
    quint64 m_pendingSort = 0; // the ticket of the sort running on a worker (0: none)
    int m_backgroundSortRows = kBackgroundSortRows;
    int m_placeholders = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_expanded = kNoRow;
    std::function<bool(const QJsonObject &)> m_dimmed;
    std::function<Tone(const QJsonObject &)> m_rowTone;
    QString m_idField;
    // (hash of the id, source row) of every row, sorted by hash (see
    // findId), made when first needed.
    mutable std::vector<std::pair<size_t, int>> m_idIndex;
    mutable bool m_idIndexed = false;
    QStringList m_selected;
    QCollator m_collator;
};

} // namespace orvala
