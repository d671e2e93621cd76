/*
 * Builds the Comercial module's descriptor. Each menu item pairs an id, a label, an icon name and
 * a flag with a factory lambda. The shell can call a factory later with a parent widget, and the
 * view it creates is returned with that widget as its Qt parent. The lambdas copy the context, and
 * each passes the view only the parts it takes: the catalogue always, then the toasts or the
 * themes.
 */
#include "ui/sales/salesmodule.h"

#include "ui/sales/cashregistersview.h"
#include "ui/sales/customersview.h"
#include "ui/sales/issuednfeview.h"
#include "ui/sales/pdvgroupsview.h"
#include "ui/sales/pricetablesview.h"
#include "ui/sales/salesdashboardview.h"
#include "ui/sales/salesordersview.h"
#include "ui/sales/salesreportsview.h"
#include "ui/sales/salessettingsview.h"
#include "ui/sales/taxrulesview.h"
#include "ui/shell/widgets/toasthost.h"

namespace orvala::sales {

ModuleDescriptor salesModule(const ModuleContext &context)
{
    // Each factory keeps its own copy of the context (references and a
    // guarded pointer), so a descriptor may outlive the call that built it.
    const auto dashboard = [context](QWidget *parent) -> QWidget * {
        // Only the dashboard takes the theme manager, which it needs for its charts. It is also
        // not given toasts.
        return new SalesDashboardView(context.catalogue, context.themes, parent);
    };
    const auto issuedNfe = [context](QWidget *parent) -> QWidget * {
        // The NF-e, reports and price-table views take only the catalogue and report nothing on
        // toasts.
        return new IssuedNfeView(context.catalogue, parent);
    };
    const auto reports = [context](QWidget *parent) -> QWidget * {
        return new SalesReportsView(context.catalogue, parent);
    };
    const auto orders = [context](QWidget *parent) -> QWidget * {
        return new SalesOrdersView(context.catalogue, context.toasts, parent);
    };
    const auto customers = [context](QWidget *parent) -> QWidget * {
        return new CustomersView(context.catalogue, context.toasts, parent);
    };
    const auto registers = [context](QWidget *parent) -> QWidget * {
        return new CashRegistersView(context.catalogue, context.toasts, parent);
    };

    const auto pdvGroups = [context](QWidget *parent) -> QWidget * {
        return new PdvGroupsView(context.catalogue, context.toasts, parent);
    };
    const auto taxes = [context](QWidget *parent) -> QWidget * {
        return new TaxRulesView(context.catalogue, context.toasts, parent);
    };

    const auto priceTables = [context](QWidget *parent) -> QWidget * {
        return new PriceTablesView(context.catalogue, parent);
    };
    const auto settings = [context](QWidget *parent) -> QWidget * {
        return new SalesSettingsView(context.catalogue, context.toasts, parent);
    };

    // The descriptor is filled field by field and returned by value, so the caller owns it and its
    // copied factories.
    ModuleDescriptor module;
    module.id = QStringLiteral("comercial");
    module.name = QStringLiteral("Comercial");
    module.accent = QStringLiteral("indigo");
    module.icon = QStringLiteral("cart");
    // Each entry reads id, menu label, icon name, a flag and factory. Only "grupos-pdv" sets the
    // flag to true. The item "produtos" opens the price-table view.
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel Comercial"), QStringLiteral("dashboard"), false,
         dashboard},
        {QStringLiteral("pedidos"), QStringLiteral("Pedidos de Venda"), QStringLiteral("cart"), false, orders},
        {QStringLiteral("nfe"), QStringLiteral("Emitir NF-e"), QStringLiteral("file-text"), false, issuedNfe},
        {QStringLiteral("clientes"), QStringLiteral("Clientes"), QStringLiteral("users"), false, customers},
        {QStringLiteral("produtos"), QStringLiteral("Tabela de Preços"), QStringLiteral("tag"), false, priceTables},
        {QStringLiteral("caixa"), QStringLiteral("Caixa de Vendas"), QStringLiteral("cash"), false, registers},
        {QStringLiteral("grupos-pdv"), QStringLiteral("Grupos no PDV"), QStringLiteral("layers"), true, pdvGroups},
        {QStringLiteral("tributacao"), QStringLiteral("Tributação"), QStringLiteral("percent"), false, taxes},
        {QStringLiteral("relatorios"), QStringLiteral("Relatórios"), QStringLiteral("bar-chart"), false, reports},
        {QStringLiteral("impressao"), QStringLiteral("Impressão"), QStringLiteral("printer"), false, {}},
        {QStringLiteral("config"), QStringLiteral("Configurações"), QStringLiteral("settings"), false, settings},
    };
    return module;
}

} // namespace orvala::sales
