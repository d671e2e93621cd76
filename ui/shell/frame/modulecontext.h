#pragma once

#include "ui/shell/widgets/toasthost.h"

#include <QPointer>

namespace orvala {

class AppStore;
class CommandCatalogue;

namespace theme {
class ThemeManager;
}

// What a module's menu items may hand to their views: the server commands,
// the toasts that report an action's result (gone once the window is; views
// check before use), and the application store with the signed-in company,
// user and sales parameters, and the theme. Made once by the application;
// everything it names outlives every view.
struct ModuleContext
{
    CommandCatalogue &catalogue;
    QPointer<ToastHost> toasts;
    AppStore &store;
    theme::ThemeManager &themes;
};

} // namespace orvala
