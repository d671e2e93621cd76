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
        sales::salesModule(context),     purchasing::purchasingModule(context), inventory::inventoryModule(context),
        finance::financeModule(context), setup::setupModule(context),
    };
}

} // namespace orvala
