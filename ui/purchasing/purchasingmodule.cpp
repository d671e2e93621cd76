/*
 * Builds the Compras module's descriptor: its id, name, accent and icon, plus eight menu items.
 * Five of the items carry a factory lambda that creates the matching view under the parent it is
 * given. Each factory captures the context by value, so it does not depend on the caller's
 * `context` argument staying alive after this function returns.
 */
#include "ui/purchasing/purchasingmodule.h"

#include "ui/purchasing/inboundnfeview.h"
#include "ui/purchasing/purchaseordersview.h"
#include "ui/purchasing/purchasingdashboardview.h"
#include "ui/purchasing/quotationsview.h"
#include "ui/purchasing/suppliersview.h"

namespace orvala::purchasing {

ModuleDescriptor purchasingModule(const ModuleContext &context)
{
    // Each factory keeps its own copy of the context.
    const auto dashboard = [context](QWidget *parent) -> QWidget * {
        return new PurchasingDashboardView(context.catalogue, context.themes, parent);
    };
    const auto orders = [context](QWidget *parent) -> QWidget * {
        return new PurchaseOrdersView(context.catalogue, parent);
    };
    const auto quotations = [context](QWidget *parent) -> QWidget * {
        return new QuotationsView(context.catalogue, parent);
    };
    const auto inbound = [context](QWidget *parent) -> QWidget * {
        return new InboundNfeView(context.catalogue, parent);
    };
    const auto suppliers = [context](QWidget *parent) -> QWidget * {
        return new SuppliersView(context.catalogue, parent);
    };

    ModuleDescriptor module;
    module.id = QStringLiteral("compras");
    module.name = QStringLiteral("Compras");
    module.accent = QStringLiteral("blue");
    module.icon = QStringLiteral("truck");
    // Each item reads as key, shown label, icon, a flag, then the factory. The last three items
    // have an empty factory, so they get no view of their own. "relatorios" is the only item with
    // the flag set to true.
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel de Compras"), QStringLiteral("dashboard"), false,
         dashboard},
        {QStringLiteral("pedidos"), QStringLiteral("Pedidos de Compra"), QStringLiteral("cart"), false, orders},
        {QStringLiteral("fornecedores"), QStringLiteral("Fornecedores"), QStringLiteral("truck"), false, suppliers},
        {QStringLiteral("cotacoes"), QStringLiteral("Cotações"), QStringLiteral("clipboard"), false, quotations},
        {QStringLiteral("nfe-entrada"), QStringLiteral("NF-e de Entrada"), QStringLiteral("download"), false, inbound},
        {QStringLiteral("devolucoes"), QStringLiteral("Devoluções"), QStringLiteral("undo"), false, {}},
        {QStringLiteral("relatorios"), QStringLiteral("Relatórios"), QStringLiteral("bar-chart"), true, {}},
        {QStringLiteral("config"), QStringLiteral("Configurações"), QStringLiteral("settings"), false, {}},
    };
    return module;
}

} // namespace orvala::purchasing
