/*
 * Sums the unit cost and its additions into the net cost, rounded to 4 decimals; with markup 25
 * and net cost 10 the sale price becomes 12.5.
 */
#include "ui/inventory/pricecalc.h"

#include <cmath>

namespace orvala::inventory {

namespace {

double round4(double v)
{
    return std::round(v * 10000) / 10000;
}

} // namespace

PriceFigures recalculated(PriceFigures f)
{
    f.vlrcustoliquido = round4(f.vlrcustounit + f.vlripi + f.vlricms + f.vlroutros + f.vlrfrete);
    if (f.marckp > 0 && f.vlrcustoliquido > 0)
        f.vlrprc = round4(f.vlrcustoliquido * (1 + f.marckp / 100));
    return f;
}

} // namespace orvala::inventory
