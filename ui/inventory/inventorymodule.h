#pragma once

#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::inventory {

// The Estoque module: its menu and the view of each item.
ModuleDescriptor inventoryModule();

} // namespace orvala::inventory
