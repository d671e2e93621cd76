#pragma once

// The meaning of a colour in a view: row tints, badges and coloured cells
// name a tone, never a colour. The theme decides what each tone looks like.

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

// The tone's colour for text and badges in the theme now applied.
QColor toneColour(Tone tone);
// The theme shade a tone is drawn with ("emerald", "red"…; empty for Neutral).
QString toneShade(Tone tone);

} // namespace orvala
