/*
 * A modal dialog that shows one loaded record. Its header holds the title, an optional subtitle
 * and a status badge. Below that come a LoadErrorBox for the dialog's LoadSlot, a scrolling body
 * of sections, widgets and an optional items table, and an action row ending in "Fechar".
 * updateState ties these together; it runs on each slot state change and after items, actions or
 * the busy button change. It shows the body once loaded. It enables actions only when the record
 * is loaded, nothing is loading and no action is busy. A busy action also disables closing.
 */
#include "ui/shell/widgets/detaildialog.h"

#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loaderrorbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala {

DetailDialog::DetailDialog(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("detailDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(560);
    m_slot = new LoadSlot(this);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = plainLabel(title, this, QStringLiteral("dialogTitle"));
    m_title->setProperty("textSize", QStringLiteral("subtitle"));
    titles->addWidget(m_title);
    m_subtitle = plainLabel({}, this, QStringLiteral("dialogSubtitle"));
    m_subtitle->setProperty("tone", QStringLiteral("secondary"));
    m_subtitle->hide();
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_status = new Badge({}, badgeColourOf(Tone::Neutral), this);
    m_status->setObjectName(QStringLiteral("detailStatus"));
    m_status->hide();
    header->addWidget(m_status, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_loadBox = new LoadErrorBox(m_slot, this, QStringLiteral("detailLoad"));
    m_loadBox->setLoadingText(QStringLiteral("Carregando..."));
    layout->addWidget(m_loadBox);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("detailContent"));
    m_body = new QVBoxLayout(m_content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(10);
    // The trailing stretch keeps content at the top; addContent inserts just above it at count() -
    // 1.
    m_body->addStretch();
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);

    m_actions = new QHBoxLayout;
    // A leading stretch right-aligns the buttons. addAction inserts before the last item,
    // "Fechar", so actions appear left of it in the order they were added.
    m_actions->addStretch();
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    m_close->setObjectName(QStringLiteral("detailClose"));
    m_close->setAutoDefault(false);
    m_actions->addWidget(m_close);
    layout->addLayout(m_actions);
    // Fechar goes through the overridden reject, which refuses while an action is busy.
    connect(m_close, &QPushButton::clicked, this, &DetailDialog::reject);
    connect(m_slot, &LoadSlot::stateChanged, this, &DetailDialog::updateState);
    // Sets the body's visibility and the buttons' state before any load starts.
    updateState();
}

void DetailDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

QString DetailDialog::title() const
{
    return m_title->text();
}

void DetailDialog::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void DetailDialog::setStatus(const QString &text, Tone tone)
{
    m_status->setText(text);
    m_status->setColourName(badgeColourOf(tone));
    // Empty text hides the badge whatever the tone.
    m_status->setVisible(!text.isEmpty());
}

QString DetailDialog::statusText() const
{
    // Reads as empty while the badge is hidden, including before any setStatus.
    return m_status->isHidden() ? QString() : m_status->text();
}

void DetailDialog::load(LoadSlot::Request request, LoadSlot::Apply apply)
{
    // The slot's stateChanged signal then drives updateState as the load progresses.
    m_slot->load(std::move(request), std::move(apply));
}

DetailSection *DetailDialog::addSection(const QString &title, int columns)
{
    auto *section = new DetailSection(title, columns, m_content);
    addContent(section);
    return section;
}

void DetailDialog::addContent(QWidget *widget)
{
    widget->setParent(m_content);
    m_body->insertWidget(m_body->count() - 1, widget); // above the stretch
}

QTableView *DetailDialog::setItems(QAbstractItemModel *model, const QString &heading)
{
    // The heading and table are built on the first call only; later calls reuse them and just
    // replace the model and the heading text.
    if (!m_items) {
        m_itemsHeading = plainLabel(heading, m_content, QStringLiteral("detailItemsHeading"));
        m_itemsHeading->setProperty("textSize", QStringLiteral("small"));
        m_itemsHeading->setProperty("tone", QStringLiteral("muted"));
        addContent(m_itemsHeading);
        m_items = new QTableView(m_content);
        m_items->setObjectName(QStringLiteral("detailItems"));
        // Tab moves on to the next control; the arrows move through the rows.
        m_items->setTabKeyNavigation(false);
        m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_items->setAlternatingRowColors(true);
        m_items->setWordWrap(false);
        m_items->verticalHeader()->hide();
        m_items->horizontalHeader()->setStretchLastSection(true);
        m_items->setMinimumHeight(160);
        addContent(m_items);
    }
    m_itemsHeading->setText(heading);
    // An empty heading hides the heading label but keeps the table.
    m_itemsHeading->setVisible(!heading.isEmpty());
    m_items->setModel(model);
    // A model with no parent is taken over by the table; a model that already has a parent keeps
    // its owner.
    if (!model->parent())
        model->setParent(m_items);
    updateState();
    return m_items;
}

QPushButton *DetailDialog::addAction(const QString &text, const QString &objectName, const QString &variant)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    if (!variant.isEmpty())
        button->setProperty("variant", variant);
    // Inserted before the last item, "Fechar".
    m_actions->insertWidget(m_actions->count() - 1, button);
    m_actionButtons.append(button);
    updateState();
    return button;
}

void DetailDialog::setBusy(QPushButton *button, const QString &busyText)
{
    // The previous busy button gets its idle text back first, so setBusy(nullptr) ends the busy
    // state and restores the label.
    if (m_busyButton)
        m_busyButton->setText(m_idleText);
    m_busyButton = button;
    if (button) {
        // The idle text is saved for the restore. An empty busyText leaves the label as it is.
        m_idleText = button->text();
        if (!busyText.isEmpty())
            button->setText(busyText);
    }
    updateState();
}

void DetailDialog::updateState()
{
    // The dialog also counts as loaded when the slot's state is Idle, so its body shows even
    // without a completed load.
    const bool loaded = m_slot->loadedOnce() || m_slot->state() == LoadSlot::State::Idle;
    // Until the record is here (or after it failed), only "Fechar" is offered.
    m_content->setVisible(loaded);
    for (QPushButton *button : std::as_const(m_actionButtons))
        button->setEnabled(loaded && !m_slot->isLoading() && !m_busyButton);
    // While an action is busy, Fechar is disabled along with every action.
    m_close->setEnabled(!m_busyButton);
}

// Escape also arrives here, since QDialog maps it to reject(); while busy, the dialog stays open.
void DetailDialog::reject()
{
    if (m_busyButton)
        return; // the answer decides what happens next
    QDialog::reject();
}

} // namespace orvala
