/*
 * Stacks a title and a text label and paints its own rounded background in the tone's colour. The
 * tone sets a style property on the title, and paintEvent draws the fill at 12 % and the border at
 * 55 % opacity of toneColour. Both labels start hidden and appear only once given non-empty text.
 */
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace orvala {

Callout::Callout(QWidget *parent) : QFrame(parent)
{
    // The role property lets the application style sheet select callouts.
    setProperty("role", QStringLiteral("callout"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(4);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("calloutTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("calloutText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setProperty("tone", QStringLiteral("secondary"));
    // Hidden until given text, so an empty line takes no space in the layout.
    m_title->hide();
    m_text->hide();
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    // Called although m_tone already defaults to Info, so that the title gets its tone property
    // from the start.
    setTone(Tone::Info);
}

void Callout::setTone(Tone tone)
{
    m_tone = tone;
    setStyleProperty(m_title, "tone", toneStyleName(tone));
    // paintEvent reads m_tone, so the background must be repainted after a change.
    update();
}

void Callout::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void Callout::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

QString Callout::title() const
{
    return m_title->text();
}

QString Callout::text() const
{
    return m_text->text();
}

void Callout::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const QColor colour = toneColour(m_tone);
    QColor fill = colour;
    fill.setAlphaF(0.12);
    QColor border = colour;
    border.setAlphaF(0.55);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1 px pen inside the widget and on the pixel grid; the corner
    // radius is 10.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace orvala
