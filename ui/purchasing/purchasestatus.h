#pragma once

#include "ui/shell/widgets/codetable.h"

namespace orvala::purchasing {

// A purchase's status: A "Aberto", F "Finalizado", C "Cancelado"; any other
// code as sent, neutral.
const CodeTable &purchaseStatuses();

} // namespace orvala::purchasing
