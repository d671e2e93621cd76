/*
 * Shows a server list as a table with filters, a footer and a pager, and keeps rows, totals and an
 * expandable detail row consistent across loads. A load builds its parameters in requestParams()
 * from the paging mode, search, tab, combos, chips and dates, sends them through the spec's fetch
 * (or asks the owning view to feed rows), and hands the answer to apply(), which stores rows and
 * totals; refresh() then redraws the labels from that held state. Answers are matched to tickets,
 * so only the newest load is applied. Server-paged modes ask for one page per request; the others
 * hold all rows and slice pages locally. fetchAll() walks the same request through all pages for
 * an export under a ticket of its own.
 */
#include "ui/shell/widgets/pagedlist.h"

#include "ui/services/whenready.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/listexporter.h"
#include "ui/shell/widgets/recordsink.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Rows measured when fitting columns to their content.
constexpr int kMeasuredRows = 200;
// Widest a fitted column starts (the operator can widen it).
constexpr int kWidestFit = 420;
// Page size of the fetch behind an export.
constexpr int kExportPageSize = 500;

// Shared by all lists; only setSearchDelayForTesting() changes it.
int searchDelayMs = PagedList::kSearchDelayMs;

QJsonArray slice(const QJsonArray &rows, int first, int count)
{
    // Returns up to count rows from first, clamped to the array's end: 45 rows, first 40, count 20
    // give rows 40–44; a first past the end gives an empty array.
    QJsonArray part;
    for (int i = first; i < std::min(first + count, static_cast<int>(rows.size())); ++i)
        part.append(rows.at(i));
    return part;
}

} // namespace

PagedList::PagedList(CommandCatalogue &catalogue, ListSpec spec, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("pagedList"));
    // A selectable list needs a check column first; an empty one is added unless the spec already
    // starts with one.
    if (m_spec.selectable && (m_spec.columns.isEmpty() || m_spec.columns.first().kind != ColumnKind::Check))
        m_spec.columns.prepend(JsonColumn{QString(), QString()});
    if (m_spec.selectable) {
        // Also applied when the spec's own first column is used, so the first column ends up a
        // centred check column.
        m_spec.columns.first().kind = ColumnKind::Check;
        m_spec.columns.first().alignment = Qt::AlignCenter;
    }
    // Made after the check column is settled, since the model takes the column list as it stands
    // now.
    m_model = new JsonTableModel(m_spec.columns, this);
    m_model->setIdField(m_spec.idField);
    if (m_spec.dimmed)
        m_model->setDimmed(m_spec.dimmed);
    if (m_spec.rowTone)
        m_model->setRowTone(m_spec.rowTone);
    connect(m_model, &JsonTableModel::selectionChanged, this, &PagedList::selectionUpdated);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    buildToolbar(layout);
    buildTable(layout);
    buildFooter(layout);

    // Called directly, sender() is not the tab bar, so this sets the placeholder and date
    // visibility without loading; refresh() then draws the not-yet-loaded state.
    tabActivated(m_tabs ? m_tabs->currentIndex() : 0);
    selectionUpdated();
    refresh();
}

PagedList::~PagedList() = default;

void PagedList::setSearchDelayForTesting(int ms)
{
    // A negative value restores kSearchDelayMs.
    searchDelayMs = ms < 0 ? kSearchDelayMs : ms;
}

int PagedList::searchDelay()
{
    return searchDelayMs;
}

QString PagedList::currentTab() const
{
    if (!m_tabs || m_tabs->currentIndex() < 0)
        return {};
    // The tab bar's index is used as an index into m_spec.tabs, so the bar must hold the spec's
    // tabs in the same order.
    return m_spec.tabs.at(m_tabs->currentIndex()).value;
}

void PagedList::setCurrentTab(const QString &value)
{
    for (int i = 0; i < m_spec.tabs.size(); ++i) {
        if (m_spec.tabs.at(i).value == value && m_tabs)
            m_tabs->setCurrentIndex(i);
    }
}

