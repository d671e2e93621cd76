#pragma once

#include "ui/shell/frame/modulecontext.h"
#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::finance {

// The Financeiro module: its menu, each item with the factory of its view
// over `context` (items without a view show the placeholder).
ModuleDescriptor financeModule(const ModuleContext &context);

} // namespace orvala::finance
