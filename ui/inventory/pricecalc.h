#pragma once

// The cost build-up of a product price: the net cost is the sum of the unit
// cost and the amounts added to it; with a markup and a net cost above 0 the
// sale price follows from them, else it stays as typed.

namespace orvala::inventory {

struct PriceFigures
{
    double vlrcustounit = 0;
    double vlripi = 0;
    double vlricms = 0;
    double vlrfrete = 0;
    double vlroutros = 0;
    double vlrcustoliquido = 0;
    double marckp = 0;
    double vlrprc = 0;
    double descprc = 0;
};

// `figures` after a change of any of them (both results rounded to 4
// decimals).
PriceFigures recalculated(PriceFigures figures);

} // namespace orvala::inventory
