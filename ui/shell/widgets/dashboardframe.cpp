/*
 * Builds a dashboard page inside a scroll area, stacked as follows: a header with the title, an
 * optional period picker and the refresh button; a connection-error bar with a retry button; a
 * column of per-slot error boxes; and a DashboardGridLayout grid. Callers add cards, panels and
 * widgets, and register each slot's request with load, which only hands it to the BatchLoader.
 * reload runs the batch; it is triggered by the refresh button, by a period change and by the
 * first show. The batch's in-flight and connection-error signals drive updateHeader.
 */
#include "ui/shell/widgets/dashboardframe.h"

#include "ui/shell/widgets/dashboardgridlayout.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/viewactions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvala {

DashboardFrame::DashboardFrame(const QString &title, QList<PeriodChoice> periods, PeriodPicker::Style style,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardFrame"));
    m_batch = new BatchLoader(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With widgetResizable set and no horizontal bar, the page takes the viewport's width, so the
    // grid reflows into fewer columns instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);

    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *heading = plainLabel(title, page, QStringLiteral("dashboardTitle"));
    heading->setProperty("textSize", QStringLiteral("title"));
    header->addWidget(heading);
    // Without periods m_period stays null, and period() returns null.
    if (!periods.isEmpty()) {
        m_period = new PeriodPicker(std::move(periods), style, page);
        header->addWidget(m_period);
        // A period change re-sends the whole batch, not just the panels that depend on it.
        connect(m_period, &PeriodPicker::changed, this, &DashboardFrame::reload);
    }
    header->addStretch();
    // refreshText(0, 0) gives the idle label "Atualizar".
    m_refresh = new QPushButton(refreshText(0, 0), page);
    m_refresh->setObjectName(QStringLiteral("dashboardRefresh"));
    viewactions::mark(m_refresh, ViewActionKind::Refresh);
    m_refresh->setAutoDefault(false);
    header->addWidget(m_refresh);
    column->addLayout(header);
    connect(m_refresh, &QPushButton::clicked, this, &DashboardFrame::reload);

    m_connectionBox = new QFrame(page);
    m_connectionBox->setObjectName(QStringLiteral("dashboardError"));
    m_connectionBox->setProperty("role", QStringLiteral("error"));
    auto *errorRow = new QHBoxLayout(m_connectionBox);
    errorRow->setContentsMargins(8, 6, 8, 6);
    m_connectionText = plainLabel({}, m_connectionBox, QStringLiteral("dashboardErrorText"));
    m_connectionText->setProperty("tone", QStringLiteral("danger"));
    m_connectionText->setWordWrap(true);
    errorRow->addWidget(m_connectionText, 1);
    auto *retry = new QPushButton(QStringLiteral("Tentar novamente"), m_connectionBox);
    retry->setObjectName(QStringLiteral("dashboardRetry"));
    retry->setProperty("variant", QStringLiteral("danger"));
    retry->setAutoDefault(false);
    errorRow->addWidget(retry, 0, Qt::AlignTop);
    // Hidden until updateHeader sees a non-empty connection error.
    m_connectionBox->hide();
    column->addWidget(m_connectionBox);
    // Retry goes straight to the batch's retryFailed rather than through reload.
    connect(retry, &QPushButton::clicked, m_batch, &BatchLoader::retryFailed);

    // Per-slot error boxes from addSlot collect here, between the connection bar and the grid.
    m_slotErrors = new QVBoxLayout;
    m_slotErrors->setSpacing(6);
    column->addLayout(m_slotErrors);

    m_gridHost = new QWidget(page);
    m_gridHost->setObjectName(QStringLiteral("dashboardGrid"));
    m_grid = new DashboardGridLayout(m_gridHost);
    column->addWidget(m_gridHost);
    column->addStretch();
    scroll->setWidget(page);

    connect(m_batch, &BatchLoader::inFlightChanged, this, &DashboardFrame::updateHeader);
    connect(m_batch, &BatchLoader::connectionErrorChanged, this, &DashboardFrame::updateHeader);
}

// Example: inFlight 3 and total 5 give "Carregando... (3 de 5)". Zero or a negative inFlight gives
// "Atualizar" whatever the total.
QString DashboardFrame::refreshText(int inFlight, int total)
{
    if (inFlight <= 0)
        return QStringLiteral("Atualizar");
    return QStringLiteral("Carregando... (%1 de %2)").arg(inFlight).arg(total);
}

LoadSlot *DashboardFrame::addSlot(const QString &fallback)
{
    auto *slot = new LoadSlot(this, fallback);
    // The box's parent is the grid host's parent (the scrolled page), and it goes into
    // m_slotErrors. So it sits above the grid instead of taking a grid cell.
    auto *box = new LoadErrorBox(slot, m_gridHost->parentWidget(), QStringLiteral("dashboardSlotError"));
    box->setShowsFailedCalls(false);
    m_slotErrors->addWidget(box);
    return slot;
}

StatCard *DashboardFrame::addCard(const QString &label, const QString &caption, Tone tone, int span)
{
    auto *card = new StatCard(label, caption, tone, m_gridHost);
    m_grid->addWidget(card, span);
    return card;
}

DashboardPanel *DashboardFrame::addPanel(const QString &title, int span)
{
    auto *panel = new DashboardPanel(title, m_gridHost);
    m_grid->addWidget(panel, span);
    return panel;
}

void DashboardFrame::addWidget(QWidget *widget, int span)
{
    // The widget is reparented to the grid host before the grid adds it. The default span of 4
    // fills a whole row at four columns.
    widget->setParent(m_gridHost);
    m_grid->addWidget(widget, span);
}

void DashboardFrame::load(LoadSlot *slot, LoadSlot::Request request, LoadSlot::Apply apply)
{
    // Only registers the command; nothing is sent until reload runs the batch.
    m_batch->add(slot, std::move(request), std::move(apply));
}

void DashboardFrame::reload()
{
    // The header is refreshed right after run, so the button shows the in-flight count without
    // waiting for a signal from the batch.
    m_batch->run();
    updateHeader();
}

void DashboardFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show can load. Later show events do not reload, and neither does a first show
    // after reload has already run the batch.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (m_batch->runs() == 0)
            reload();
    }
}

void DashboardFrame::updateHeader()
{
    const int inFlight = m_batch->inFlight();
    m_refresh->setText(refreshText(inFlight, m_batch->size()));
    // While commands are in flight, the button cannot start another run. A period change still
    // calls reload.
    m_refresh->setEnabled(inFlight == 0);
    const QString error = m_batch->connectionError();
    // The prefix is added only when there is an error; with no error the text is cleared and the
    // bar hidden.
    m_connectionText->setText(error.isEmpty() ? QString()
                                              : QStringLiteral("Não foi possível carregar o painel: %1").arg(error));
    m_connectionBox->setVisible(!error.isEmpty());
}

} // namespace orvala
