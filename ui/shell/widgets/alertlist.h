#pragma once

// A short list of alerts on a dashboard panel: each row a dot and text in
// its tone, with its detail (a figure, a date) at the right in muted text.
// Drawn by a delegate over a JsonListModel: no widget per row. Colours come
// from the theme now applied.

#include "ui/shell/widgets/jsonlistmodel.h"

#include <QListView>

namespace orvala {

namespace theme {
class ThemeManager;
}

class AlertList : public QListView
{
    Q_OBJECT
public:
    AlertList(theme::ThemeManager &themes, JsonListModel::Text text, QWidget *parent = nullptr);

    JsonListModel *model() const { return m_model; }
    void setRows(const QJsonArray &rows) { m_model->setRows(rows); }

    QSize sizeHint() const override;

private:
    JsonListModel *m_model = nullptr;
};

} // namespace orvala
