/*
 * Builds the list of module descriptors by calling each module's own factory with the same
 * context. The order of the initializer list is the order every caller gets.
 */
#include "app/allmodules.h"

#include "ui/finance/financemodule.h"
#include "ui/inventory/inventorymodule.h"
#include "ui/purchasing/purchasingmodule.h"
#include "ui/sales/salesmodule.h"
#include "ui/setup/setupmodule.h"

namespace orvala {

QList<ModuleDescriptor> allModules(const ModuleContext &context)
{
    return {
        sales::salesModule(context),           // Comercial
        purchasing::purchasingModule(context), // Compras
        inventory::inventoryModule(context),   // Estoque
        finance::financeModule(context),       // Financeiro
        setup::setupModule(context),           // Setup
    };
}

} // namespace orvala