void PagedList::setTabLabel(const QString &value, const QString &label)
{
    for (int i = 0; i < m_spec.tabs.size(); ++i) {
        if (m_spec.tabs.at(i).value == value && m_tabs)
            m_tabs->setTabText(i, label);
    }
}

QString PagedList::tabLabel(const QString &value) const
{
    for (int i = 0; i < m_spec.tabs.size(); ++i) {
        if (m_spec.tabs.at(i).value == value && m_tabs)
            return m_tabs->tabText(i);
    }
    return {};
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
    // Without a per-tab rule the dates show whenever the date row exists.
    return m_spec.datesShownFor ? m_spec.datesShownFor(currentTab()) : true;
}

int PagedList::pageCount() const
{
    // Modes that hold a single answer report one page whatever the total.
    if (m_spec.paging == ListSpec::Paging::Unpaged || m_spec.paging == ListSpec::Paging::Limit)
        return 1;
    const int size = std::max(1, m_spec.pageSize);
    // Rounds up: total 45 with page size 20 gives 3 pages; total 0 gives 0, which refresh() shows
    // as 1.
    return (m_total + size - 1) / size;
}

bool PagedList::serverPaged() const
{
    return m_spec.paging == ListSpec::Paging::LimitOffset || m_spec.paging == ListSpec::Paging::PageLimit;
}

void PagedList::tabActivated(int)
{
    if (m_search && m_spec.searchPlaceholderFor)
        m_search->setPlaceholderText(m_spec.searchPlaceholderFor(currentTab()));
    if (m_dates)
        m_dates->setVisible(datesShown());
    // Any open detail belongs to the previous tab's rows.
    closeDetail();
    Q_EMIT tabChanged(currentTab());
    // The first activation happens while the view is still being built; the
    // view loads when it is ready.
    if (m_tabs && sender() == m_tabs)
        filterChanged();
}

void PagedList::filterChanged()
{
    // A list out of sight loads when it is shown again.
    // (A screen not shown at all yet, as in a test, loads at once.)
    if (isVisible() || !window()->isVisible())
        reload();
    else
        m_stale = true;
}

void PagedList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

QJsonObject PagedList::requestParams(int page) const
{
    QJsonObject params;
    const int size = m_spec.pageSize;
    switch (m_spec.paging) {
    case ListSpec::Paging::LimitOffset:
        params.insert(m_spec.limitField, size);
        // Zero-based page: page 2 with size 20 asks for offset 40.
        params.insert(QStringLiteral("offset"), page * size);
        break;
    case ListSpec::Paging::PageLimit:
        // This mode counts pages from 1, so page 0 is sent as pagina 1.
        params.insert(QStringLiteral("pagina"), page + 1);
        params.insert(m_spec.limitField, size);
        break;
    case ListSpec::Paging::Limit:
        // The fixed key "limit" is used here, not limitField.
        params.insert(QStringLiteral("limit"), size);
        break;
    case ListSpec::Paging::Unpaged:
    case ListSpec::Paging::ClientPaged:
        break;
    }
    if (m_search) {
        QString busca = m_search->text();
        // With Trimmed, a search of only spaces sends nothing; otherwise the text goes as typed.
        if (m_spec.search == ListSpec::Search::Trimmed)
            busca = busca.trimmed();
        if (!busca.isEmpty())
            params.insert(m_spec.searchField, busca);
    }
    // Tab, combo and chip fields are inserted in that order, so a later one with the same key
    // replaces an earlier one.
    if (m_tabs && m_tabs->currentIndex() >= 0) {
        const QJsonObject fields = m_spec.tabs.at(m_tabs->currentIndex()).fields;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            params.insert(it.key(), it.value());
    }
    for (int i = 0; i < m_combos.size(); ++i) {
        const QString value = m_combos.at(i)->currentData().toString();
        // A combo entry whose data is empty stands for no filter and sends nothing.
        if (!value.isEmpty())
            params.insert(m_spec.combos.at(i).field, value);
    }
    for (int i = 0; i < m_chips.size(); ++i) {
        if (!m_chips.at(i)->isChecked())
            continue;
        const QJsonObject fields = m_spec.chips.at(i).fields;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            params.insert(it.key(), it.value());
    }
    // Hidden dates send nothing even when filled in.
    if (datesShown()) {
        if (!startIso().isEmpty())
            params.insert(m_spec.startField, startIso());
        if (!endIso().isEmpty())
            params.insert(m_spec.endField, endIso());
    }
    // Runs last, so it can read or overwrite any field set above.
    if (m_spec.requestFields)
        m_spec.requestFields(params, *this);
    return params;
}

