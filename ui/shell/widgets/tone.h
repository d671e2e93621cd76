#pragma once

// The meaning of a colour in a view: status texts, row tints, badges, cards
// and alerts name a tone, never a colour. The theme decides what each tone
// looks like, so a theme change recolours them all.

#include "ui/shell/theme/theme.h"

#include <QColor>
#include <QString>

namespace orvala {

enum class Tone {
    Neutral, // the normal text colour
    Info,
    Success,
    Warning,
    Danger,
    Muted,
};

// The tone's colour in `theme`.
inline QColor toneColour(Tone tone, const theme::Theme &theme)
{
    switch (tone) {
    case Tone::Info:
        return theme.color(theme::Token::Info);
    case Tone::Success:
        return theme.color(theme::Token::Success);
    case Tone::Warning:
        return theme.color(theme::Token::Warning);
    case Tone::Danger:
        return theme.color(theme::Token::Danger);
    case Tone::Muted:
        return theme.color(theme::Token::TextMuted);
    case Tone::Neutral:
        break;
    }
    return theme.color(theme::Token::TextPrimary);
}

// The tone's colour for text and badges in the theme now applied (read from
// the application palette: list cells have no theme object at hand).
QColor toneColour(Tone tone);

// The value of the style sheet's `tone` property for labels in that tone
// (empty: the normal text colour).
inline QString toneStyleName(Tone tone)
{
    switch (tone) {
    case Tone::Info:
        return QStringLiteral("info");
    case Tone::Success:
        return QStringLiteral("success");
    case Tone::Warning:
        return QStringLiteral("warning");
    case Tone::Danger:
        return QStringLiteral("danger");
    case Tone::Muted:
        return QStringLiteral("muted");
    case Tone::Neutral:
        break;
    }
    return {};
}

} // namespace orvala
