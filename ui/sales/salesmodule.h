#pragma once

#include "ui/shell/frame/modulecontext.h"
#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::sales {

// The Comercial module: its menu, each item with the factory of its view. The
// views send their commands through the context's catalogue and report
// action results on its toasts.
ModuleDescriptor salesModule(const ModuleContext &context);

} // namespace orvala::sales
