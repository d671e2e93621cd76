#pragma once

// What the stock movement and document commands share: the balance a
// change would leave at a location, refused for products that may not go
// below zero, and quantities written the Brazilian way.

#include "server/commandtable.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvala::server::stock {

// A change of a product's balance at one location.
struct BalanceChange
{
    qint64 product = 0;
    qint64 location = 0;
    double delta = 0;
};

// Nothing when the changes (summed per product and location) leave every
// product with stqngtv 'N' at 0 or more wherever they lower its balance;
// else "Saldo insuficiente em {local}: disponível {x}" for the first
// location that would go below zero, or the internal error.
std::optional<QString> shortage(CommandContext &ctx, const QList<BalanceChange> &changes);

// A quantity as "1.234,5" (at most three decimals).
QString quantityText(double value);

// The moment written on a new movement: today's date with the time of day.
QString movementStamp(CommandContext &ctx);

} // namespace orvala::server::stock
