/*
 * Reads each offer's unit price from vlrunit, as a JSON number or as trimmed numeric text that
 * parses to a finite value, and returns the index of the cheapest offer.
 */
#include "ui/purchasing/bestoffer.h"

#include <cmath>

namespace orvala::purchasing {

std::optional<double> offerPrice(const QJsonObject &offer)
{
    const QJsonValue value = offer.value(u"vlrunit");
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

int bestOffer(const QJsonArray &offers)
{
    int best = -1;
    double lowest = 0;
    for (qsizetype i = 0; i < offers.size(); ++i) {
        const std::optional<double> price = offerPrice(offers.at(i).toObject());
        // The strict comparison keeps the earlier offer on a tie. lowest starts at 0 but is only
        // compared once best is set.
        if (price && (best < 0 || *price < lowest)) {
            best = static_cast<int>(i);
            lowest = *price;
        }
    }
    return best;
}

} // namespace orvala::purchasing
