/*
 * Maps tones to colour names and resolves a name to a shade for the current look. The look is
 * inferred from the lightness of the application palette's window colour, not from ThemeManager.
 * Badge builds its own style sheet from that shade (text and border in it, a translucent fill of
 * it) and rebuilds it on palette changes, which is how it follows theme switches.
 */
#include "ui/shell/widgets/badge.h"

#include "ui/shell/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

namespace orvala {

QString badgeColourOf(Tone tone)
{
    switch (tone) {
    case Tone::Info:
        return QStringLiteral("blue");
    case Tone::Success:
        return QStringLiteral("green");
    case Tone::Warning:
        return QStringLiteral("amber");
    case Tone::Danger:
        return QStringLiteral("red");
    case Tone::Muted:
        return QStringLiteral("gray");
    case Tone::Neutral:
        break;
    }
    // Neutral, and any value the switch does not list, fall back to zinc.
    return QStringLiteral("zinc");
}

QColor shadeColour(const QString &colourName)
{
    // Lightness runs 0 to 255, and above 128 counts as light. Only the `light` and `dark` themes
    // are consulted, whatever name the applied theme has.
    const bool light = QApplication::palette().color(QPalette::Window).lightness() > 128;
    return theme::Theme::named(light ? QStringLiteral("light") : QStringLiteral("dark")).shade(colourName);
}

Badge::Badge(const QString &text, const QString &colourName, QWidget *parent) : QLabel(parent), m_colour(colourName)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    restyle();
}

void Badge::setColourName(const QString &colourName)
{
    m_colour = colourName;
    restyle();
}

void Badge::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The flag ignores palette changes that arrive while restyle() is setting its own sheet, so
    // setting the sheet cannot start restyle() again.
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
}

void Badge::restyle()
{
    m_restyling = true;
    const QColor c = shadeColour(m_colour);
    QColor fill = c;
    // Alpha 38 of 255 gives a fill of about 15 % of the shade.
    fill.setAlpha(38);
    // %1 is used twice, so the text and the border share the same opaque shade.
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border: 1px solid %1;"
                                 " border-radius: 9px; padding: 1px 8px; font-size: 11px; font-weight: 600; }")
                      .arg(c.name())
                      .arg(fill.red())
                      .arg(fill.green())
                      .arg(fill.blue())
                      .arg(fill.alpha()));
    m_restyling = false;
}

} // namespace orvala