void PagedList::showError(const QString &text)
{
    m_error = text;
    refresh();
}

void PagedList::setEmptyText(const QString &text)
{
    m_spec.emptyText = text;
    m_empty->setText(text);
}

void PagedList::feedLoading()
{
    // Drops the answer of a fetch still in flight, so the fed rows that follow are the ones kept.
    m_loads.invalidate();
    m_error.clear();
    setLoading(true);
}

void PagedList::feed(const QJsonArray &rows)
{
    m_loads.invalidate();
    QJsonObject data;
    // Wraps the rows as a successful answer with their count as the total, so fed and fetched rows
    // take the same path through apply().
    data.insert(m_spec.rowsField, rows);
    data.insert(m_spec.totalField, static_cast<int>(rows.size()));
    const QJsonObject envelope{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("data"), data}};
    m_error.clear();
    apply(0, Result<QJsonValue>::success(envelope));
}

void PagedList::feedFailure(const QString &error)
{
    m_loads.invalidate();
    // The page stays where it was; apply() keeps the held rows and sets only the error.
    apply(m_page, Result<QJsonValue>::failure(error));
}

void PagedList::loadPage(int page)
{
    // Any load, by any path, satisfies a pending stale mark.
    m_stale = false;
    if (!m_spec.fetch) {
        // Fed by the view: it is asked for fresh rows; a client-paged list
        // still pages what it holds.
        if (m_loadedOnce && page > 0 && m_spec.paging == ListSpec::Paging::ClientPaged)
            showClientPage(page);
        else
            Q_EMIT refreshRequested();
        return;
    }
    if (page < 0)
        return;
    // A client-paged list goes to the server only for page 0; later pages come from the rows held
    // since the first load.
    if (m_spec.paging == ListSpec::Paging::ClientPaged && page > 0 && m_loadedOnce) {
        showClientPage(page);
        return;
    }
    // Each request takes a new ticket; an answer whose ticket is no longer current (after a newer
    // load, a feed or a feedFailure) is dropped unapplied.
    const quint64 ticket = m_loads.next();
    m_error.clear();
    setLoading(true);
    whenReady(this, m_spec.fetch(m_catalogue, requestParams(page)),
              [this, ticket, page](const Result<QJsonValue> &result) {
                  if (m_loads.isCurrent(ticket))
                      apply(page, result);
              });
}

