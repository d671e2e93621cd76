#pragma once

// A table under a list's row: a status line ("Carregando…", the error in
// red, the text for no rows), then the rows in a table as tall as they are,
// with room under it for what a view adds (a total, a button). The rows come
// from one list field of one answer.

#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/jsontablemodel.h"

#include <QJsonArray>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace orvala {

struct RowTableTexts
{
    QString loading;
    QString empty;
    QString failure; // when the answer brings no message of its own
};

class RowTablePanel : public DetailPanel
{
    Q_OBJECT
public:
    // Children are named `{prefix}Status` and `{prefix}Table`.
    RowTablePanel(const QString &prefix, QList<JsonColumn> columns, RowTableTexts texts, QWidget *parent = nullptr);

    // Asks for the rows: `field` of `reply`'s data.
    void load(CommandCatalogue::Reply reply, const QString &field);

    JsonTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    // The loading, error or no-rows text (empty while the rows show).
    QString statusText() const;

protected:
    // Where a view adds its widgets under the table.
    QVBoxLayout *panelLayout() const { return m_layout; }
    // The rows are on screen (not called for an error or no rows).
    virtual void rowsShown(const QJsonArray &rows) { Q_UNUSED(rows); }

private:
    void showAnswer(const Result<QJsonValue> &result, const QString &field);

    RowTableTexts m_texts;
    QVBoxLayout *m_layout = nullptr;
    JsonTableModel *m_model = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_table = nullptr;
};

} // namespace orvala
