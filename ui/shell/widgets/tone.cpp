#include "ui/shell/widgets/tone.h"

#include <QApplication>
#include <QPalette>

namespace orvala {

QColor toneColour(Tone tone)
{
    const QPalette palette = QApplication::palette();
    if (tone == Tone::Neutral)
        return palette.color(QPalette::Text);
    if (tone == Tone::Muted)
        return palette.color(QPalette::PlaceholderText);
    // The light theme's tokens on a light window, the dark theme's otherwise;
    // built once each, as cells ask for them while they paint.
    static const theme::Theme light = theme::Theme::named(QStringLiteral("light"));
    static const theme::Theme dark = theme::Theme::named(QStringLiteral("dark"));
    const bool isLight = palette.color(QPalette::Window).lightness() > 128;
    return toneColour(tone, isLight ? light : dark);
}

} // namespace orvala
