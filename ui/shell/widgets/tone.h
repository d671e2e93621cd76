#pragma once

// The tones that status texts, badges, cards and alerts take. Colours come
// from the theme now applied, so a theme change recolours them all.

#include "ui/shell/theme/theme.h"

#include <QColor>
#include <QString>

namespace orvala {

enum class Tone { Neutral, Info, Success, Warning, Danger, Muted };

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
