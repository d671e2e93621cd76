#include "ui/shell/widgets/statcard.h"

#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loadslot.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace orvala {

namespace {

void setToneProperty(QLabel *label, Tone tone)
{
    label->setProperty("tone", toneStyleName(tone));
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace

StatCard::StatCard(const QString &label, const QString &caption, Tone tone, QWidget *parent)
    : QFrame(parent), m_tone(tone)
{
    setObjectName(QStringLiteral("statCard"));
    setProperty("role", QStringLiteral("card"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    m_label = plainLabel(label, this, QStringLiteral("statLabel"));
    m_label->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(m_label);
    m_value = plainLabel(QStringLiteral("0"), this, QStringLiteral("statValue"));
    m_value->setProperty("textSize", QStringLiteral("figure"));
    layout->addWidget(m_value);
    m_placeholder = new QFrame(this);
    m_placeholder->setObjectName(QStringLiteral("statPlaceholder"));
    m_placeholder->setProperty("role", QStringLiteral("placeholder"));
    m_placeholder->setFixedHeight(26);
    m_placeholder->hide();
    layout->addWidget(m_placeholder);
    m_caption = plainLabel(caption, this, QStringLiteral("statCaption"));
    m_caption->setProperty("tone", QStringLiteral("muted"));
    m_caption->setProperty("textSize", QStringLiteral("small"));
    m_caption->setVisible(!caption.isEmpty());
    layout->addWidget(m_caption);
    m_delta = plainLabel({}, this, QStringLiteral("statDelta"));
    m_delta->setProperty("textSize", QStringLiteral("small"));
    m_delta->hide();
    layout->addWidget(m_delta);
    setToneProperty(m_value, tone);
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void StatCard::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void StatCard::setTone(Tone tone)
{
    m_tone = tone;
    setToneProperty(m_value, tone);
    if (m_active)
        repolish();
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
    repolish();
}

void StatCard::repolish()
{
    const QString tone = toneStyleName(m_tone);
    setProperty("active", !m_active                                 ? QString()
                          : tone.isEmpty() || m_tone == Tone::Muted ? QStringLiteral("accent")
                                                                    : tone);
    style()->unpolish(this);
    style()->polish(this);
}

void StatCard::mouseReleaseEvent(QMouseEvent *event)
{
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
    if (previous == 0 || !std::isfinite(current) || !std::isfinite(previous))
        return std::nullopt;
    const double change = (current - previous) / std::abs(previous) * 100;
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    const QString amount = ptBr.toString(std::abs(change), 'f', 1) + QLatin1Char('%');
    if (amount == ptBr.toString(0.0, 'f', 1) + QLatin1Char('%'))
        return QStringLiteral("= ") + amount;
    return (change > 0 ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + amount;
}

Tone StatCard::deltaTone(double current, double previous, bool higherIsBetter)
{
    const std::optional<QString> text = deltaLabel(current, previous);
    if (!text || text->startsWith(u'='))
        return Tone::Muted;
    const bool up = current > previous;
    return up == higherIsBetter ? Tone::Success : Tone::Danger;
}

void StatCard::setDelta(double current, double previous, bool higherIsBetter)
{
    const std::optional<QString> text = deltaLabel(current, previous);
    if (!text) {
        clearDelta();
        return;
    }
    m_delta->setText(*text + QStringLiteral(" vs período anterior"));
    setToneProperty(m_delta, deltaTone(current, previous, higherIsBetter));
    m_delta->show();
}

void StatCard::clearDelta()
{
    m_delta->clear();
    m_delta->hide();
}

void StatCard::follow(LoadSlot *slot)
{
    if (m_slot)
        disconnect(m_slot, nullptr, this, nullptr);
    m_slot = slot;
    auto update = [this] { setPlaceholder(m_slot && m_slot->isLoading() && !m_slot->loadedOnce()); };
    connect(slot, &LoadSlot::stateChanged, this, update);
    update();
}

void StatCard::setPlaceholder(bool shown)
{
    m_placeholder->setVisible(shown);
    m_value->setVisible(!shown);
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::caption() const
{
    return m_caption->text();
}

QString StatCard::deltaText() const
{
    return m_delta->isHidden() ? QString() : m_delta->text();
}

bool StatCard::placeholderShown() const
{
    return !m_placeholder->isHidden();
}

QList<StatCard *> addStatCardRow(QBoxLayout *into, QWidget *parent, const QList<StatCardSpec> &specs)
{
    auto *row = new QHBoxLayout;
    QList<StatCard *> cards;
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
