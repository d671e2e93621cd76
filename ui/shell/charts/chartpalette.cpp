/*
 * Maps any index, negative ones included, to one of ten fixed colours.
 */
#include "ui/shell/charts/chartpalette.h"

namespace orvala::charts {

QColor paletteColour(int k)
{
    static const QRgb colours[kPaletteSize] = {0x4080FF, 0x00AA44, 0xCC6600, 0xFF6B35, 0x99CCFF,
                                               0x6A0DAD, 0xFFB84D, 0x00CCCC, 0xCC0044, 0x888888};
    // Adding kPaletteSize after % keeps a negative k in range: k = -1 gives (-1 + 10) % 10 = 9.
    const int i = ((k % kPaletteSize) + kPaletteSize) % kPaletteSize;
    return QColor::fromRgb(colours[i]);
}

QColor defaultLineColour()
{
    return paletteColour(0);
}

} // namespace orvala::charts
