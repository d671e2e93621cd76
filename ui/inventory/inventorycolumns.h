#pragma once

// The columns the Inventory figures are shown with: whole numbers, money,
// the ABC badge, the critical status, turnover and idle days, each in the
// shared display formats and tones.

#include "ui/shell/widgets/jsontablemodel.h"

namespace orvala::inventory::columns {

// A whole number (rounded): "1.235"; `tone` colours it (none: normal text).
JsonColumn integer(const QString &header, const QString &field, JsonColumn::ToneOf tone = {});
JsonColumn money(const QString &header, const QString &field);
// The product's name, taking the free width.
JsonColumn product(const QString &field = QStringLiteral("nome"));
// The category, "—" when empty.
JsonColumn category();
// A balance coloured as in the critical and replenishment tables.
JsonColumn criticalBalance(const QString &header = QStringLiteral("Saldo"));
// The critical status badge of `status`.
JsonColumn criticalStatus(const QString &header);
// The ABC badge of `curva`.
JsonColumn abcCurve();
// "1,25x", "45d" / "∞" and the turnover band's badge.
JsonColumn turnover();
JsonColumn coverage();
JsonColumn turnoverBand();
// "{days}d" in the idle tone.
JsonColumn idleDays();

} // namespace orvala::inventory::columns
