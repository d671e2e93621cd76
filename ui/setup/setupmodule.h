#pragma once

#include "ui/shell/frame/moduledescriptor.h"

namespace orvala::setup {

// The Setup module: its menu and the view of each item.
ModuleDescriptor setupModule();

} // namespace orvala::setup
