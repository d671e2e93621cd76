#pragma once

#include "frame/moduledescriptor.h"

namespace orvala::inventory {

// The Estoque module: its menu and the view of each item.
ModuleDescriptor inventoryModule();

} // namespace orvala::inventory