void PagedList::apply(int page, const Result<QJsonValue> &result)
{
    const ServerAnswer answer = ServerAnswer::from(result, m_spec.errorFallback);
    if (answer.ok()) {
        QJsonArray rows = answer.list(m_spec.rowsField);
        // The client filter uses the untrimmed text and runs only when all rows are held; with
        // server paging the server does the search.
        if (m_spec.clientFilter && !serverPaged() && m_search && !m_search->text().isEmpty()) {
            QJsonArray kept;
            for (const QJsonValue &row : std::as_const(rows)) {
                if (m_spec.clientFilter(row.toObject(), m_search->text()))
                    kept.append(row);
            }
            rows = kept;
        }
        // The whole data object is kept for the footer and header-total hooks.
        m_data = answer.data();
        m_loadedOnce = true;
        if (serverPaged()) {
            m_model->setRows(rows);
            // Server paging takes the total from the answer, so the pager can count pages the
            // client never received.
            m_total = static_cast<int>(fmt::number(m_data.value(m_spec.totalField)));
            m_page = page;
        } else {
            m_allRows = rows;
            const QJsonValue total = m_data.value(m_spec.totalField);
            // In Limit mode a total sent by the server wins over the rows held; otherwise the
            // count of rows received is the total.
            m_total = m_spec.paging == ListSpec::Paging::Limit && !total.isUndefined()
                          ? static_cast<int>(fmt::number(total))
                          : static_cast<int>(rows.size());
            if (m_spec.paging == ListSpec::Paging::ClientPaged) {
                m_total = static_cast<int>(rows.size());
                // Only the first page goes to the model; m_allRows keeps the rest for
                // showClientPage().
                m_model->setRows(slice(rows, 0, m_spec.pageSize));
            } else {
                m_model->setRows(rows);
            }
            m_page = 0;
        }
        // Kept apart from the model's count: a later failure leaves it as the last successful
        // answer set it.
        m_lastEmpty = m_model->rowsHeld() == 0;
        // A page emptied by an action (the last rows moved away) gives way to
        // the last page that still has rows.
        if (serverPaged() && m_lastEmpty && page > 0 && m_total > 0) {
            setLoading(false);
            // With total 40 and page size 20, on the third page (index 2): pageCount() is 2, so
            // page 1 is loaded. This returns before pageLoaded, which that new load emits.
            loadPage(std::min(page - 1, pageCount() - 1));
            return;
        }
    } else {
        // A failure keeps the rows and page already shown beside the error.
        m_error = answer.errorText();
    }
    setLoading(false);
    // Columns are fitted once, on the first answer that brings rows; later loads keep the widths,
    // including any the operator set.
    if (answer.ok() && !m_sized && m_model->rowsHeld() > 0)
        fitColumns();
    // The detail stays open while its row is still listed.
    if (!m_detailId.isEmpty()) {
        // Copied first because toggleDetail() calls closeDetail(), which clears m_detailId.
        const QString id = m_detailId;
        m_detailId.clear();
        const int source = m_model->findId(id);
        if (source != JsonTableModel::kNoRow)
            toggleDetail(source);
    }
    // A reopen() deferred while loading, or for a row not yet listed, is tried only after a
    // successful answer and is dropped either way.
    if (answer.ok() && !m_reopenId.isEmpty()) {
        const int source = m_model->findId(m_reopenId);
        m_reopenId.clear();
        if (source != JsonTableModel::kNoRow && m_model->expanded() != source)
            toggleDetail(source);
    }
    // m_selectPage exists only with the selection bar; this refreshes the count and the page check
    // box for the new rows.
    if (m_selectPage)
        selectionUpdated();
    Q_EMIT pageLoaded();
}

void PagedList::showClientPage(int page)
{
    const int pages = pageCount();
    // Outside 0..pages-1 nothing changes; max(1, pages) lets page 0 of an empty list through.
    if (page < 0 || page >= std::max(1, pages))
        return;
    closeDetail();
    m_model->setRows(slice(m_allRows, page * m_spec.pageSize, m_spec.pageSize));
    m_page = page;
    refresh();
    selectionUpdated();
    Q_EMIT pageLoaded();
}

void PagedList::setLoading(bool loading)
{
    m_loading = loading;
    if (loading) {
        // Remember the open detail so that it reopens on the same row.
        const QString open = m_detail ? m_model->idOf(m_model->rows().at(m_model->expanded()).toObject()) : QString();
        closeDetail();
        // Set after closeDetail(), which clears it; apply() reopens the panel on this id if the
        // row is still listed.
        m_detailId = open;
    }
    m_model->setPlaceholderRows(loading ? m_spec.placeholderRows : 0);
    refresh();
}

