/*
 * Builds and updates a dashboard figure card as a vertical stack of label, value, and a
 * placeholder bar, caption and change line that are made only when first needed. Each late part is
 * inserted relative to the value, so the order stays label, value, placeholder, caption, change
 * line whatever order they are created in. The value and the change line carry a tone property the
 * style sheet selects on, and setStyleProperty repolishes only when that property changes.
 * follow() ties the placeholder to a LoadSlot's first load. A clickable card turns a left click
 * released inside it, Space or Enter into clicked().
 */
#include "ui/shell/widgets/statcard.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace orvala {

StatCard::StatCard(const QString &label, const QString &caption, Tone tone, QWidget *parent)
    : QFrame(parent), m_tone(tone)
{
    // The objectName starts as statCard; addStatCardRow replaces it with the spec's name.
    setObjectName(QStringLiteral("statCard"));
    setProperty("role", QStringLiteral("card"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 12, 14, 12);
    m_layout->setSpacing(4);
    m_label = plainLabel(label, this, QStringLiteral("statLabel"));
    m_label->setProperty("tone", QStringLiteral("secondary"));
    m_layout->addWidget(m_label);
    m_value = plainLabel(QStringLiteral("0"), this, QStringLiteral("statValue"));
    m_value->setProperty("textSize", QStringLiteral("figure"));
    m_value->setProperty("tone", toneStyleName(tone));
    m_layout->addWidget(m_value);
    // The placeholder, the caption and the change line are made when first
    // shown: a dashboard holds many cards, most without some of them.
    setCaption(caption);
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void StatCard::setCaption(const QString &caption)
{
    // No label is made for an empty caption until a non-empty one arrives; after that, an empty
    // caption hides the label rather than removing it.
    if (!m_caption && caption.isEmpty())
        return;
    if (!m_caption) {
        m_caption = plainLabel({}, "statCaption", this, "muted");
        m_caption->setProperty("textSize", QStringLiteral("small"));
        // Goes right after the placeholder when one exists, otherwise right after the value, so
        // the caption stays below whichever stands for the figure.
        m_layout->insertWidget(m_layout->indexOf(m_placeholder ? static_cast<QWidget *>(m_placeholder) : m_value) + 1,
                               m_caption);
    }
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void StatCard::setTone(Tone tone)
{
    m_tone = tone;
    setStyleProperty(m_value, "tone", toneStyleName(tone));
    // The outline follows the card's tone, so it is redone only when the card is active.
    if (m_active)
        applyActive();
}

void StatCard::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

void StatCard::setActive(bool active)
{
    m_active = active;
    applyActive();
}

void StatCard::applyActive()
{
    const QString tone = toneStyleName(m_tone);
    setStyleProperty(this, "active",
                     !m_active                                 ? QString()
                     : tone.isEmpty() || m_tone == Tone::Muted ? QStringLiteral("accent")
                                                               : tone);
}

void StatCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the card, so pressing and then dragging off before letting go
    // emits nothing.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void StatCard::keyPressEvent(QKeyEvent *event)
{
    if (m_clickable
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

std::optional<QString> StatCard::deltaLabel(double current, double previous)
{
    // A previous value of 0 would divide by zero, and a NaN or infinite input gives no usable
    // percent, so none of these gets a label.
    if (previous == 0 || !std::isfinite(current) || !std::isfinite(previous))
        return std::nullopt;
    // Dividing by the absolute previous value keeps the arrow on the direction of the change:
    // current -50 against previous -100 gives 50 / 100 * 100 = 50, so "▲ 50,0%".
    const double change = (current - previous) / std::abs(previous) * 100;
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    const QString amount = ptBr.toString(std::abs(change), 'f', 1) + QLatin1Char('%');
    // The comparison is made after rounding to one decimal: 100.04 against 100 is 0.04%, which
    // shows as "0,0%", so it reads "= 0,0%" and not an up arrow.
    if (amount == ptBr.toString(0.0, 'f', 1) + QLatin1Char('%'))
        return QStringLiteral("= ") + amount;
    return (change > 0 ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + amount;
}

Tone StatCard::deltaTone(double current, double previous, bool higherIsBetter)
{
    const std::optional<QString> text = deltaLabel(current, previous);
    if (!text || text->startsWith(u'='))
        return Tone::Muted;
    // With higherIsBetter false the tones swap: a cost falling from 200 to 150 has up false, which
    // equals higherIsBetter, so the tone is Success.
    const bool up = current > previous;
    return up == higherIsBetter ? Tone::Success : Tone::Danger;
}

void StatCard::setDelta(double current, double previous, bool higherIsBetter)
{
    const std::optional<QString> text = deltaLabel(current, previous);
    if (!text) {
        // An input with no label hides any earlier change line instead of leaving a stale one.
        clearDelta();
        return;
    }
    if (!m_delta) {
        m_delta = plainLabel({}, this, QStringLiteral("statDelta"));
        m_delta->setProperty("textSize", QStringLiteral("small"));
        m_layout->addWidget(m_delta);
    }
    m_delta->setText(*text + QStringLiteral(" vs período anterior"));
    setStyleProperty(m_delta, "tone", toneStyleName(deltaTone(current, previous, higherIsBetter)));
    m_delta->show();
}

void StatCard::clearDelta()
{
    if (!m_delta)
        return;
    // The label is kept and only hidden, so deltaText() reports empty until the next setDelta.
    m_delta->clear();
    m_delta->hide();
}

void StatCard::follow(LoadSlot *slot)
{
    // Drops every connection from the previous slot to this card, so only the newest slot drives
    // the placeholder.
    if (m_slot)
        disconnect(m_slot, nullptr, this, nullptr);
    m_slot = slot;
    // m_slot is a QPointer, so after the slot is destroyed it reads null and the placeholder is
    // hidden; once a load has answered, later reloads keep the last value on view.
    auto update = [this] { setPlaceholder(m_slot && m_slot->isLoading() && !m_slot->loadedOnce()); };
    connect(slot, &LoadSlot::stateChanged, this, update);
    update();
}

void StatCard::setPlaceholder(bool shown)
{
    if (!m_placeholder && shown) {
        m_placeholder = new QFrame(this);
        m_placeholder->setObjectName(QStringLiteral("statPlaceholder"));
        m_placeholder->setProperty("role", QStringLiteral("placeholder"));
        m_placeholder->setFixedHeight(26);
        m_layout->insertWidget(m_layout->indexOf(m_value) + 1, m_placeholder);
    }
    if (m_placeholder)
        m_placeholder->setVisible(shown);
    // The bar takes the value's place, so the two are never visible together.
    m_value->setVisible(!shown);
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::caption() const
{
    return m_caption ? m_caption->text() : QString();
}

QString StatCard::deltaText() const
{
    return !m_delta || m_delta->isHidden() ? QString() : m_delta->text();
}

bool StatCard::placeholderShown() const
{
    return m_placeholder && !m_placeholder->isHidden();
}

QList<StatCard *> addStatCardRow(QBoxLayout *into, QWidget *parent, const QList<StatCardSpec> &specs)
{
    auto *row = new QHBoxLayout;
    QList<StatCard *> cards;
    // Each card is parented to `parent`, while the row layout only arranges them; the returned
    // list follows the order of `specs`.
    for (const StatCardSpec &spec : specs) {
        auto *card = new StatCard(spec.label, spec.caption, spec.tone, parent);
        card->setObjectName(spec.name);
        row->addWidget(card);
        cards.append(card);
    }
    into->addLayout(row);
    return cards;
}

} // namespace orvala
