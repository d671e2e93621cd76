/*
 * Builds the descriptor of the Estoque module: its id, name, accent colour, icon and ten menu
 * items. Each item pairs a key, a title and an icon name with a factory that creates that item's
 * view under the parent the shell passes in. Each factory captures a copy of the module context,
 * so it stays usable after inventoryModule returns. The catalogue, themes or toasts each view
 * needs come from that copy.
 */
#include "ui/inventory/inventorymodule.h"

#include "ui/inventory/criticalitemsview.h"
#include "ui/inventory/documentsview.h"
#include "ui/inventory/inventorydashboardview.h"
#include "ui/inventory/inventoryreportsview.h"
#include "ui/inventory/labelsview.h"
#include "ui/inventory/movementsview.h"
#include "ui/inventory/productsview.h"
#include "ui/inventory/producttaxview.h"
#include "ui/inventory/quicklookupview.h"
#include "ui/inventory/stockconfigview.h"
#include "ui/shell/widgets/toasthost.h"

namespace orvala::inventory {

ModuleDescriptor inventoryModule(const ModuleContext &context)
{
    // A view is created only when its factory is called. The dashboard alone also gets the themes.
    // The critical-items, quick lookup and reports views get only the catalogue. Every other view
    // also gets context.toasts for its messages.
    const auto dashboard = [context](QWidget *parent) -> QWidget * {
        return new InventoryDashboardView(context.catalogue, context.themes, parent);
    };
    const auto critical = [context](QWidget *parent) -> QWidget * {
        return new CriticalItemsView(context.catalogue, parent);
    };
    const auto lookup = [context](QWidget *parent) -> QWidget * {
        return new QuickLookupView(context.catalogue, parent);
    };
    const auto products = [context](QWidget *parent) -> QWidget * {
        return new ProductsView(context.catalogue, context.toasts, parent);
    };
    const auto movements = [context](QWidget *parent) -> QWidget * {
        return new MovementsView(context.catalogue, context.toasts, parent);
    };
    const auto documents = [context](QWidget *parent) -> QWidget * {
        return new DocumentsView(context.catalogue, context.toasts, parent);
    };
    const auto taxes = [context](QWidget *parent) -> QWidget * {
        return new ProductTaxView(context.catalogue, context.toasts, parent);
    };
    const auto config = [context](QWidget *parent) -> QWidget * {
        return new StockConfigView(context.catalogue, context.toasts, parent);
    };

    const auto labels = [context](QWidget *parent) -> QWidget * {
        return new LabelsView(context.catalogue, context.toasts, parent);
    };

    const auto reports = [context](QWidget *parent) -> QWidget * {
        return new InventoryReportsView(context.catalogue, parent);
    };

    // Each entry gives the item key, its title, its icon name, a flag that is true only for
    // Relatórios, and one of the factories defined above.
    ModuleDescriptor module;
    module.id = QStringLiteral("estoque");
    module.name = QStringLiteral("Estoque");
    module.accent = QStringLiteral("blue");
    module.icon = QStringLiteral("package");
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel de Estoque"), QStringLiteral("dashboard"), false,
         dashboard},
        {QStringLiteral("produtos"), QStringLiteral("Produtos"), QStringLiteral("package"), false, products},
        {QStringLiteral("tributacao"), QStringLiteral("Tributações"), QStringLiteral("percent"), false, taxes},
        {QStringLiteral("movimentos"), QStringLiteral("Movimentações"), QStringLiteral("arrows"), false, movements},
        {QStringLiteral("inventario"), QStringLiteral("Inventário"), QStringLiteral("box"), false, documents},
        {QStringLiteral("criticos"), QStringLiteral("Itens Críticos"), QStringLiteral("alert"), false, critical},
        {QStringLiteral("consulta"), QStringLiteral("Consulta Rápida"), QStringLiteral("search"), false, lookup},
        {QStringLiteral("codigos"), QStringLiteral("Etiquetas / QR"), QStringLiteral("barcode"), false, labels},
        {QStringLiteral("relatorios"), QStringLiteral("Relatórios"), QStringLiteral("bar-chart"), true, reports},
        {QStringLiteral("config"), QStringLiteral("Configurações"), QStringLiteral("settings"), false, config},
    };
    return module;
}

} // namespace orvala::inventory