void PagedList::refresh()
{
    m_refresh->setText(m_loading ? m_spec.refreshBusyText : m_spec.refreshText);
    m_refresh->setEnabled(!m_loading);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());

    const int held = m_model->rowsHeld();
    QString summary;
    if (!m_loading && m_loadedOnce) {
        if (m_spec.summary) {
            summary = m_spec.summary(m_total);
        } else if (m_total <= 0) {
            summary = m_spec.noneText;
        } else {
            const bool paged = m_spec.paging != ListSpec::Paging::Unpaged && m_spec.paging != ListSpec::Paging::Limit;
            // Unpaged and Limit lists show all rows as one page: total 45 gives "1–45 de 45".
            const int size = paged ? std::max(1, m_spec.pageSize) : std::max(m_total, 1);
            // For a paged list on index 1 with size 20 and total 45 this gives "21–40 de 45".
            const int first = m_page * size + 1;
            const int last = std::min((m_page + 1) * size, m_total);
            summary = QStringLiteral("%1–%2 de %3").arg(fmt::count(first), fmt::count(last), fmt::count(m_total));
        }
    }
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());

    m_empty->setVisible(!m_loading && m_loadedOnce && m_lastEmpty && held == 0);
    // The table hides only when the empty text takes its place, so placeholders and a failed first
    // load keep it shown.
    m_table->setVisible(m_loading || held > 0 || !m_empty->isVisible());

    std::pair<QString, QString> footer;
    // The footer hook runs only with rows held and no load running; otherwise the footer row
    // hides.
    if (m_spec.footer && !m_loading && held > 0)
        footer = m_spec.footer(ListFooterContext{*m_model, m_total, m_data, m_allRows});
    m_footerText->setText(footer.first);
    m_footerValue->setText(footer.second);
    if (m_spec.footerTone && !footer.first.isEmpty()) {
        setStyleProperty(m_footerValue, "tone",
                         toneStyleName(m_spec.footerTone(ListFooterContext{*m_model, m_total, m_data, m_allRows})));
    }
    if (m_spec.headerTotals) {
        const QList<std::pair<QString, Tone>> totals =
            m_loadedOnce ? m_spec.headerTotals(m_data) : QList<std::pair<QString, Tone>>();
        // Labels are made on demand up to the largest count seen and never removed; after 4
        // totals, an answer with 3 hides the fourth label.
        for (int i = 0; i < std::max(totals.size(), m_headerTotals.size()); ++i) {
            if (i >= m_headerTotals.size()) {
                QLabel *label = plainLabel({}, this, QStringLiteral("listHeaderTotal%1").arg(i));
                label->setStyleSheet(QStringLiteral("font-weight: 600;"));
                m_headingRow->addWidget(label);
                m_headerTotals.append(label);
            }
            QLabel *label = m_headerTotals.at(i);
            label->setVisible(i < totals.size());
            if (i >= totals.size())
                continue;
            label->setText(totals.at(i).first);
            setStyleProperty(label, "tone", toneStyleName(totals.at(i).second));
        }
    }
    m_footerRow->setVisible(!footer.first.isEmpty());

    const int pages = pageCount();
    // One-page lists give 0 or 1 pages, so the pager shows only from a second page on.
    m_pageBar->setVisible(m_loadedOnce && pages > 1);
    m_pageLabel->setText(m_spec.pagerText ? m_spec.pagerText(m_page + 1, std::max(pages, 1), m_total)
                         : m_spec.compactPager
                             ? QStringLiteral("%1 / %2").arg(m_page + 1).arg(std::max(pages, 1))
                             : QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(std::max(pages, 1)));
    m_prev->setEnabled(!m_loading && m_page > 0);
    m_next->setEnabled(!m_loading && m_page + 1 < pages);
}

void PagedList::fitColumns()
{
    // Set first, so each list measures once however many answers follow.
    m_sized = true;
    QHeaderView *header = m_table->horizontalHeader();
    // Measured bold: the theme draws headers bold, and its font may not be
    // on the header yet when the first rows arrive.
    QFont headerFont = header->font();
    headerFont.setBold(true);
    const QFontMetrics headerMetrics(headerFont);
    const QFontMetrics cellMetrics = m_table->fontMetrics();
    // At most 200 rows are read, so a large answer costs a bounded amount of measuring.
    const int rows = std::min(m_model->rowsHeld(), kMeasuredRows);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const JsonColumn &column = m_model->columns().at(c);
        if (column.kind == ColumnKind::Check) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, 36);
            continue;
        }
        if (column.kind == ColumnKind::Actions) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(
                c, std::max(m_delegate->actionsWidth(), headerMetrics.horizontalAdvance(column.header) + 24));
            continue;
        }
        if (column.stretch) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        // Header with its sort mark, and the widest of the first rows.
        int width = headerMetrics.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 28;
        for (int r = 0; r < rows; ++r) {
            // Badge cells get 36 pixels beyond their text, other cells 20.
            const int extra = column.kind == ColumnKind::Badge ? 36 : 20;
            width = std::max(width, cellMetrics.horizontalAdvance(m_model->displayText(r, c)) + extra);
        }
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        // Capped at kWidestFit: a column measured at 600 starts at 420 and stays resizable.
        header->resizeSection(c, std::min(width, kWidestFit));
    }
}

