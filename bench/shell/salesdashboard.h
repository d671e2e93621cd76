/*
 * Declares the Sales dashboard on a DashboardFrame as eleven loads, each pairing a request built
 * from the CommandCatalogue with a handler that fills a widget from the ServerAnswer. One slot
 * feeds three stat cards, one panel holds the monthly line chart, six panels come from the
 * chartPanel helper, one holds an alert list, and two hold tables from the tablePanel helper. Most
 * requests read the frame's period through the fields lambda when they run. The monthly chart asks
 * for the current year instead.
 */
#pragma once

// The Sales dashboard's eleven loads, declared over a DashboardFrame, for the
// benchmarks that measure the UI thread while they arrive.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/monthlinechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/charts/verticalbarchart.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/alertlist.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/statcard.h"

#include <QJsonArray>

namespace orvala::bench {

// The Sales dashboard's layout over the eleven commands.
inline void declareSalesDashboard(DashboardFrame &frame, CommandCatalogue &catalogue, theme::ThemeManager &themes)
{
    // Evaluated inside each request when it runs, so every load asks with the period the frame
    // holds at that moment, not the one it held when the dashboard was declared.
    auto fields = [&frame] { return frame.period()->fields(); };
    LoadSlot *kpis = frame.addSlot();
    StatCard *sales = frame.addCard(QStringLiteral("Vendas do Período"), QStringLiteral("total faturado"), Tone::Info);
    StatCard *orders = frame.addCard(QStringLiteral("Pedidos"), QStringLiteral("no período"), Tone::Success);
    StatCard *ticket = frame.addCard(QStringLiteral("Ticket Médio"), QStringLiteral("por pedido"), Tone::Warning);
    // The three cards follow one slot, so a single dashboardKpis request fills all of them.
    for (StatCard *c : {sales, orders, ticket})
        c->follow(kpis);
    frame.load(
        kpis, [&catalogue, fields] { return catalogue.dashboardKpis(fields()); },
        [=](const ServerAnswer &a) {
            const QJsonObject k = a.data().value(u"kpis").toObject();
            sales->setValue(fmt::money(k.value(u"total_vendas").toDouble()));
            orders->setValue(fmt::count(k.value(u"total_pedidos").toDouble()));
            ticket->setValue(fmt::money(k.value(u"ticket_medio").toDouble()));
        });

    // Takes any chart type that has setPoints. It adds the panel, then loads rows from the array
    // named rowsField and turns each row into a point using its label and value keys. The handler
    // copies the pointers and strings, so it keeps working after this call returns. The panel is
    // marked empty only when the server's array has no rows.
    auto chartPanel = [&](const QString &title, auto *chart, const QString &rowsField, const QString &label,
                          const QString &value, std::function<CommandCatalogue::Reply()> request) {
        DashboardPanel *panel = frame.addPanel(title);
        panel->setContent(chart);
        frame.load(panel->slot(), std::move(request), [=](const ServerAnswer &a) {
            const QJsonArray rows = a.list(rowsField);
            chart->setPoints(charts::pointsFromRows(rows, label, value));
            panel->setEmpty(rows.isEmpty());
        });
    };
    {
        // Built by hand because it differs from chartPanel in three ways: it uses
        // monthPointsFromRows and a fixed chart height, it asks by the year of fmt::today()
        // instead of the period fields, and its handler never calls setEmpty.
        DashboardPanel *panel = frame.addPanel(QStringLiteral("Vendas Mensais (R$)"));
        auto *chart = new charts::MonthLineChart(themes);
        chart->setChartHeight(220);
        panel->setContent(chart);
        frame.load(
            panel->slot(), [&catalogue] { return catalogue.dashboardVendasMensais(fmt::today().year()); },
            [=](const ServerAnswer &a) {
                chart->setPoints(charts::monthPointsFromRows(a.list(QStringLiteral("dados"))));
            });
    }
    chartPanel(QStringLiteral("Top Produtos"), new charts::RankedBarList(themes), QStringLiteral("produtos"),
               QStringLiteral("produto"), QStringLiteral("total_vendido"),
               [&catalogue, fields] { return catalogue.dashboardVendasProduto(fields(), 10); });
    chartPanel(QStringLiteral("Metas por Vendedor (R$)"), new charts::RankedBarList(themes),
               QStringLiteral("vendedores"), QStringLiteral("vendedor"), QStringLiteral("total"),
               [&catalogue, fields] { return catalogue.dashboardMetasVendedores(fields(), 10); });
    chartPanel(QStringLiteral("Top Clientes"), new charts::DonutChart(themes), QStringLiteral("clientes"),
               QStringLiteral("cliente"), QStringLiteral("total"),
               [&catalogue, fields] { return catalogue.dashboardTopClientes(fields(), 6); });
    {
        DashboardPanel *panel = frame.addPanel(QStringLiteral("Status dos Pedidos"));
        // The first function gives each row's text and the detail function formats the row's total
        // as money. The rows then come straight from the answer's status array.
        auto *alerts = new AlertList(themes, [](const QJsonObject &r) { return r.value(u"stavnd").toString(); });
        alerts->model()->setDetail([](const QJsonObject &r) { return fmt::money(r.value(u"total").toDouble()); });
        panel->setContent(alerts);
        frame.load(
            panel->slot(), [&catalogue, fields] { return catalogue.dashboardStatus(fields()); },
            [=](const ServerAnswer &a) { alerts->setRows(a.list(QStringLiteral("status"))); });
    }
    chartPanel(QStringLiteral("Formas de Pagamento"), new charts::DonutChart(themes),
               QStringLiteral("formas_pagamento"), QStringLiteral("forma_pagamento"), QStringLiteral("total"),
               [&catalogue, fields] { return catalogue.dashboardVendasFormaPagamento(fields()); });
    chartPanel(QStringLiteral("Canal de Vendas"), new charts::VerticalBarChart(themes), QStringLiteral("canais"),
               QStringLiteral("canal"), QStringLiteral("total"),
               [&catalogue, fields] { return catalogue.dashboardVendasCanal(fields()); });
    chartPanel(QStringLiteral("Vendas por Hora do Dia"), new charts::VerticalBarChart(themes), QStringLiteral("horas"),
               QStringLiteral("hora"), QStringLiteral("quantidade"),
               [&catalogue, fields] { return catalogue.dashboardVendasHoraDia(fields()); });
    // Table panels differ from chart panels in the emptiness test. It is made after setRows
    // through the model's rowsHeld(), so it reflects what the model kept rather than the raw
    // array.
    auto tablePanel = [&](const QString &title, QList<JsonColumn> columns, const QString &rowsField,
                          std::function<CommandCatalogue::Reply()> request) {
        DashboardPanel *panel = frame.addPanel(title, 4);
        auto *model = new JsonTableModel(std::move(columns));
        panel->setTable(model);
        frame.load(panel->slot(), std::move(request), [=](const ServerAnswer &a) {
            model->setRows(a.list(rowsField));
            panel->setEmpty(model->rowsHeld() == 0);
        });
    };
    // Returns a column formatter that keeps the field as a raw char pointer. Every caller must
    // pass a string that outlives the table; the literals used here do.
    auto money = [](const char *field) {
        return [field](const QJsonObject &r) { return fmt::money(r.value(QLatin1StringView(field)).toDouble()); };
    };
    tablePanel(QStringLiteral("Performance dos Vendedores"),
               {JsonColumn(QStringLiteral("Vendedor"), QStringLiteral("vendedor")),
                JsonColumn(QStringLiteral("Pedidos"), QStringLiteral("total_pedidos")),
                JsonColumn(QStringLiteral("Total Vendas"), QStringLiteral("valor_total"), money("valor_total")),
                JsonColumn(QStringLiteral("Ticket Médio"), QStringLiteral("ticket_medio"), money("ticket_medio"))},
               QStringLiteral("vendedores"),
               [&catalogue, fields] { return catalogue.dashboardPerformanceVendedores(fields(), 10); });
    // The date column shows the row's data field through fmt::date, while the Valor column uses
    // the money formatter on valor.
    tablePanel(QStringLiteral("Pedidos em Aberto"),
               {JsonColumn(QStringLiteral("Nº"), QStringLiteral("numero_pedido")),
                JsonColumn(QStringLiteral("Data"), QStringLiteral("data"),
                           [](const QJsonObject &r) { return fmt::date(r.value(u"data").toString()); }),
                JsonColumn(QStringLiteral("Cliente"), QStringLiteral("cliente")),
                JsonColumn(QStringLiteral("Vendedor"), QStringLiteral("vendedor")),
                JsonColumn(QStringLiteral("Itens"), QStringLiteral("itens")),
                JsonColumn(QStringLiteral("Valor"), QStringLiteral("valor"), money("valor"))},
               QStringLiteral("pedidos"),
               [&catalogue, fields] { return catalogue.dashboardPedidosAbertos(fields(), 15); });
}

} // namespace orvala::bench
