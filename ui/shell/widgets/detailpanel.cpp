/*
 * Closing the panel clears m_open and invalidates each slot's sequence, so callbacks still pending
 * from request() return without acting.
 */
#include "ui/shell/widgets/detailpanel.h"

namespace orvala {

DetailPanel::DetailPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("detailPanel"));
    setProperty("role", QStringLiteral("detail"));
    setAutoFillBackground(true);
}

void DetailPanel::closePanel()
{
    m_open = false;
    for (LoadSequence &sequence : m_slots)
        sequence.invalidate();
}

} // namespace orvala