DetailPanel *PagedList::detail() const
{
    return m_detail.data();
}

void PagedList::toggleDetail(int source)
{
    // Nothing opens while loading, without a detail factory, or for a row out of range.
    if (!m_spec.detail || m_loading || source < 0 || source >= m_model->rowsHeld())
        return;
    const bool same = m_model->expanded() == source;
    closeDetail();
    // Called on the row already open, this only closes it, which makes the call a toggle.
    if (same)
        return;
    DetailPanel *panel = m_spec.detail(m_model->rows().at(source).toObject());
    // A factory that returns null leaves no detail open, since the previous one is already closed.
    if (!panel)
        return;
    noteOpened(m_model->rows().at(source).toObject());
    m_model->setExpanded(source);
    m_detail = panel;
    connect(panel, &DetailPanel::resized, this, &PagedList::placeDetail);
    // The panel sits in the model's detail row, column 0; placeDetail() spans it across the table
    // again on each resize.
    m_table->setIndexWidget(m_model->index(m_model->detailViewRow(), 0), panel);
    placeDetail();
}

void PagedList::closeDetail()
{
    // Clearing the id here means a close during a load also stops the panel from reopening after
    // it.
    m_detailId.clear();
    if (m_detail)
        m_detail->closePanel();
    m_detail.clear();
    m_table->clearSpans();
    m_model->setExpanded(JsonTableModel::kNoRow); // the view disposes of the panel
}

void PagedList::placeDetail()
{
    // Spans are cleared first because the detail row may have moved since the last call.
    m_table->clearSpans();
    const int row = m_model->detailViewRow();
    if (row == JsonTableModel::kNoRow || !m_detail)
        return;
    if (m_model->columnCount() > 1)
        m_table->setSpan(row, 0, 1, m_model->columnCount());
    m_detail->adjustSize();
    // The row is never shorter than 40, even for an empty panel.
    m_table->setRowHeight(row, std::max(m_detail->sizeHint().height(), 40));
}

namespace {

// Opens `row` through its opening action or the list's own open, after `noted`;
// false when the row opens as the detail under it instead.
bool openOutside(const ListSpec &spec, const QJsonObject &row, const std::function<void()> &noted)
{
    // The first visible opening action wins, so the order of rowActions decides which one runs.
    for (const RowAction &a : spec.rowActions) {
        if (a.opens && a.run && (!a.visible || a.visible(row))) {
            noted();
            a.run(row);
            return true;
        }
    }
    // The list's own open applies only when rows have no detail panel.
    if (!spec.detail && spec.open) {
        noted();
        spec.open(row);
        return true;
    }
    return false;
}

} // namespace

void PagedList::openRow(int source)
{
    if (source < 0 || source >= m_model->rowsHeld())
        return;
    const QJsonObject row = m_model->rows().at(source).toObject();
    if (!openOutside(m_spec, row, [this, &row] { noteOpened(row); }))
        toggleDetail(source);
}

void PagedList::reopen(const QJsonObject &row)
{
    if (openOutside(m_spec, row, [this, &row] { noteOpened(row); }) || !m_spec.detail)
        return;
    const QString id = m_model->idOf(row);
    // While loading the held rows are about to change, so the id is always deferred then.
    const int source = m_loading ? JsonTableModel::kNoRow : m_model->findId(id);
    if (source != JsonTableModel::kNoRow) {
        if (m_model->expanded() != source)
            toggleDetail(source);
        return;
    }
    // Kept until the next successful answer, where apply() opens it if the row is listed.
    m_reopenId = id;
}

