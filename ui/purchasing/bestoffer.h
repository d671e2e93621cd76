#pragma once

// The best offer of a quotation item: the lowest unit price, the earlier
// offer (in the server's order) winning a tie. Only offers with a price
// compete: an absent or unreadable price never wins.

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace orvala::purchasing {

// The unit price of an offer, when it has one (a number or numeric text).
std::optional<double> offerPrice(const QJsonObject &offer);
// Index of the best offer in `offers`, or -1 when none has a price.
int bestOffer(const QJsonArray &offers);

} // namespace orvala::purchasing
