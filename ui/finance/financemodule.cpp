/*
 * Assembles the Finance module descriptor. One factory lambda per view creates that view with the
 * parts of the context it needs. The menu items pair an id, a title and an icon with those
 * factories, listed in menu order.
 */
#include "ui/finance/financemodule.h"

#include "ui/finance/cashflowview.h"
#include "ui/finance/dreview.h"
#include "ui/finance/financedashboardview.h"
#include "ui/finance/reconciliationview.h"
#include "ui/finance/statementview.h"
#include "ui/finance/titlesview.h"
#include "ui/shell/widgets/toasthost.h"

namespace orvala::finance {

ModuleDescriptor financeModule(const ModuleContext &context)
{
    // Each factory keeps its own copy of the context.
    const auto receivables = [context](QWidget *parent) -> QWidget * {
        // Receivables and payables are the same TitlesView class, told apart only by the string
        // passed here.
        return new TitlesView(context.catalogue, context.toasts, QStringLiteral("C"), parent);
    };
    const auto statement = [context](QWidget *parent) -> QWidget * {
        return new StatementView(context.catalogue, context.toasts, parent);
    };
    const auto payables = [context](QWidget *parent) -> QWidget * {
        return new TitlesView(context.catalogue, context.toasts, QStringLiteral("D"), parent);
    };

    const auto reconciliation = [context](QWidget *parent) -> QWidget * {
        return new ReconciliationView(context.catalogue, context.toasts, parent);
    };

    // DreView needs only the catalogue: no toast host and no theme manager.
    const auto dre = [context](QWidget *parent) -> QWidget * { return new DreView(context.catalogue, parent); };

    const auto cashFlow = [context](QWidget *parent) -> QWidget * {
        // The cash flow view and the dashboard also receive the theme manager, which the dashboard
        // hands to its charts.
        return new CashFlowView(context.catalogue, context.themes, parent);
    };

    const auto dashboard = [context](QWidget *parent) -> QWidget * {
        return new FinanceDashboardView(context.catalogue, context.themes, parent);
    };

    ModuleDescriptor module;
    module.id = QStringLiteral("financeiro");
    module.name = QStringLiteral("Financeiro");
    module.accent = QStringLiteral("emerald");
    module.icon = QStringLiteral("wallet");
    // The "relatorios" and "config" items carry an empty factory, and "relatorios" is the only
    // item whose fourth field is true.
    module.items = {
        {QStringLiteral("dashboard"), QStringLiteral("Painel Financeiro"), QStringLiteral("dashboard"), false,
         dashboard},
        {QStringLiteral("receber"), QStringLiteral("Contas a Receber"), QStringLiteral("arrow-down-circle"), false,
         receivables},
        {QStringLiteral("pagar"), QStringLiteral("Contas a Pagar"), QStringLiteral("arrow-up-circle"), false, payables},
        {QStringLiteral("caixa"), QStringLiteral("Fluxo de Caixa"), QStringLiteral("trending"), false, cashFlow},
        {QStringLiteral("extrato"), QStringLiteral("Extrato Bancário"), QStringLiteral("bank"), false, statement},
        {QStringLiteral("conciliacao"), QStringLiteral("Conciliação Bancária"), QStringLiteral("check-square"), false,
         reconciliation},
        {QStringLiteral("dre"), QStringLiteral("DRE"), QStringLiteral("pie"), false, dre},
        {QStringLiteral("relatorios"), QStringLiteral("Relatórios"), QStringLiteral("bar-chart"), true, {}},
        {QStringLiteral("config"), QStringLiteral("Configurações"), QStringLiteral("settings"), false, {}},
    };
    return module;
}

} // namespace orvala::finance