void PagedList::noteOpened(const QJsonObject &row)
{
    OpenedRecord record;
    if (m_spec.recordLabel) {
        record.label = m_spec.recordLabel(row);
    } else {
        QStringList texts;
        // Default label: the first two non-empty column texts, skipping the "—" placeholder,
        // joined as in "12 · Tabela A".
        for (const JsonColumn &column : std::as_const(m_spec.columns)) {
            if (column.kind == ColumnKind::Check || column.kind == ColumnKind::Actions)
                continue;
            const QString text = (column.format ? column.format(row) : json::text(row.value(column.field))).trimmed();
            if (!text.isEmpty() && text != u"—")
                texts.append(text);
            if (texts.size() == 2)
                break;
        }
        record.label = texts.join(QStringLiteral(" · "));
    }
    // A row with no readable column text falls back to its id.
    if (record.label.isEmpty())
        record.label = m_model->idOf(row);
    record.listKey = m_spec.title;
    record.id = m_model->idOf(row);
    record.row = row;
    RecordSink::report(this, record);
}

void PagedList::deleteRow(int source)
{
    if (source < 0 || source >= m_model->rowsHeld())
        return;
    const QJsonObject row = m_model->rows().at(source).toObject();
    for (const RowAction &a : std::as_const(m_spec.rowActions)) {
        // Only the first deleting action visible for this row is used, even when it turns out
        // busy.
        if (!a.deletes || !a.run || (a.visible && !a.visible(row)))
            continue;
        // A busy row does nothing, with no message.
        if (a.busy && a.busy(row))
            return;
        if (!a.confirmation) { // the action asks its own question
            a.run(row);
            return;
        }
        // The lambda holds its own copies of run and row, so the answer may come after the row
        // left the model.
        Confirmation::ask(this, a.confirmation(row), [run = a.run, row] { run(row); });
        return;
    }
}

void PagedList::runBulk(const BulkAction &action, const QStringList &ids)
{
    // A custom run gets the ids as they are, even an empty list.
    if (action.run) {
        action.run(ids);
        return;
    }
    if (!action.command || ids.isEmpty())
        return;
    // The ids go as one comma-joined string: ids 4 and 9 are sent as "4,9".
    auto send = [this, action, joined = QJsonValue(ids.join(u','))] {
        whenReady(this, action.command(m_catalogue, joined), [this, action](const Result<QJsonValue> &result) {
            const ServerAnswer answer = ServerAnswer::from(result, action.errorFallback);
            if (!answer.ok()) {
                // An empty error text falls back to the action's own fallback.
                showError(answer.errorText().isEmpty() ? action.errorFallback : answer.errorText());
                return;
            }
            if (action.succeeded)
                action.succeeded(json::text(result.value.toObject(), "message"));
            // Reloads the current page so changed or removed rows show at once; an emptied page
            // steps back in apply().
            loadPage(page());
        });
    };
    if (action.question.isEmpty())
        send();
    else
        Confirmation::ask(this, action.question, send);
}

void PagedList::refreshRowActions()
{
    // Only repaints the visible rows; nothing is fetched.
    m_table->viewport()->update();
}

bool PagedList::runAction(const QString &id, int source)
{
    if (source < 0 || source >= m_model->rowsHeld())
        return false;
    const QJsonObject row = m_model->rows().at(source).toObject();
    for (const RowAction &a : std::as_const(m_spec.rowActions)) {
        // Matches by id and by visibility for this row; the first match decides the result.
        if (a.id != id || (a.visible && !a.visible(row)))
            continue;
        if (a.busy && a.busy(row))
            return false;
        // Deleting goes through deleteRow() for its busy check and confirmation.
        if (a.deletes)
            deleteRow(source);
        else if (a.run)
            a.run(row);
        // True once an action matched, even if it had nothing to run.
        return true;
    }
    return false;
}

