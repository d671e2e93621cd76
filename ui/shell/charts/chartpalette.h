#pragma once

#include <QColor>

namespace orvala::charts {

// The ten colours that slices, bars and rows take in turn.
constexpr int kPaletteSize = 10;
// Colour k of the palette, k taken modulo 10.
QColor paletteColour(int k);
// The default colour of line charts (palette colour 0).
QColor defaultLineColour();

} // namespace orvala::charts
