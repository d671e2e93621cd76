#pragma once

#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::purchasing {

// The Compras module: its menu and the view of each item.
ModuleDescriptor purchasingModule();

} // namespace orvala::purchasing
