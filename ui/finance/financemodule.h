#pragma once

#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::finance {

// The Financeiro module: its menu and the view of each item.
ModuleDescriptor financeModule();

} // namespace orvala::finance
