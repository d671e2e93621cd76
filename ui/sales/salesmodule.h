#pragma once

#include "ui/shell/frame/moduledescriptor.h"

namespace orvala {
class CommandCatalogue;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// The Comercial module: its menu and the view of each item. The views send
// their commands through `catalogue` and report action results on `toasts`
// (which may be null); both must outlive the views.
ModuleDescriptor salesModule(CommandCatalogue &catalogue, ToastHost *toasts);

} // namespace orvala::sales
