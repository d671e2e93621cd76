#pragma once

#include "frame/moduledescriptor.h"

namespace orvala::sales {

// The Comercial module: its menu and the view of each item.
ModuleDescriptor salesModule();

} // namespace orvala::sales
