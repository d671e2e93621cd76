#pragma once

#include "ui/shell/frame/modulecontext.h"
#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::purchasing {

// The Compras module: its menu, each item with the factory of its view
// over `context` (items without a view show the placeholder).
ModuleDescriptor purchasingModule(const ModuleContext &context);

} // namespace orvala::purchasing
