/*
 * Holds one shared status table for stock documents, built on the first call, and maps a status
 * code to the actions it allows: "A" allows delete, item edits and finalising, "F" only undo, and
 * any other code allows nothing.
 */
#include "ui/inventory/documentstatus.h"

namespace orvala::inventory {

const CodeTable &documentStatuses()
{
    static const CodeTable table({{QStringLiteral("A"), QStringLiteral("Aberto"), Tone::Warning},
                                  {QStringLiteral("F"), QStringLiteral("Finalizado"), Tone::Success},
                                  {QStringLiteral("C"), QStringLiteral("Cancelado"), Tone::Danger},
                                  {QStringLiteral("L"), QStringLiteral("Liberado"), Tone::Info}});
    return table;
}

DocumentActions documentActions(const QString &status)
{
    if (status == u"A")
        return {true, true, true, false};
    if (status == u"F")
        return {false, false, false, true};
    return {};
}

} // namespace orvala::inventory
