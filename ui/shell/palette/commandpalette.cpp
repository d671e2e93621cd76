/*
 * Lays a dimmed overlay over its parent widget, with a centred card holding a search field, a
 * ranked result list and a "nothing found" label. open() stores the entries and remembers the
 * focused widget. Each edit of the field reruns palette::rank, rebuilds the list from the best
 * kMaxShown matches and re-fits the card. Key presses on the field and the list, and resizes of
 * the parent, all pass through eventFilter, so arrows, Enter, Tab and Esc work from either.
 * m_order maps list rows back to positions in m_items for choose().
 */
#include "ui/shell/palette/commandpalette.h"

#include "ui/shell/palette/palettedelegate.h"
#include "ui/shell/palette/palettematch.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/labels.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace orvala {

namespace {

// The widest the card gets; a narrower host gives it its own width less 40 px, but never under 200
// px.
constexpr int kCardWidth = 620;
// The gap above the card, shrunk to an eighth of the host's height when that is smaller.
constexpr int kTopMargin = 70;
// The card grows to show this many rows; further matches are reached by scrolling the list.
constexpr int kShownRows = 12;

} // namespace

CommandPalette::CommandPalette(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commandPalette"));
    // The overlay paints its own translucent fill in paintEvent, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("paletteCard"));
    m_card->setProperty("role", QStringLiteral("card"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    m_field = new QLineEdit(m_card);
    m_field->setObjectName(QStringLiteral("paletteSearch"));
    m_field->setPlaceholderText(QStringLiteral("Ir para tela, ação ou registro…"));
    m_field->setClearButtonEnabled(true);
    m_field->addAction(icons::icon(QStringLiteral("search"), QApplication::palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);
    // The field and the list both route their key presses through eventFilter, so the same keys
    // work whichever has the focus.
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
    m_list = new QListWidget(m_card);
    m_list->setObjectName(QStringLiteral("paletteList"));
    m_list->setItemDelegate(new PaletteDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->installEventFilter(this);
    layout->addWidget(m_list);
    m_empty = plainLabel(QStringLiteral("Nada encontrado"), m_card, QStringLiteral("paletteEmpty"));
    m_empty->setProperty("tone", QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    layout->addWidget(m_empty);

    connect(m_field, &QLineEdit::textChanged, this, &CommandPalette::filter);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // The parent is dereferenced here, so it must not be null; watching it lets a resize of the
    // host re-fit the overlay and the card.
    parent->installEventFilter(this);
    hide();
}

void CommandPalette::open(QList<PaletteItem> items)
{
    m_items = std::move(items);
    // The focus is taken only when opening afresh: while the palette is open the focus is inside
    // it, and recording that would leave close() nowhere useful to return to.
    if (!isVisible())
        m_returnFocus = QApplication::focusWidget();
    {
        // With textChanged blocked, the list is rebuilt once, by the explicit call below, and not
        // also by the signal.
        const QSignalBlocker block(m_field);
        m_field->clear();
    }
    filter();
    // place() comes after filter() because the card's height depends on the number of rows just
    // built.
    place();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void CommandPalette::close()
{
    if (!isVisible())
        return;
    hide();
    // m_returnFocus is a QPointer, so a widget destroyed while the palette was open is skipped.
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
}

QList<PaletteItem> CommandPalette::shown() const
{
    QList<PaletteItem> items;
    for (int i : m_order)
        items.append(m_items.at(i));
    return items;
}

void CommandPalette::choose(int row)
{
    // Row -1 (no current row, as on an empty list) and rows past the shown entries are ignored.
    if (row < 0 || row >= m_order.size())
        return;
    // The entry is a copy: running it may reopen the palette and replace m_items, which would
    // otherwise destroy the callable while it runs.
    const PaletteItem item = m_items.at(m_order.at(row));
    // Closing first returns the focus to where it was, so any focus change the entry makes
    // afterwards takes effect.
    close();
    if (item.run)
        item.run();
}

void CommandPalette::filter()
{
    // An empty field matches every entry with the same score, so the list then keeps the order
    // open() received.
    m_order = palette::rank(m_field->text(), m_items);
    // rank returns entries best first, so the trim drops the weakest matches.
    if (m_order.size() > kMaxShown)
        m_order.resize(kMaxShown);
    m_list->clear();
    for (int i : std::as_const(m_order)) {
        const PaletteItem &item = m_items.at(i);
        auto *row = new QListWidgetItem(item.title, m_list);
        row->setData(PaletteDelegate::kContextRole, item.context);
        row->setData(PaletteDelegate::kShortcutRole, item.shortcut);
        row->setToolTip(item.context.isEmpty() ? item.title : item.title + u" — " + item.context);
    }
    // Selecting the first row lets Enter run the best match straight away.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setVisible(m_list->count() > 0);
    m_empty->setVisible(m_list->count() == 0);
    // open() places the card itself after filtering, so only an edit made while the palette is
    // open needs the re-fit here.
    if (isVisible())
        place();
}

void CommandPalette::place()
{
    QWidget *host = parentWidget();
    // The overlay covers the whole host, so it can dim the host and catch clicks beside the card.
    setGeometry(host->rect());
    const int width = std::min(kCardWidth, std::max(200, host->width() - 40));
    // As tall as its entries, up to kShownRows of them and the room there is.
    const int rows = std::min(static_cast<int>(m_list->count()), kShownRows);
    const int rowHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 0;
    // Example: 15 matches with 30 px rows and a 1 px frame give 12 * 30 + 2 + 2 = 364 px; with no
    // rows, the empty label's height is used instead.
    const int content = rows > 0 ? rows * rowHeight + 2 * m_list->frameWidth() + 2 : m_empty->sizeHint().height();
    const QMargins margins = m_card->layout()->contentsMargins();
    const int wanted =
        margins.top() + m_field->sizeHint().height() + m_card->layout()->spacing() + content + margins.bottom();
    // The card is capped by the host: a 500 px tall host allows max(120, 500 - 70 - 40) = 390 px,
    // and the list scrolls for the rest.
    const int height = std::min(wanted, std::max(120, host->height() - kTopMargin - 40));
    // The card is centred horizontally; its top is kTopMargin, or an eighth of the host's height
    // when smaller (50 on a 400 px host).
    m_card->setGeometry((host->width() - width) / 2, std::min(kTopMargin, host->height() / 8), width, height);
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    // The card is re-fitted on host resizes only while open; a hidden palette is placed when it is
    // next opened.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if ((watched == m_field || watched == m_list) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int count = m_list->count();
        switch (key->key()) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: // the focus stays in the palette while it is open
            (watched == m_field ? static_cast<QWidget *>(m_list) : m_field)->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // currentRow() is -1 on an empty list, which choose() ignores.
            choose(m_list->currentRow());
            return true;
        case Qt::Key_Down:
            if (watched == m_field && count > 0) {
                // Down from the field wraps: with 5 rows, row 4 goes to row 0.
                m_list->setCurrentRow((m_list->currentRow() + 1) % count);
                return true;
            }
            // In the list itself, the arrows fall through to the list's own handling.
            break;
        case Qt::Key_Up:
            if (watched == m_field && count > 0) {
                // Up wraps the other way: with 5 rows, row 0 goes to (0 - 1 + 5) % 5 = 4.
                m_list->setCurrentRow((m_list->currentRow() - 1 + count) % count);
                return true;
            }
            break;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (watched == m_field && count > 0) {
                // Page keys are forwarded to the list, so it pages its own selection while the
                // focus stays in the field.
                QApplication::sendEvent(m_list, event);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The overlay spans the whole host (see place), so a press that is not taken inside the card
    // ends up here.
    close(); // a click beside the card
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at alpha 110 out of 255 dims the window content beneath without hiding it.
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace orvala
