/*
 * Builds the product editor's record as a flat JSON object from one ordered table of field names
 * and new-product values. defaultProductRecord copies the table as it stands.
 * normaliseProductRecord takes each table field from the server's record and falls back to the
 * table's value. adjustmentPreview turns a typed desired balance and the known total into the
 * difference and its caption.
 */
#include "ui/inventory/productrecord.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/shell/widgets/formatters.h"

#include <QJsonValue>

#include <cmath>

namespace orvala::inventory {

namespace {

// One entry of kFields: the JSON key and the value a new product gets for it.
struct FieldDefault
{
    const char *key;
    QJsonValue value;
};

// The record's fields in the form's order. The price, cost, status and unit
// take their default when missing, like the rest: a save after a load that
// lacked them must not deactivate the product or zero its prices.
const FieldDefault kFields[] = {
    {"nome", QString()},
    {"tipitns", QStringLiteral("P")},
    {"codbrras", QString()},
    {"codint", QString()},
    {"numprodfab", QString()},
    {"codund", 0},
    {"codundent", 0},
    {"codctaprd", 0},
    {"codfbrcant", 0},
    {"codtrib", 0},
    {"obs", QString()},
    {"localz", QString()},
    {"modelo", QString()},
    {"abnt", QString()},
    {"multemp", QStringLiteral("T")},
    {"staprod", true},
    {"vlrvnd", 0},
    {"vlrcustounit", 0},
    {"vlrmaxdesc", 0},
    {"trvvlrvnd", false},
    {"undcnv", 1},
    {"ncm", QString()},
    {"cest", QString()},
    {"aliqnfse", 0},
    {"codnfse", QString()},
    {"cbenef", QString()},
    {"stactrlsldo", false},
    {"lotectrl", false},
    {"ctrlstq", true},
    {"stqngtv", QStringLiteral("N")},
    {"calcpeso", false},
    {"calcst", false},
    {"peso", 0},
    {"estmin", 0},
    {"img", QString()},
};

} // namespace

QJsonObject defaultProductRecord()
{
    QJsonObject record;
    for (const FieldDefault &f : kFields)
        record.insert(QLatin1String(f.key), f.value);
    return record;
}

QJsonObject normaliseProductRecord(const QJsonObject &server)
{
    QJsonObject record;
    for (const FieldDefault &f : kFields) {
        const QJsonValue v = server.value(QLatin1String(f.key));
        // Both an absent key and JSON null fall back to the default. For example, {"staprod":
        // null, "extra": 1} yields staprod true and drops extra, since only kFields keys are
        // copied.
        const bool missing = v.isUndefined() || v.isNull();
        record.insert(QLatin1String(f.key), missing ? f.value : v);
    }
    return record;
}

std::optional<AdjustmentPreview> adjustmentPreview(const QString &typed, std::optional<double> currentTotal)
{
    const std::optional<double> wanted = fmt::parseNumber(typed);
    // No preview while the entry does not parse or no balance has loaded yet.
    if (!wanted || !currentTotal)
        return std::nullopt;
    AdjustmentPreview preview;
    preview.difference = *wanted - *currentTotal;
    // The 0.0001 tolerance absorbs floating-point noise. For example, a total of 100 and a typed
    // 97 give a difference of −3, which picks the "↓ saída" caption.
    preview.correct = std::abs(preview.difference) < 0.0001;
    if (preview.correct)
        preview.text = QStringLiteral("✓ Saldo já está correto");
    else
        preview.text = QStringLiteral("Ajuste: %1 (%2)")
                           .arg(format::signedQuantity(preview.difference),
                                preview.difference > 0 ? QStringLiteral("↑ entrada") : QStringLiteral("↓ saída"));
    return preview;
}

} // namespace orvala::inventory
