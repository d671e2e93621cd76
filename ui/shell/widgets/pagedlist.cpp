#include "ui/shell/widgets/pagedlist.h"

#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala {

PagedList::PagedList(PagedListOptions options, QList<JsonColumn> columns, Fetch fetch, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_fetch(std::move(fetch))
{
    setObjectName(QStringLiteral("pagedList"));
    m_model = new JsonTableModel(std::move(columns), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    if (!m_options.tabs.isEmpty()) {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("listTabs"));
        m_tabs->setDrawBase(false);
        m_tabs->setExpanding(false);
        for (const FilterTab &tab : std::as_const(m_options.tabs))
            m_tabs->addTab(tab.label);
        m_tabs->setCurrentIndex(qBound(0, m_options.initialTab, static_cast<int>(m_options.tabs.size()) - 1));
        connect(m_tabs, &QTabBar::currentChanged, this, &PagedList::tabActivated);
        layout->addWidget(m_tabs);
    }

    auto *toolbar = new QHBoxLayout;
    if (m_options.search != PagedListOptions::Search::None) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("listSearch"));
        m_search->setClearButtonEnabled(true);
        m_search->setPlaceholderText(m_options.searchPlaceholder);
        m_search->addAction(
            icons::icon(QStringLiteral("search"), QApplication::palette().color(QPalette::PlaceholderText)),
            QLineEdit::LeadingPosition);
        connect(m_search, &QLineEdit::returnPressed, this, &PagedList::reload);
        connect(m_search, &QLineEdit::textChanged, this, [this] {
            if (m_options.reloadOnKeystroke)
                reload();
        });
        toolbar->addWidget(m_search, 1);
    }
    if (m_options.dateRange) {
        m_dates = new QWidget(this);
        auto *dates = new QHBoxLayout(m_dates);
        dates->setContentsMargins(0, 0, 0, 0);
        m_start = new DateField(m_dates);
        m_start->setObjectName(QStringLiteral("listStartDate"));
        m_end = new DateField(m_dates);
        m_end->setObjectName(QStringLiteral("listEndDate"));
        if (m_options.datesStartToday) {
            m_start->setIso(fmt::todayIso());
            m_end->setIso(fmt::todayIso());
        }
        dates->addWidget(m_start);
        dates->addWidget(plainLabel(QStringLiteral("até"), m_dates));
        dates->addWidget(m_end);
        connect(m_start, &DateField::isoChanged, this, &PagedList::reload);
        connect(m_end, &DateField::isoChanged, this, &PagedList::reload);
        toolbar->addWidget(m_dates);
    }
    if (!m_search)
        toolbar->addStretch();
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), this);
    m_refresh->setObjectName(QStringLiteral("listRefresh"));
    m_refresh->setIcon(icons::icon(QStringLiteral("refresh"), QApplication::palette().color(QPalette::ButtonText)));
    connect(m_refresh, &QPushButton::clicked, this, &PagedList::reload);
    toolbar->addWidget(m_refresh);
    layout->addLayout(toolbar);

    m_errorLabel = plainLabel({}, this, QStringLiteral("listError"));
    m_errorLabel->setProperty("role", QStringLiteral("error"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto *headingRow = new QHBoxLayout;
    m_heading = plainLabel(m_options.title, this, QStringLiteral("listHeading"));
    m_heading->setProperty("textSize", QStringLiteral("subtitle"));
    m_summary = plainLabel({}, this, QStringLiteral("listSummary"));
    m_summary->setProperty("tone", QStringLiteral("muted"));
    headingRow->addWidget(m_heading);
    headingRow->addWidget(m_summary);
    headingRow->addStretch();
    layout->addLayout(headingRow);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("listTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, m_model, &JsonTableModel::toggleSort);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const int source = m_model->sourceRow(index.row());
        if (source != JsonTableModel::kNoRow)
            toggleDetail(source);
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &PagedList::placeDetail);
    layout->addWidget(m_table, 1);

    m_empty = plainLabel(m_options.emptyText, this, QStringLiteral("listEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("muted"));
    m_empty->hide();
    layout->addWidget(m_empty);

    m_footerRow = new QWidget(this);
    auto *footer = new QHBoxLayout(m_footerRow);
    footer->setContentsMargins(8, 0, 8, 0);
    m_footerText = plainLabel({}, m_footerRow, QStringLiteral("listFooter"));
    m_footerText->setProperty("tone", QStringLiteral("secondary"));
    m_footerValue = plainLabel({}, m_footerRow, QStringLiteral("listFooterValue"));
    m_footerValue->setStyleSheet(QStringLiteral("font-weight: 600;"));
    footer->addWidget(m_footerText);
    footer->addStretch();
    footer->addWidget(m_footerValue);
    m_footerRow->hide();
    layout->addWidget(m_footerRow);

    m_pageBar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_pageBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_pageLabel = plainLabel({}, m_pageBar, QStringLiteral("listPage"));
    m_prev = new QPushButton(QStringLiteral("Anterior"), m_pageBar);
    m_prev->setObjectName(QStringLiteral("listPrev"));
    m_next = new QPushButton(QStringLiteral("Próxima"), m_pageBar);
    m_next->setObjectName(QStringLiteral("listNext"));
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    bar->addWidget(m_prev);
    bar->addWidget(m_next);
    connect(m_prev, &QPushButton::clicked, this, [this] { loadPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { loadPage(m_page + 1); });
    m_pageBar->hide();
    layout->addWidget(m_pageBar);

    tabActivated(m_tabs ? m_tabs->currentIndex() : 0);
    refresh();
}

void PagedList::setFilterFields(std::function<void(QJsonObject &)> fields)
{
    m_filterFields = std::move(fields);
}

void PagedList::setFooter(std::function<std::pair<QString, QString>(const JsonTableModel &, int)> footer)
{
    m_footer = std::move(footer);
    refresh();
}

void PagedList::setDetail(std::function<DetailPanel *(const QJsonObject &)> factory)
{
    m_detailFactory = std::move(factory);
}

void PagedList::setSearchPlaceholder(std::function<QString(const QString &)> placeholder)
{
    m_placeholderFor = std::move(placeholder);
    if (m_search && m_placeholderFor)
        m_search->setPlaceholderText(m_placeholderFor(currentTab()));
}

void PagedList::setDatesShown(std::function<bool(const QString &)> shown)
{
    m_datesShownFor = std::move(shown);
    if (m_dates)
        m_dates->setVisible(datesShown());
}

QString PagedList::currentTab() const
{
    if (!m_tabs || m_tabs->currentIndex() < 0)
        return {};
    return m_options.tabs.at(m_tabs->currentIndex()).value;
}

void PagedList::setCurrentTab(const QString &value)
{
    for (int i = 0; i < m_options.tabs.size(); ++i) {
        if (m_options.tabs.at(i).value == value && m_tabs)
            m_tabs->setCurrentIndex(i);
    }
}

QString PagedList::searchText() const
{
    return m_search ? m_search->text() : QString();
}
QString PagedList::startIso() const
{
    return m_start ? m_start->iso() : QString();
}
QString PagedList::endIso() const
{
    return m_end ? m_end->iso() : QString();
}

bool PagedList::datesShown() const
{
    if (!m_dates)
        return false;
    return m_datesShownFor ? m_datesShownFor(currentTab()) : true;
}

int PagedList::pageCount() const
{
    const int size = std::max(1, m_options.pageSize);
    return (m_total + size - 1) / size;
}

void PagedList::tabActivated(int)
{
    if (m_search && m_placeholderFor)
        m_search->setPlaceholderText(m_placeholderFor(currentTab()));
    if (m_dates)
        m_dates->setVisible(datesShown());
    closeDetail();
    Q_EMIT tabChanged(currentTab());
    // The first activation happens while the view is still being built; the
    // view loads when it is ready.
    if (m_fetch && m_tabs && sender() == m_tabs)
        reload();
}

QJsonObject PagedList::requestParams(int page) const
{
    QJsonObject params;
    const int size = m_options.pageSize;
    switch (m_options.paging) {
    case PagedListOptions::Paging::LimitOffset:
        params.insert(QStringLiteral("limite"), size);
        params.insert(QStringLiteral("offset"), page * size);
        break;
    case PagedListOptions::Paging::PageLimit:
        params.insert(QStringLiteral("pagina"), page + 1);
        params.insert(QStringLiteral("limite"), size);
        break;
    case PagedListOptions::Paging::Limit:
        params.insert(QStringLiteral("limit"), size);
        break;
    }
    if (m_search) {
        QString busca = m_search->text();
        if (m_options.search == PagedListOptions::Search::Trimmed)
            busca = busca.trimmed();
        if (!busca.isEmpty())
            params.insert(QStringLiteral("busca"), busca);
    }
    if (m_filterFields)
        m_filterFields(params);
    return params;
}

void PagedList::loadPage(int page)
{
    if (!m_fetch || page < 0)
        return;
    const quint64 ticket = m_loads.next();
    m_error.clear();
    setLoading(true);
    whenReady(this, m_fetch(requestParams(page)), [this, ticket, page](const Result<QJsonValue> &result) {
        if (m_loads.isCurrent(ticket))
            apply(page, result);
    });
}

void PagedList::apply(int page, const Result<QJsonValue> &result)
{
    const ServerAnswer answer = ServerAnswer::from(result, m_options.errorFallback);
    if (answer.ok()) {
        closeDetail();
        m_model->setRows(answer.list(m_options.rowsField));
        m_total = static_cast<int>(fmt::number(answer.data().value(m_options.totalField)));
        m_page = page;
        m_loadedOnce = true;
        m_lastEmpty = m_model->rowsHeld() == 0;
    } else {
        m_error = answer.errorText();
    }
    setLoading(false);
    Q_EMIT pageLoaded();
}

void PagedList::setLoading(bool loading)
{
    m_loading = loading;
    if (loading)
        closeDetail();
    m_model->setPlaceholderRows(loading ? m_options.placeholderRows : 0);
    refresh();
}

void PagedList::refresh()
{
    m_refresh->setText(m_loading ? QStringLiteral("Carregando…") : QStringLiteral("Atualizar"));
    m_refresh->setEnabled(!m_loading);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());

    const int held = m_model->rowsHeld();
    QString summary;
    if (!m_loading && m_loadedOnce) {
        if (m_total <= 0) {
            summary = m_options.noneText;
        } else {
            const int first = m_page * m_options.pageSize + 1;
            const int last = std::min((m_page + 1) * m_options.pageSize, m_total);
            summary = QStringLiteral("%1–%2 de %3").arg(fmt::count(first), fmt::count(last), fmt::count(m_total));
        }
    }
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());

    m_empty->setVisible(!m_loading && m_loadedOnce && m_lastEmpty && held == 0);
    m_table->setVisible(m_loading || held > 0 || !m_empty->isVisible());

    std::pair<QString, QString> footer;
    if (m_footer && !m_loading && held > 0)
        footer = m_footer(*m_model, m_total);
    m_footerText->setText(footer.first);
    m_footerValue->setText(footer.second);
    m_footerRow->setVisible(!footer.first.isEmpty());

    const int pages = pageCount();
    m_pageBar->setVisible(m_loadedOnce && pages > 1);
    m_pageLabel->setText(QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(pages));
    m_prev->setEnabled(!m_loading && m_page > 0);
    m_next->setEnabled(!m_loading && m_page + 1 < pages);
}

void PagedList::toggleDetail(int source)
{
    if (!m_detailFactory || m_loading)
        return;
    const bool same = m_model->expanded() == source;
    closeDetail();
    if (same)
        return;
    DetailPanel *panel = m_detailFactory(m_model->rows().at(source).toObject());
    if (!panel)
        return;
    m_model->setExpanded(source);
    m_detail = panel;
    connect(panel, &DetailPanel::resized, this, &PagedList::placeDetail);
    m_table->setIndexWidget(m_model->index(m_model->detailViewRow(), 0), panel);
    placeDetail();
}

void PagedList::closeDetail()
{
    if (m_detail)
        m_detail->closePanel();
    m_detail.clear();
    m_table->clearSpans();
    m_model->setExpanded(JsonTableModel::kNoRow); // the view disposes of the panel
}

void PagedList::placeDetail()
{
    m_table->clearSpans();
    const int row = m_model->detailViewRow();
    if (row == JsonTableModel::kNoRow || !m_detail)
        return;
    if (m_model->columnCount() > 1)
        m_table->setSpan(row, 0, 1, m_model->columnCount());
    m_detail->adjustSize();
    m_table->setRowHeight(row, std::max(m_detail->sizeHint().height(), 40));
}

} // namespace orvala
