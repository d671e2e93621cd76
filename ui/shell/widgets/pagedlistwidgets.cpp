// PagedList, part two: the widgets of a list screen (toolbar, table with its
// delegate, footer and page bar) and its keys.

#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/listexporter.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/viewactions.h"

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
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Tints the named icon with the palette's button text colour, so toolbar icons match the text of
// the buttons that carry them.
QIcon buttonIcon(const QString &name)
{
    return icons::icon(name, QApplication::palette().color(QPalette::ButtonText));
}

} // namespace

// Builds everything above the table, top to bottom: the tab bar, one toolbar row, the hidden error
// line, the heading row and the selection bar. Inside the row the order is search, combos, chips,
// date range, refresh, export, the spec's buttons, then the action button. m_model must already
// exist, because the selection bar connects its buttons straight to it.
void PagedList::buildToolbar(QVBoxLayout *layout)
{
    if (!m_spec.tabs.isEmpty()) {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("listTabs"));
        m_tabs->setDrawBase(false);
        m_tabs->setExpanding(false);
        for (const FilterTab &tab : std::as_const(m_spec.tabs))
            m_tabs->addTab(tab.label);
        // Clamps the spec's initial tab into range: with 3 tabs, 5 becomes 2 and -1 becomes 0. The
        // index is set before currentChanged is connected, so neither adding the tabs nor this
        // call reaches tabActivated during construction.
        m_tabs->setCurrentIndex(qBound(0, m_spec.initialTab, static_cast<int>(m_spec.tabs.size()) - 1));
        connect(m_tabs, &QTabBar::currentChanged, this, &PagedList::tabActivated);
        layout->addWidget(m_tabs);
    }

    auto *toolbar = new QHBoxLayout;
    if (m_spec.search != ListSpec::Search::None) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("listSearch"));
        viewactions::mark(m_search, ViewActionKind::Search);
        m_search->setClearButtonEnabled(true);
        m_search->setPlaceholderText(m_spec.searchPlaceholder);
        m_search->addAction(
            icons::icon(QStringLiteral("search"), QApplication::palette().color(QPalette::PlaceholderText)),
            QLineEdit::LeadingPosition);
        // A single-shot timer that each keystroke restarts, so a per-keystroke search reloads only
        // once the delay has passed since the last key.
        m_searchTimer = new QTimer(this);
        m_searchTimer->setSingleShot(true);
        connect(m_searchTimer, &QTimer::timeout, this, &PagedList::filterChanged);
        // Enter stops any pending timer first, so the search reloads once now instead of again
        // when the timer fires.
        connect(m_search, &QLineEdit::returnPressed, this, [this] {
            m_searchTimer->stop();
            reload();
        });
        // Three outcomes: clearing the field filters at once; typing in a per-keystroke list
        // filters at once when the delay is 0, else after the delay; typing in any other list does
        // nothing until Enter.
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            // Typing reloads where the list says so, once the operator pauses;
            // clearing always does, at once.
            if (text.isEmpty() || (m_spec.searchOnKeystroke && searchDelay() == 0)) {
                m_searchTimer->stop();
                filterChanged();
            } else if (m_spec.searchOnKeystroke) {
                m_searchTimer->start(searchDelay());
            }
        });
        toolbar->addWidget(m_search, 1);
    }
    for (int i = 0; i < m_spec.combos.size(); ++i) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("listCombo%1").arg(i));
        // The option's value goes in as item data and its label is what the combo shows.
        for (const auto &[value, label] : m_spec.combos.at(i).options)
            combo->addItem(label, value);
        // Each combo, chip and date field funnels into the same filterChanged, so every filter
        // kind follows one reload path.
        connect(combo, &QComboBox::currentIndexChanged, this, &PagedList::filterChanged);
        m_combos.append(combo);
        toolbar->addWidget(combo);
    }
    for (int i = 0; i < m_spec.chips.size(); ++i) {
        auto *chip = new QPushButton(m_spec.chips.at(i).label, this);
        chip->setObjectName(QStringLiteral("listChip%1").arg(i));
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        connect(chip, &QPushButton::toggled, this, &PagedList::filterChanged);
        m_chips.append(chip);
        toolbar->addWidget(chip);
    }
    if (m_spec.dateRange) {
        m_dates = new QWidget(this);
        auto *dates = new QHBoxLayout(m_dates);
        dates->setContentsMargins(0, 0, 0, 0);
        m_start = new DateField(m_dates);
        m_start->setObjectName(QStringLiteral("listStartDate"));
        m_end = new DateField(m_dates);
        m_end->setObjectName(QStringLiteral("listEndDate"));
        // When both are set, initialDates is applied after today's date and so wins.
        if (m_spec.datesStartToday) {
            m_start->setIso(fmt::todayIso());
            m_end->setIso(fmt::todayIso());
        }
        if (m_spec.initialDates) {
            const auto [start, end] = m_spec.initialDates();
            m_start->setIso(start);
            m_end->setIso(end);
        }
        auto *clear = new QPushButton(m_dates);
        clear->setObjectName(QStringLiteral("listClearDates"));
        clear->setIcon(buttonIcon(QStringLiteral("x")));
        clear->setToolTip(QStringLiteral("Limpar datas"));
        // The blockers silence both fields while they clear, so the clear button makes exactly one
        // filterChanged call.
        connect(clear, &QPushButton::clicked, this, [this] {
            const QSignalBlocker blockStart(m_start), blockEnd(m_end);
            m_start->clearDate();
            m_end->clearDate();
            filterChanged();
        });
        dates->addWidget(m_start);
        dates->addWidget(plainLabel(QStringLiteral("até"), m_dates));
        dates->addWidget(m_end);
        dates->addWidget(clear);
        // Connected only after the initial dates are written, so those setIso calls do not trigger
        // a filter change while the list is being built.
        connect(m_start, &DateField::isoChanged, this, &PagedList::filterChanged);
        connect(m_end, &DateField::isoChanged, this, &PagedList::filterChanged);
        toolbar->addWidget(m_dates);
    }
    // The search field takes the row's spare width with stretch factor 1; without it, this stretch
    // pushes the remaining buttons to the right instead.
    if (!m_search)
        toolbar->addStretch();
    m_refresh = new QPushButton(m_spec.refreshText, this);
    m_refresh->setObjectName(QStringLiteral("listRefresh"));
    viewactions::mark(m_refresh, ViewActionKind::Refresh);
    m_refresh->setIcon(buttonIcon(QStringLiteral("refresh")));
    connect(m_refresh, &QPushButton::clicked, this, &PagedList::reload);
    toolbar->addWidget(m_refresh);
    if (m_spec.exportable) {
        m_export = new QPushButton(QStringLiteral("Exportar"), this);
        m_export->setObjectName(QStringLiteral("listExport"));
        viewactions::mark(m_export, ViewActionKind::Export);
        m_export->setIcon(buttonIcon(QStringLiteral("download")));
        connect(m_export, &QPushButton::clicked, this, [this] { ListExporter::offer(this, m_export); });
        toolbar->addWidget(m_export);
    }
    for (const ToolbarButton &b : std::as_const(m_spec.buttons)) {
        auto *button = new QPushButton(b.text, this);
        button->setObjectName(b.id);
        if (!b.icon.isEmpty())
            button->setIcon(buttonIcon(b.icon));
        // Each button holds its own copy of run; an empty function makes the click do nothing.
        connect(button, &QPushButton::clicked, this, [run = b.run] {
            if (run)
                run();
        });
        toolbar->addWidget(button);
    }
    if (!m_spec.actionText.isEmpty()) {
        auto *action = new QPushButton(m_spec.actionText, this);
        action->setObjectName(QStringLiteral("listAction"));
        // Only an action whose icon is "plus" is marked as the view's New action; other action
        // buttons stay unmarked.
        if (m_spec.actionIcon == u"plus")
            viewactions::mark(action, ViewActionKind::New);
        action->setProperty("primary", true);
        action->setProperty("variant", QStringLiteral("primary")); // the style sheet's primary button
        // The icon is tinted with the highlighted-text colour, since this button is drawn in the
        // primary style.
        action->setIcon(icons::icon(m_spec.actionIcon, QApplication::palette().color(QPalette::HighlightedText)));
        connect(action, &QPushButton::clicked, this, [this] {
            if (m_spec.action)
                m_spec.action();
        });
        toolbar->addWidget(action);
    }
    layout->addLayout(toolbar);

    // Starts hidden; it stays hidden until an error text is shown.
    m_errorLabel = plainLabel({}, this, QStringLiteral("listError"));
    m_errorLabel->setProperty("role", QStringLiteral("error"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    // The heading row is also kept in m_headingRow, so other code can still reach it after this
    // method returns.
    auto *headingRow = m_headingRow = new QHBoxLayout;
    m_heading = plainLabel(m_spec.title, this, QStringLiteral("listHeading"));
    m_heading->setProperty("textSize", QStringLiteral("subtitle"));
    m_summary = plainLabel({}, this, QStringLiteral("listSummary"));
    m_summary->setProperty("tone", QStringLiteral("muted"));
    headingRow->addWidget(m_heading);
    headingRow->addWidget(m_summary);
    headingRow->addStretch();
    layout->addLayout(headingRow);

    if (m_spec.selectable) {
        m_selectionBar = new QWidget(this);
        m_selectionBar->setObjectName(QStringLiteral("listSelectionBar"));
        auto *bar = new QHBoxLayout(m_selectionBar);
        bar->setContentsMargins(0, 0, 0, 0);
        m_selectPage = new QCheckBox(QStringLiteral("Selecionar todos desta página"), m_selectionBar);
        m_selectPage->setObjectName(QStringLiteral("listSelectPage"));
        // Uses clicked rather than toggled, so only the operator's click selects or clears the
        // page. Setting the box from code changes its state without calling selectAllHeld.
        connect(m_selectPage, &QCheckBox::clicked, this, [this](bool on) { m_model->selectAllHeld(on); });
        m_selectionCount = plainLabel({}, m_selectionBar, QStringLiteral("listSelectionCount"));
        bar->addWidget(m_selectPage);
        bar->addWidget(m_selectionCount);
        bar->addStretch();
        for (const BulkAction &a : std::as_const(m_spec.bulkActions)) {
            auto *button = new QPushButton(a.label, m_selectionBar);
            button->setObjectName(QStringLiteral("listBulk_") + a.id);
            // Each bulk button keeps a copy of its BulkAction and reads the selected ids when
            // clicked, not when the bar is built.
            connect(button, &QPushButton::clicked, this, [this, a] { runBulk(a, m_model->selectedIds()); });
            m_bulkButtons.append(button);
            bar->addWidget(button);
        }
        m_clearSelection = new QPushButton(QStringLiteral("Limpar seleção"), m_selectionBar);
        m_clearSelection->setObjectName(QStringLiteral("listClearSelection"));
        connect(m_clearSelection, &QPushButton::clicked, m_model, &JsonTableModel::clearSelection);
        bar->addWidget(m_clearSelection);
        layout->addWidget(m_selectionBar);
    }
}

void PagedList::buildTable(QVBoxLayout *layout)
{
    // Builds the table with its delegate, which draws the row actions and is owned by the table,
    // then the hidden empty text below it. Clicks, double-clicks, action clicks and sorting are
    // all wired here.
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("listTable"));
    m_table->setModel(m_model);
    m_delegate = new ListDelegate(m_spec.rowActions, m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move through the rows.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setMouseTracking(true);
    // Per pixel, so that a detail taller than the view can be scrolled through.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    for (const JsonColumn &column : std::as_const(m_spec.columns)) {
        // One subtitle column is enough to make every row two lines tall. With a font height of 16
        // a row gets at least 16*2+12 = 44 px, and std::max never shrinks a taller default.
        if (column.subtitle) { // room for the second line
            const int twoLines = m_table->fontMetrics().height() * 2 + 12;
            m_table->verticalHeader()->setDefaultSectionSize(
                std::max(m_table->verticalHeader()->defaultSectionSize(), twoLines));
            break;
        }
    }
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setTextElideMode(Qt::ElideRight);
    // A header click is handed to the model's toggleSort; the table shows no sort indicator of its
    // own.
    connect(header, &QHeaderView::sectionClicked, m_model, &JsonTableModel::toggleSort);
    // Clicks on the tick and action columns are skipped here, since those columns act through the
    // model and the delegate. View rows that map to no source row are ignored. A row click selects
    // the row first if the spec says so; otherwise it toggles the detail, and only a list without
    // a detail opens the row.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const ColumnKind kind = m_model->columns().at(index.column()).kind;
        if (kind == ColumnKind::Check || kind == ColumnKind::Actions)
            return;
        const int source = m_model->sourceRow(index.row());
        if (source == JsonTableModel::kNoRow)
            return;
        if (m_spec.selectable && m_spec.rowClickSelects) {
            const QJsonObject row = m_model->rows().at(source).toObject();
            m_model->setSelected(row, !m_model->isSelected(row));
            return;
        }
        if (m_spec.detail) {
            toggleDetail(source);
        } else if (m_spec.open) {
            noteOpened(m_model->rows().at(source).toObject());
            m_spec.open(m_model->rows().at(source).toObject());
        }
    });
    // Scans the row actions in order and calls openRow at the first one that opens and is visible
    // for this row. A row with no such action does nothing more on a double-click.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const ColumnKind kind = m_model->columns().at(index.column()).kind;
        const int source = m_model->sourceRow(index.row());
        // A double click on a row with a detail already toggled it twice by
        // its clicks; it opens the row only where an action opens it.
        if (source != JsonTableModel::kNoRow && kind != ColumnKind::Check && kind != ColumnKind::Actions) {
            for (const RowAction &a : std::as_const(m_spec.rowActions)) {
                const QJsonObject row = m_model->rows().at(source).toObject();
                if (a.opens && (!a.visible || a.visible(row))) {
                    openRow(source);
                    return;
                }
            }
        }
    });
    // action is an index into m_spec.rowActions and is looked up in that same list. A busy action
    // ignores the click. A deleting action goes through deleteRow and its confirmation. An opening
    // action is noted as opened before it runs.
    connect(m_delegate, &ListDelegate::actionClicked, this, [this](int action, const QModelIndex &index) {
        const int source = m_model->sourceRow(index.row());
        if (source == JsonTableModel::kNoRow)
            return;
        const RowAction &a = m_spec.rowActions.at(action);
        if (a.busy && a.busy(m_model->rows().at(source).toObject()))
            return;
        if (a.deletes) {
            deleteRow(source);
        } else if (a.run) {
            if (a.opens)
                noteOpened(m_model->rows().at(source).toObject());
            a.run(m_model->rows().at(source).toObject());
        }
    });
    // A layout change in the model, such as a new sort order, can move the row whose detail is
    // open, so the detail is placed again.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &PagedList::placeDetail);
    // Routes the table's key presses through eventFilter for Enter and Delete.
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);

    // Starts hidden; it replaces the table area only after an answer comes back empty.
    m_empty = plainLabel(m_spec.emptyText, this, QStringLiteral("listEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("muted"));
    m_empty->hide();
    layout->addWidget(m_empty);
}

// Builds the totals footer and the page bar below the table, both hidden at first.
void PagedList::buildFooter(QVBoxLayout *layout)
{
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
    // A compact pager uses single arrow characters instead of the words "Anterior" and "Próxima".
    m_prev = new QPushButton(m_spec.compactPager ? QStringLiteral("‹") : QStringLiteral("Anterior"), m_pageBar);
    m_prev->setObjectName(QStringLiteral("listPrev"));
    m_next = new QPushButton(m_spec.compactPager ? QStringLiteral("›") : QStringLiteral("Próxima"), m_pageBar);
    m_next->setObjectName(QStringLiteral("listNext"));
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    bar->addWidget(m_prev);
    bar->addWidget(m_next);
    // Both buttons request the page next to m_page, so they always move one page at a time from
    // the page last loaded.
    connect(m_prev, &QPushButton::clicked, this, [this] { loadPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { loadPage(m_page + 1); });
    m_pageBar->hide();
    layout->addWidget(m_pageBar);
}

// Return and Enter on the current row open it; Delete starts its deletion. Both are consumed so
// the table does not act on them too. Other keys, or a key with no source row behind the current
// index, pass on to the default handling.
bool PagedList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int source = m_model->sourceRow(m_table->currentIndex().row());
        if (source != JsonTableModel::kNoRow && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            openRow(source);
            return true;
        }
        if (source != JsonTableModel::kNoRow && key->key() == Qt::Key_Delete) {
            deleteRow(source);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvala
