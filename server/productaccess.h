#pragma once

// What the catalogue's commands share: which products and look-up rows the
// session's company may use, and the refusal when it may not.

#include "server/commandtable.h"
#include "server/envelope.h"

#include <QString>

#include <optional>

namespace orvala::server {

// The condition on a product `p` that the session's company sees: its own
// products and those of other companies shared with multemp 'T'. Binds the
// company once.
inline constexpr char kVisibleProduct[] = "(p.empresa_cod = ? OR p.multemp = 'T')";

enum class ProductUse {
    See,   // read it, price it, move its stock
    Change // change its record: only the owning company
};

// Nothing when the company may use product `cod` so; else the refusal
// ("Produto {n} não encontrado").
std::optional<Envelope> checkProduct(CommandContext &ctx, qint64 cod, ProductUse use = ProductUse::See);

// Reads the required key `field` (a whole number from 1) of the request into
// `cod` and checks the product; the refusal when either fails.
std::optional<Envelope> readProduct(CommandContext &ctx, const QString &field, qint64 &cod,
                                    ProductUse use = ProductUse::See);

// Whether row `key` of `table` (its key column `keyColumn`) belongs to the
// session's company; nothing when the query failed.
std::optional<bool> belongsToCompany(CommandContext &ctx, const QString &table, const QString &keyColumn, qint64 key);

// A number given as a JSON number, or nothing (texts, booleans, NaN).
std::optional<double> readNumber(const QJsonObject &data, const QString &key);

} // namespace orvala::server
