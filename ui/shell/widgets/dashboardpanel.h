#pragma once

// A panel of a dashboard: a title with an optional badge at the right, and
// below it one content widget (a chart, a ranked list, a small table, an
// alert list) fed by the panel's own LoadSlot. While the first load runs a
// placeholder block stands in; a refusal shows in the panel's error box
// with "Tentar novamente" and leaves the previous content; after a success
// without data, the empty text ("Sem dados para o período") is shown.

#include "ui/shell/widgets/loadslot.h"

#include <QFrame>

class QLabel;
class QTableView;
class QAbstractItemModel;
class QVBoxLayout;

namespace orvala {

class LoadErrorBox;

class DashboardPanel : public QFrame
{
    Q_OBJECT
public:
    explicit DashboardPanel(const QString &title, QWidget *parent = nullptr);

    LoadSlot *slot() const { return m_slot; }
    LoadErrorBox *errorBox() const { return m_errorBox; }

    void setTitle(const QString &title);
    QString title() const;
    void setBadge(const QString &badge);
    QString badge() const;
    // A widget at the right of the title (a pager, a filter).
    void setHeaderWidget(QWidget *widget);

    // The content; the panel takes it over.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // A compact read-only table over `model` as the content.
    QTableView *setTable(QAbstractItemModel *model);

    // Whether the last answer had nothing to show.
    void setEmpty(bool empty);
    bool isEmpty() const { return m_empty; }
    void setEmptyText(const QString &text);
    bool emptyTextShown() const;
    bool placeholderShown() const;
    void setPlaceholderHeight(int height);

private:
    void update();

    LoadSlot *m_slot = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_headerWidget = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QLayout *m_header = nullptr;
    LoadErrorBox *m_errorBox = nullptr;
    QFrame *m_placeholder = nullptr;
    QLabel *m_emptyText = nullptr;
    QString m_emptyString = QStringLiteral("Sem dados para o período");
    QWidget *m_content = nullptr;
    bool m_empty = false;
};

} // namespace orvala
