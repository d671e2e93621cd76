#pragma once

// The product record of the editor as plain data: a new product's values,
// the normalisation of a record loaded from the server, and the preview of
// a balance adjustment. No widgets here.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvala::inventory {

// Every field of the record with a new product's value.
QJsonObject defaultProductRecord();

// A record from `produto.obter` as the form holds it: every field of the
// record, a missing or null one taking the new product's value; fields the
// record does not have are dropped.
QJsonObject normaliseProductRecord(const QJsonObject &server);

// The line under "Saldo Desejado *": nothing until the entry reads as a
// number and the current total is known.
struct AdjustmentPreview
{
    bool correct = false; // within 0.0001 of the current total
    double difference = 0;
    QString text; // "✓ Saldo já está correto" or "Ajuste: +2,5 (↑ entrada)"
};
std::optional<AdjustmentPreview> adjustmentPreview(const QString &typed, std::optional<double> currentTotal);

} // namespace orvala::inventory
