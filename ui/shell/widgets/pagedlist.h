#pragma once

// A server list shown page by page: filter tabs, a search field (clear
// button, Enter), an optional date range, the refresh button, the red error
// box, the table with its placeholder rows and empty text, the heading with
// "{first}–{last} de {total}", footer totals, the page bar and a detail
// panel under a clicked row.
//
// The list builds the paging part of each request in the form the view
// chooses, numbers every load and applies only the newest answer. A failed
// load shows the error box and leaves the previous rows; the empty text
// appears only after a successful answer without rows.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/loadsequence.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace orvala {

class DateField;
class DetailPanel;

struct FilterTab
{
    QString value;
    QString label;
};

struct PagedListOptions
{
    enum class Paging {
        LimitOffset, // "limite" and "offset" = page × limite
        PageLimit,   // 1-based "pagina" and "limite"
        Limit,       // "limit" alone (a single page)
    };
    enum class Search {
        None,    // no search field
        AsTyped, // "busca" exactly as typed, left out when empty
        Trimmed, // "busca" trimmed, left out when blank
    };

    QString title;         // heading: "Pedidos de Venda"
    QString noneText;      // heading when the total is 0: "Nenhum pedido"
    QString emptyText;     // table after an empty answer: "Nenhum pedido encontrado"
    QString errorFallback; // refusal without message: "Erro ao carregar pedidos"
    QString rowsField;     // data.{rowsField} holds the rows
    QString totalField = QStringLiteral("total");
    int pageSize = 50;
    Paging paging = Paging::LimitOffset;
    QList<FilterTab> tabs;
    int initialTab = 0;
    Search search = Search::AsTyped;
    bool reloadOnKeystroke = false;
    QString searchPlaceholder;
    bool dateRange = false; // shows a start and an end date field
    bool datesStartToday = false;
    int placeholderRows = 8;
};

class PagedList : public QWidget
{
    Q_OBJECT
public:
    using Fetch = std::function<CommandCatalogue::Reply(const QJsonObject &params)>;

    PagedList(PagedListOptions options, QList<JsonColumn> columns, Fetch fetch, QWidget *parent = nullptr);

    // The view's own request fields (tab fields, dates), added after paging
    // and search.
    void setFilterFields(std::function<void(QJsonObject &params)> fields);
    // Footer under the rows: a text and a figure (empty text hides it).
    void setFooter(std::function<std::pair<QString, QString>(const JsonTableModel &model, int total)> footer);
    // The panel shown under a clicked row (clicking it again closes it).
    void setDetail(std::function<DetailPanel *(const QJsonObject &row)> factory);
    // Search placeholder and date visibility by tab value.
    void setSearchPlaceholder(std::function<QString(const QString &tab)> placeholder);
    void setDatesShown(std::function<bool(const QString &tab)> shown);

    // Loads page `page` (0-based); reload() loads page 0.
    void loadPage(int page);
    void reload() { loadPage(0); }

    QString currentTab() const;
    void setCurrentTab(const QString &value);
    QString searchText() const;
    QString startIso() const;
    QString endIso() const;
    bool datesShown() const;
    int page() const { return m_page; }
    int total() const { return m_total; }
    int pageCount() const;
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }

    JsonTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    DetailPanel *detail() const { return m_detail; }
    // Opens (or, when open, closes) the detail of rows()[source].
    void toggleDetail(int source);
    void closeDetail();

    // The request of page `page` as it would be sent now.
    QJsonObject requestParams(int page) const;

Q_SIGNALS:
    void tabChanged(const QString &value);
    void pageLoaded();

private:
    void apply(int page, const Result<QJsonValue> &result);
    void setLoading(bool loading);
    void refresh();
    void placeDetail();
    void tabActivated(int index);

    PagedListOptions m_options;
    Fetch m_fetch;
    std::function<void(QJsonObject &)> m_filterFields;
    std::function<std::pair<QString, QString>(const JsonTableModel &, int)> m_footer;
    std::function<DetailPanel *(const QJsonObject &)> m_detailFactory;
    std::function<QString(const QString &)> m_placeholderFor;
    std::function<bool(const QString &)> m_datesShownFor;

    JsonTableModel *m_model = nullptr;
    QTabBar *m_tabs = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_dates = nullptr;
    DateField *m_start = nullptr;
    DateField *m_end = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_summary = nullptr;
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

    LoadSequence m_loads;
    bool m_loading = false;
    bool m_loadedOnce = false;
    bool m_lastEmpty = false;
    QString m_error;
    int m_page = 0;
    int m_total = 0;
};

} // namespace orvala
