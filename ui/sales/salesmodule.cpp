#include "ui/sales/salesmodule.h"

#include "ui/sales/cashregistersview.h"
#include "ui/sales/customersview.h"
#include "ui/sales/salesordersview.h"
#include "ui/shell/widgets/toasthost.h"

#include <QPointer>

namespace orvala::sales {

ModuleDescriptor salesModule(CommandCatalogue &catalogue, ToastHost *toasts)
{
    ModuleDescriptor module;
    module.id = QStringLiteral("comercial");
    module.name = QStringLiteral("Comercial");
    module.accent = QStringLiteral("indigo");
    module.icon = QStringLiteral("cart");
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel Comercial"), QStringLiteral("dashboard"), false},
        {QStringLiteral("pedidos"), QStringLiteral("Pedidos de Venda"), QStringLiteral("cart"), false},
        {QStringLiteral("nfe"), QStringLiteral("Emitir NF-e"), QStringLiteral("file-text"), false},
        {QStringLiteral("clientes"), QStringLiteral("Clientes"), QStringLiteral("users"), false},
        {QStringLiteral("produtos"), QStringLiteral("Tabela de Preços"), QStringLiteral("tag"), false},
        {QStringLiteral("caixa"), QStringLiteral("Caixa de Vendas"), QStringLiteral("cash"), false},
        {QStringLiteral("grupos-pdv"), QStringLiteral("Grupos no PDV"), QStringLiteral("layers"), true},
        {QStringLiteral("tributacao"), QStringLiteral("Tributação"), QStringLiteral("percent"), false},
        {QStringLiteral("relatorios"), QStringLiteral("Relatórios"), QStringLiteral("bar-chart"), false},
        {QStringLiteral("impressao"), QStringLiteral("Impressão"), QStringLiteral("printer"), false},
        {QStringLiteral("config"), QStringLiteral("Configurações"), QStringLiteral("settings"), false},
    };
    QPointer<ToastHost> toastHost(toasts);
    module.render = [&catalogue, toastHost](const QString &itemId, QWidget *parent) -> QWidget * {
        if (itemId == u"pedidos")
            return new SalesOrdersView(catalogue, toastHost, parent);
        if (itemId == u"clientes")
            return new CustomersView(catalogue, toastHost, parent);
        if (itemId == u"caixa")
            return new CashRegistersView(catalogue, toastHost, parent);
        return nullptr;
    };
    return module;
}

} // namespace orvala::sales
