#pragma once

#include "ui/shell/frame/modulecontext.h"
#include "ui/shell/frame/moduledescriptor.h"

#include <QList>

namespace orvala {

// Every module of the client, in the order of the launcher and the menus:
// Comercial, Compras, Estoque, Financeiro, Setup. The one list of modules:
// the desktop client, the screenshot tool and the end-to-end tests all take
// it from here, so a new module is added once.
QList<ModuleDescriptor> allModules(const ModuleContext &context);

} // namespace orvala