void PagedList::selectionUpdated()
{
    if (!m_selectionBar)
        return;
    const int n = static_cast<int>(m_model->selectedIds().size());
    QString count = n > 0 ? QStringLiteral("%1 selecionado(s)").arg(fmt::count(n)) : QString();
    if (n > 0 && m_spec.selectionSummary) {
        const QString extra = m_spec.selectionSummary(m_model->selectedIds(), *m_model);
        if (!extra.isEmpty())
            count += QStringLiteral(" · ") + extra;
    }
    m_selectionCount->setText(count);
    for (QPushButton *b : std::as_const(m_bulkButtons))
        b->setEnabled(n > 0);
    m_clearSelection->setEnabled(n > 0);
    // Blocks the check box's signals so matching it to the held rows emits nothing.
    const QSignalBlocker block(m_selectPage);
    m_selectPage->setChecked(m_model->allHeldSelected());
    Q_EMIT selectionChanged();
}

void PagedList::fetchAll(std::function<void(int, int)> progress,
                         std::function<void(const QJsonArray &, const QString &)> done)
{
    // The new ticket drops any export still running, also when the early return below is taken.
    const quint64 ticket = m_fetchAll.next();
    if (!serverPaged()) {
        // The whole answer is held already; a one-page list asks again.
        if (m_spec.paging != ListSpec::Paging::Limit) {
            done(m_allRows, QString());
            return;
        }
    }
    m_fetchAllProgress = std::move(progress);
    m_fetchAllDone = std::move(done);
    // Callbacks live on the list because the chain of page answers calls back into it.
    fetchAllPage(ticket, 0, QJsonArray());
}

void PagedList::cancelFetchAll()
{
    m_fetchAll.invalidate();
    m_fetchAllProgress = {};
    m_fetchAllDone = {};
}

void PagedList::fetchAllPage(quint64 ticket, int page, QJsonArray rows)
{
    ListSpec::Paging paging = m_spec.paging;
    // Starts from the screen's own filters; only the paging fields are replaced.
    QJsonObject params = requestParams(0);
    // Server-paged exports ask for 500 rows a page; a Limit list keeps the limit requestParams()
    // already set.
    const int size = paging == ListSpec::Paging::Limit ? m_spec.pageSize : kExportPageSize;
    if (paging == ListSpec::Paging::LimitOffset) {
        params.insert(m_spec.limitField, size);
        params.insert(QStringLiteral("offset"), page * size);
    } else if (paging == ListSpec::Paging::PageLimit) {
        params.insert(m_spec.limitField, size);
        params.insert(QStringLiteral("pagina"), page + 1);
    }
    whenReady(this, m_spec.fetch(m_catalogue, params),
              [this, ticket, page, rows = std::move(rows)](const Result<QJsonValue> &result) mutable {
                  if (!m_fetchAll.isCurrent(ticket))
                      return;
                  const auto finish = [this](const QJsonArray &all, const QString &error) {
                      // Callbacks are taken out and cleared before done runs, so done may start
                      // another fetchAll() without losing its own.
                      auto done = std::move(m_fetchAllDone);
                      m_fetchAllDone = {};
                      m_fetchAllProgress = {};
                      if (done)
                          done(all, error);
                  };
                  const ServerAnswer answer = ServerAnswer::from(result, m_spec.errorFallback);
                  if (!answer.ok()) {
                      // A failure ends the export with no rows, even after earlier pages arrived.
                      finish({}, answer.errorText());
                      return;
                  }
                  const QJsonArray pageRows = answer.list(m_spec.rowsField);
                  for (const QJsonValue &r : pageRows)
                      rows.append(r);
                  const int total = serverPaged()
                                        ? static_cast<int>(fmt::number(answer.data().value(m_spec.totalField)))
                                        : static_cast<int>(rows.size());
                  if (m_fetchAllProgress)
                      m_fetchAllProgress(static_cast<int>(rows.size()), total);
                  // With total 1200, pages of 500 report 500/1200, 1000/1200 and 1200/1200, then
                  // finish; an empty page ends the walk even if the total promised more.
                  const bool more = serverPaged() && !pageRows.isEmpty() && rows.size() < total;
                  if (more)
                      fetchAllPage(ticket, page + 1, std::move(rows));
                  else
                      finish(rows, QString());
              });
}

} // namespace orvala
