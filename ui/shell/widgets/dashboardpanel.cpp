#include "ui/shell/widgets/dashboardpanel.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/loaderrorbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala {

namespace {
constexpr int kMeasuredRows = 30;
}

DashboardPanel::DashboardPanel(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("dashboardPanel"));
    setProperty("role", QStringLiteral("card"));
    m_slot = new LoadSlot(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 12, 14, 12);
    m_layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = plainLabel(title, this, QStringLiteral("panelTitle"));
    m_title->setProperty("textSize", QStringLiteral("subtitle"));
    header->addWidget(m_title, 1);
    m_header = header;
    m_layout->addLayout(header);

    m_errorBox = new LoadErrorBox(m_slot, this, QStringLiteral("panelError"));
    // A failed call is shown once for the whole dashboard, not per panel.
    m_errorBox->setShowsFailedCalls(false);
    m_layout->addWidget(m_errorBox);

    m_placeholder = new QFrame(this);
    m_placeholder->setObjectName(QStringLiteral("panelPlaceholder"));
    m_placeholder->setProperty("role", QStringLiteral("placeholder"));
    m_placeholder->setMinimumHeight(120);
    m_layout->addWidget(m_placeholder);

    // The badge and the empty text are made when first shown.
    m_layout->addStretch();

    connect(m_slot, &LoadSlot::stateChanged, this, &DashboardPanel::update);
    update();
}

void DashboardPanel::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString DashboardPanel::title() const
{
    return m_title->text();
}

void DashboardPanel::setBadge(const QString &badge)
{
    if (!m_badge && badge.isEmpty())
        return;
    if (!m_badge) {
        m_badge = plainLabel({}, "panelBadge", this, "muted");
        m_badge->setProperty("textSize", QStringLiteral("small"));
        // After the title, before a header widget.
        static_cast<QHBoxLayout *>(m_header)->insertWidget(1, m_badge);
    }
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
}

QString DashboardPanel::badge() const
{
    return m_badge ? m_badge->text() : QString();
}

void DashboardPanel::setHeaderWidget(QWidget *widget)
{
    delete m_headerWidget;
    m_headerWidget = widget;
    if (widget) {
        widget->setParent(this);
        static_cast<QHBoxLayout *>(m_header)->addWidget(widget);
    }
}

void DashboardPanel::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        // Above the stretch, under the empty text.
        m_layout->insertWidget(m_layout->count() - 1, content, 1);
    }
    update();
}

QTableView *DashboardPanel::setTable(QAbstractItemModel *model)
{
    auto *table = new QTableView(this);
    table->setObjectName(QStringLiteral("panelTable"));
    // Tab moves on to the next control; the arrows move through the rows.
    table->setTabKeyNavigation(false);
    // Badges and share bars drawn as in the lists.
    table->setItemDelegate(new ListDelegate({}, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(28);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns fit the first rows, not every row: a long list would measure
    // each of its cells on every layout.
    table->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    // The model last: the header then lays out its sections once.
    table->setModel(model);
    if (!model->parent())
        model->setParent(table);
    setContent(table);
    return table;
}

void DashboardPanel::setEmpty(bool empty)
{
    m_empty = empty;
    update();
}

void DashboardPanel::setEmptyText(const QString &text)
{
    m_emptyString = text;
    if (m_emptyText)
        m_emptyText->setText(text);
}

bool DashboardPanel::emptyTextShown() const
{
    return m_emptyText && !m_emptyText->isHidden();
}

bool DashboardPanel::placeholderShown() const
{
    return !m_placeholder->isHidden();
}

void DashboardPanel::setPlaceholderHeight(int height)
{
    m_placeholder->setMinimumHeight(height);
}

void DashboardPanel::update()
{
    const bool firstLoad = m_slot->isLoading() && !m_slot->loadedOnce();
    const bool loaded = m_slot->loadedOnce();
    m_placeholder->setVisible(firstLoad);
    const bool emptyShown = loaded && m_empty;
    if (emptyShown && !m_emptyText) {
        m_emptyText = plainLabel(m_emptyString, "panelEmpty", this, "muted");
        m_emptyText->setAlignment(Qt::AlignCenter);
        m_emptyText->setMinimumHeight(60);
        // Under the placeholder, above the content.
        m_layout->insertWidget(m_layout->indexOf(m_placeholder) + 1, m_emptyText);
    }
    if (m_emptyText)
        m_emptyText->setVisible(emptyShown);
    if (m_content)
        m_content->setVisible(loaded && !m_empty);
}

} // namespace orvala
