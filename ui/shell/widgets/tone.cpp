#include "ui/shell/widgets/tone.h"

#include "ui/shell/widgets/badge.h"

#include <QApplication>
#include <QPalette>

namespace orvala {

QString toneShade(Tone tone)
{
    switch (tone) {
    case Tone::Info:
        return QStringLiteral("sky");
    case Tone::Success:
        return QStringLiteral("emerald");
    case Tone::Warning:
        return QStringLiteral("amber");
    case Tone::Danger:
        return QStringLiteral("red");
    case Tone::Muted:
        return QStringLiteral("zinc");
    case Tone::Neutral:
        break;
    }
    return {};
}

QColor toneColour(Tone tone)
{
    if (tone == Tone::Neutral)
        return QApplication::palette().color(QPalette::Text);
    if (tone == Tone::Muted)
        return QApplication::palette().color(QPalette::PlaceholderText);
    return shadeColour(toneShade(tone));
}

} // namespace orvala
