/*
 * Builds the status table once, as a function-local static on the first call, and returns that
 * same table on every call.
 */
#include "ui/purchasing/purchasestatus.h"

namespace orvala::purchasing {

const CodeTable &purchaseStatuses()
{
    static const CodeTable table({
        {QStringLiteral("A"), QStringLiteral("Aberto"), Tone::Info},
        {QStringLiteral("F"), QStringLiteral("Finalizado"), Tone::Success},
        {QStringLiteral("C"), QStringLiteral("Cancelado"), Tone::Danger},
    });
    return table;
}

} // namespace orvala::purchasing
