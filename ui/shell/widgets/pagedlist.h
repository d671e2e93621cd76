#pragma once

// A list screen built from its ListSpec: filter tabs, search, combo, chips,
// a clearable date range, extra buttons and the action button (in that
// order); the red error box; the table with placeholder rows while loading,
// the empty text after an empty answer, "{first}–{last} de {total}", footer
// totals, the page bar "Página {p} de {n}"; the detail panel under a row;
// row actions, the tick column and the selection bar; and "Exportar".
//
// Every load is numbered and only the newest answer is applied. A failed
// load shows the error box and leaves the previous rows; the empty text
// appears only after a successful answer without rows. The detail under a
// row stays open across a reload while its row is still there.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/listspec.h"
#include "ui/shell/widgets/loadsequence.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QTimer;
class QHBoxLayout;
class QVBoxLayout;

namespace orvala {

class DateField;
class DetailPanel;
class ListDelegate;

class PagedList : public QWidget
{
    Q_OBJECT
public:
    PagedList(CommandCatalogue &catalogue, ListSpec spec, QWidget *parent = nullptr);
    ~PagedList() override;

    // A search that reloads per keystroke waits this long after the last one.
    static constexpr int kSearchDelayMs = 300;
    // Tests shorten it (0: at once).
    static void setSearchDelayForTesting(int ms);
    static int searchDelay();

    const ListSpec &spec() const { return m_spec; }

    // Loads page `page` (0-based); reload() loads page 0.
    void loadPage(int page);
    void reload() { loadPage(0); }

    QString currentTab() const;
    void setCurrentTab(const QString &value);
    // The text of the filter tab `value` ("Todos (12)"), for lists that
    // count their rows by filter.
    void setTabLabel(const QString &value, const QString &label);
    QString tabLabel(const QString &value) const;
    QString searchText() const;
    QString startIso() const;
    QString endIso() const;
    bool datesShown() const;
    int page() const { return m_page; }
    int total() const { return m_total; }
    int pageCount() const;
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    // Shows `text` in the error line (an action on the rows that failed);
    // the rows stay. The next load clears it.
    void showError(const QString &text);
    // The text under an empty answer, for lists whose wording follows a
    // filter of their own ("Nenhum grupo encontrado para …").
    void setEmptyText(const QString &text);
    // data of the last successful answer.
    const QJsonObject &lastData() const { return m_data; }

    JsonTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    DetailPanel *detail() const;
    // Opens (or, when open, closes) the detail of rows()[source].
    void toggleDetail(int source);
    void closeDetail();

    // Enter / double-click on rows()[source]: its opening action, else its detail.
    void openRow(int source);
    // Opens a row listed before (the last records opened): its opening
    // action, else its detail once a page lists it.
    void reopen(const QJsonObject &row);
    // Delete on rows()[source]: its delete action, after the confirmation.
    void deleteRow(int source);
    // Runs the row action `id` on rows()[source] (as a click on its icon);
    // false when it is hidden there or busy.
    bool runAction(const QString &id, int source);
    // Repaints the row actions (their busy state changed).
    void refreshRowActions();

    QStringList selectedIds() const { return m_model->selectedIds(); }

    // A list without a fetch of its own shows what the view feeds it: the
    // loading state, then the rows or a failure (which keeps the rows).
    void feedLoading();
    void feed(const QJsonArray &rows);
    void feedFailure(const QString &error);

    // The request of page `page` as it would be sent now.
    QJsonObject requestParams(int page) const;

    // Every row matching the current filters, fetched page by page for an
    // export; `done` gets the rows or the error text. Replaces a fetch still
    // running.
    void fetchAll(std::function<void(int fetched, int total)> progress,
                  std::function<void(const QJsonArray &rows, const QString &error)> done);
    void cancelFetchAll();

Q_SIGNALS:
    void tabChanged(const QString &value);
    void pageLoaded();
    void selectionChanged();
    // A list fed by its view wants fresh rows (its refresh button, a filter).
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildToolbar(QVBoxLayout *layout);
    void buildTable(QVBoxLayout *layout);
    void buildFooter(QVBoxLayout *layout);
    void apply(int page, const Result<QJsonValue> &result);
    void showClientPage(int page);
    void setLoading(bool loading);
    void refresh();
    void placeDetail();
    void tabActivated(int index);
    void filterChanged();
    void fitColumns();
    void selectionUpdated();
    void fetchAllPage(quint64 ticket, int page, QJsonArray rows);
    void runBulk(const BulkAction &action, const QStringList &ids);
    bool serverPaged() const;
    // Tells the frame that the operator opened `row`.
    void noteOpened(const QJsonObject &row);

    CommandCatalogue &m_catalogue;
    ListSpec m_spec;

    JsonTableModel *m_model = nullptr;
    ListDelegate *m_delegate = nullptr;
    QTabBar *m_tabs = nullptr;
    QLineEdit *m_search = nullptr;
    QList<QComboBox *> m_combos;
    QList<QPushButton *> m_chips;
    QWidget *m_dates = nullptr;
    DateField *m_start = nullptr;
    DateField *m_end = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_export = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_summary = nullptr;
    QList<QLabel *> m_headerTotals;
    QHBoxLayout *m_headingRow = nullptr;
    QWidget *m_selectionBar = nullptr;
    QCheckBox *m_selectPage = nullptr;
    QLabel *m_selectionCount = nullptr;
    QList<QPushButton *> m_bulkButtons;
    QPushButton *m_clearSelection = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_footerRow = nullptr;
    QLabel *m_footerText = nullptr;
    QLabel *m_footerValue = nullptr;
    QWidget *m_pageBar = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QPointer<DetailPanel> m_detail;
    QString m_detailId; // the row whose detail is open, kept across reloads
    QString m_reopenId; // the row whose detail opens once a page lists it

    LoadSequence m_loads;
    LoadSequence m_fetchAll;
    std::function<void(int, int)> m_fetchAllProgress;
    std::function<void(const QJsonArray &, const QString &)> m_fetchAllDone;
    bool m_loading = false;
    bool m_loadedOnce = false;
    bool m_lastEmpty = false;
    bool m_sized = false;
    bool m_stale = false; // a filter changed while the list was out of sight
    QTimer *m_searchTimer = nullptr;
    QString m_error;
    QJsonObject m_data;
    QJsonArray m_allRows; // unpaged and client-paged lists
    int m_page = 0;
    int m_total = 0;
};

} // namespace orvala
