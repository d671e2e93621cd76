/*
 * Builds the sales dashboard inside a DashboardFrame: three KPI cards, a hidden four-card
 * open-orders strip, and ten panels, each tied to a load slot. The constructor registers eleven
 * loads, each pairing a catalogue command built from the current period with a handler that fills
 * one slot's widgets; the frame's batch runs them all-or-nothing. Handlers ignore an answer that
 * lacks its expected array, and the apply methods derive totals, shares and peaks from the rows.
 * updateVisibility runs after batch and period changes and after open-order data, showing the
 * strip and the two tables only while nothing is loading and they have something to show.
 */
#include "ui/sales/salesdashboardview.h"

#include "ui/sales/salesfigures.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/monthlinechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/charts/verticalbarchart.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/statcard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

// Each limit is sent to its command as the row count and passed to topBadge; kPerformanceLimit and
// kOpenLimit also set their tables' minimum heights.
constexpr int kProductLimit = 10;
constexpr int kTargetLimit = 10;
constexpr int kCustomerLimit = 6;
constexpr int kPerformanceLimit = 10;
constexpr int kOpenLimit = 15;
// The donut legends show this many entries per page.
constexpr int kLegendEntries = 6;

double num(const QJsonObject &o, const char *field)
{
    return fmt::number(o.value(QLatin1StringView(field)));
}

// One point per row, in the array's order; a non-object row gives an empty label and fmt::number's
// value for a missing field.
QList<charts::ChartPoint> points(const QJsonArray &rows, const char *label, const char *value)
{
    QList<charts::ChartPoint> out;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        out.append({text(r, label), num(r, value)});
    }
    return out;
}

// A row of small figure boxes over a chart or list.
QWidget *boxRow(const QStringList &labels, QList<StatCard *> &boxes, const char *objectName)
{
    // The boxes are appended to the caller's list in label order, so index 0 is the first label;
    // applyMonthly, applyChannels and applyHours rely on this order.
    auto *row = new QWidget;
    row->setObjectName(QLatin1StringView(objectName));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString &label : labels) {
        auto *box = new StatCard(label, {}, Tone::Neutral, row);
        box->setValue(QStringLiteral("—"));
        // Small boxes inside a panel: the figure a size down.
        if (auto *value = box->findChild<QLabel *>(QStringLiteral("statValue")))
            value->setProperty("textSize", QStringLiteral("subtitle"));
        boxes.append(box);
        layout->addWidget(box);
    }
    return row;
}

// A panel body: widgets stacked.
QWidget *stack(std::initializer_list<QWidget *> widgets)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return body;
}

QJsonArray listOf(const ServerAnswer &a, const char *field)
{
    // A missing or non-array field gives an empty array.
    return a.data().value(QLatin1StringView(field)).toArray();
}

bool has(const ServerAnswer &a, const char *field)
{
    // Tells a missing field apart from an empty array: an empty array still passes, so its handler
    // clears the panel instead of keeping old rows.
    return a.data().value(QLatin1StringView(field)).isArray();
}

} // namespace

SalesDashboardView::SalesDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesDashboardView"));
    m_frame = new DashboardFrame(QStringLiteral("Painel Comercial"), PeriodChoice::dashboard(),
                                 PeriodPicker::Style::Menu, this);
    // Figures of a run that did not complete never show as the period's.
    m_frame->batch()->setAllOrNothing(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // The command lambdas capture these pointers and call period() when the command is built, so
    // each run uses the period chosen at that moment.
    CommandCatalogue *c = &catalogue;
    DashboardFrame *f = m_frame;
    auto period = [f] { return f->period()->fields(); };

    // Figure cards.
    m_kpiSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar indicadores"));
    // The order is fixed: 0 sales, 1 orders, 2 ticket; applyKpis and the refusal handler index the
    // cards this way.
    m_cards = {
        m_frame->addCard(QStringLiteral("Vendas do Período"), QStringLiteral("total faturado"), Tone::Info),
        m_frame->addCard(QStringLiteral("Pedidos"), QStringLiteral("no período"), Tone::Success),
        m_frame->addCard(QStringLiteral("Ticket Médio"), QStringLiteral("por pedido"), Tone::Warning),
    };
    m_cards[0]->setObjectName(QStringLiteral("cardSales"));
    m_cards[1]->setObjectName(QStringLiteral("cardOrders"));
    m_cards[2]->setObjectName(QStringLiteral("cardTicket"));
    for (StatCard *card : std::as_const(m_cards)) {
        card->follow(m_kpiSlot);
        // Starts as 0: the order card as a count, the other two as money.
        card->setValue(card == m_cards[1] ? fmt::count(0) : fmt::money(0));
    }

    // The open-orders strip.
    const struct
    {
        const char *label;
        Tone tone;
        const char *name;
    } strip[] = {{"Pedidos em aberto", Tone::Warning, "stripCount"},
                 {"Valor em aberto", Tone::Warning, "stripValue"},
                 {"Valor médio", Tone::Info, "stripMean"},
                 {"Mais antigo (dias)", Tone::Danger, "stripOldest"}};
    // The strip cards start hidden; updateVisibility shows them only when there are open orders.
    for (const auto &s : strip) {
        StatCard *card = m_frame->addCard(QString::fromUtf8(s.label), {}, s.tone);
        card->setObjectName(QLatin1StringView(s.name));
        card->hide();
        // Appended in the strip's order, which applyOpen indexes as count, value, mean and oldest.
        m_openCards.append(card);
    }

    // Panels.
    m_monthly = m_frame->addPanel(QStringLiteral("Vendas Mensais (R$)"));
    m_monthly->setObjectName(QStringLiteral("panelMonthly"));
    m_monthChart = new charts::MonthLineChart(themes);
    m_monthChart->setColour(charts::paletteColour(0));
    m_monthChart->setChartHeight(220);
    // The month boxes are year total, monthly mean and best month, filled by applyMonthly.
    m_monthly->setContent(
        stack({boxRow({QStringLiteral("Total Ano"), QStringLiteral("Média Mensal"), QStringLiteral("Melhor Mês")},
                      m_monthBoxes, "monthBoxes"),
               m_monthChart}));

    m_products = m_frame->addPanel(QStringLiteral("Top Produtos"));
    m_products->setObjectName(QStringLiteral("panelProducts"));
    m_productTotal = plainLabel({}, nullptr, QStringLiteral("productTotal"));
    m_productTotal->setProperty("tone", QStringLiteral("muted"));
    m_productBars = new charts::RankedBarList(themes);
    m_productBars->setValueFormatter([](double v) { return fmt::money(v); });
    m_products->setContent(stack({m_productTotal, m_productBars}));

    m_targets = m_frame->addPanel(QStringLiteral("Metas por Vendedor (R$)"));
    m_targets->setObjectName(QStringLiteral("panelTargets"));
    m_targetBars = new charts::RankedBarList(themes);
    m_targetBars->setColour(charts::paletteColour(1));
    m_targetBars->setValueFormatter([](double v) { return fmt::money(v); });
    m_targets->setContent(m_targetBars);

    m_customers = m_frame->addPanel(QStringLiteral("Top Clientes"));
    m_customers->setObjectName(QStringLiteral("panelCustomers"));
    m_customerDonut = new charts::DonutChart(themes);
    m_customerDonut->setChartSize(160);
    m_customerDonut->setEntriesPerPage(kLegendEntries);
    m_customers->setContent(m_customerDonut);

    m_status = m_frame->addPanel(QStringLiteral("Status dos Pedidos"));
    m_status->setObjectName(QStringLiteral("panelStatus"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Shared by the status and share columns, so a status's label and bar have the same colour.
    auto statusTone = [](const QJsonObject &r) { return dashboardStatusTone(text(r, "stavnd")); };
    JsonColumn share(
        QStringLiteral("Participação"), QStringLiteral("percentual"),
        [](const QJsonObject &r) { return QStringLiteral("%1%").arg(static_cast<int>(num(r, "percentual"))); }, false,
        {}, statusTone);
    share.kind = ColumnKind::ShareBar;
    share.stretch = true;
    m_statusModel = new JsonTableModel(
        {
            JsonColumn(
                QStringLiteral("Status"), QStringLiteral("stavnd"),
                [](const QJsonObject &r) { return dashboardStatuses().label(text(r, "stavnd")); }, false, {},
                statusTone),
            share,
            JsonColumn(
                QStringLiteral("Total"), QStringLiteral("total"),
                [](const QJsonObject &r) { return fmt::money(num(r, "total")); }, false, {}, {}, right),
        },
        this);
    QTableView *statusTable = m_status->setTable(m_statusModel);
    statusTable->setObjectName(QStringLiteral("statusTable"));
    // Column 1, the share bar, takes the spare width; the last-section stretch is turned off so
    // Total keeps its own width.
    statusTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    statusTable->horizontalHeader()->setStretchLastSection(false);

    m_payments = m_frame->addPanel(QStringLiteral("Formas de Pagamento"));
    m_payments->setObjectName(QStringLiteral("panelPayments"));
    m_paymentDonut = new charts::DonutChart(themes);
    m_paymentDonut->setChartSize(160);
    m_paymentDonut->setEntriesPerPage(kLegendEntries);
    m_payments->setContent(m_paymentDonut);

    m_channels = m_frame->addPanel(QStringLiteral("Canal de Vendas"));
    m_channels->setObjectName(QStringLiteral("panelChannels"));
    m_channelBars = new charts::VerticalBarChart(themes);
    m_channelBars->setChartHeight(210);
    m_channels->setContent(stack({boxRow({QStringLiteral("Total"), QStringLiteral("Canais"), QStringLiteral("Líder")},
                                         m_channelBoxes, "channelBoxes"),
                                  m_channelBars}));

    m_hours = m_frame->addPanel(QStringLiteral("Vendas por Hora do Dia"));
    m_hours->setObjectName(QStringLiteral("panelHours"));
    m_hourBars = new charts::VerticalBarChart(themes);
    m_hourBars->setChartHeight(210);
    m_hourBars->setValueFormatter([](double v) { return fmt::count(v); });
    m_hours->setContent(
        stack({boxRow({QStringLiteral("Total Vendas"), QStringLiteral("Horários"), QStringLiteral("Pico")}, m_hourBoxes,
                      "hourBoxes"),
               m_hourBars}));

    m_performance = m_frame->addPanel(QStringLiteral("Performance dos Vendedores"), 4);
    m_performance->setObjectName(QStringLiteral("panelPerformance"));
    JsonColumn seller(QStringLiteral("Vendedor"), QStringLiteral("vendedor"), [](const QJsonObject &r) {
        const QString name = text(r, "vendedor");
        return name.isEmpty() ? QStringLiteral("(sem vendedor)") : name;
    });
    seller.stretch = true;
    m_performanceModel = new JsonTableModel(
        {
            seller,
            JsonColumn(
                QStringLiteral("Pedidos"), QStringLiteral("total_pedidos"),
                [](const QJsonObject &r) { return fmt::count(num(r, "total_pedidos")); }, false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Total Vendas"), QStringLiteral("valor_total"),
                [](const QJsonObject &r) { return fmt::money(num(r, "valor_total")); }, false, {},
                [](const QJsonObject &) { return Tone::Info; }, right),
            JsonColumn(
                QStringLiteral("Ticket Médio"), QStringLiteral("ticket_medio"),
                [](const QJsonObject &r) { return fmt::money(num(r, "ticket_medio")); }, false, {}, {}, right),
        },
        this);
    QTableView *performanceTable = m_performance->setTable(m_performanceModel);
    performanceTable->setObjectName(QStringLiteral("performanceTable"));
    // The seller column takes the spare width.
    performanceTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    performanceTable->horizontalHeader()->setStretchLastSection(false);
    // With kPerformanceLimit 10, the minimum height is 10 × 28 + 32 = 312 pixels.
    performanceTable->setMinimumHeight(kPerformanceLimit * 28 + 32);

    m_open = m_frame->addPanel(QStringLiteral("Pedidos em Aberto"), 4);
    m_open->setObjectName(QStringLiteral("panelOpen"));
    JsonColumn customer(QStringLiteral("Cliente"), QStringLiteral("cliente"),
                        [](const QJsonObject &r) { return json::textOrDash(r, "cliente"); });
    customer.stretch = true;
    m_openModel = new JsonTableModel(
        {
            JsonColumn(QStringLiteral("Nº"), QStringLiteral("numero_pedido")),
            JsonColumn(QStringLiteral("Data"), QStringLiteral("data"),
                       [](const QJsonObject &r) {
                           const QString d = text(r, "data");
                           // An empty date stays blank rather than being passed to fmt::date.
                           return d.isEmpty() ? QString() : fmt::date(d);
                       }),
            customer,
            JsonColumn(QStringLiteral("Vendedor"), QStringLiteral("vendedor"),
                       [](const QJsonObject &r) { return json::textOrDash(r, "vendedor"); }),
            JsonColumn(
                QStringLiteral("Itens"), QStringLiteral("itens"),
                [](const QJsonObject &r) { return fmt::count(num(r, "itens")); }, false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Valor"), QStringLiteral("valor"),
                [](const QJsonObject &r) { return fmt::money(num(r, "valor")); }, false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Dias"), QStringLiteral("dias_aberto"),
                [](const QJsonObject &r) -> QString { return fmt::count(num(r, "dias_aberto")) + QStringLiteral("d"); },
                false, {}, [](const QJsonObject &r) { return openDaysTone(num(r, "dias_aberto")); }, right),
        },
        this);
    QTableView *openTable = m_open->setTable(m_openModel);
    openTable->setObjectName(QStringLiteral("openTable"));
    openTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    openTable->horizontalHeader()->setStretchLastSection(false);
    openTable->setMinimumHeight(kOpenLimit * 28 + 32);

    // The eleven commands.
    m_frame->load(
        m_kpiSlot, [c, period] { return c->dashboardKpis(period()); },
        [this](const ServerAnswer &a) {
            if (a.data().value(u"kpis").isObject())
                applyKpis(a.data().value(u"kpis").toObject());
        });
    // This command takes a year, not the period fields: the picked period's year, or the current
    // one.
    m_frame->load(
        m_monthly->slot(), [c, f] { return c->dashboardVendasMensais(f->period()->yearOrCurrent()); },
        [this](const ServerAnswer &a) {
            if (has(a, "dados"))
                applyMonthly(listOf(a, "dados"));
        });
    m_frame->load(
        m_products->slot(), [c, period] { return c->dashboardVendasProduto(period(), kProductLimit); },
        [this](const ServerAnswer &a) {
            if (!has(a, "produtos"))
                return;
            const QJsonArray rows = listOf(a, "produtos");
            // The total is of the returned rows only, at most kProductLimit of them, not of all
            // products sold.
            double sum = 0;
            for (const QJsonValue &v : rows)
                sum += num(v.toObject(), "total_vendido");
            m_products->setBadge(topBadge(rows.size(), kProductLimit));
            m_productTotal->setText(
                QStringLiteral("Total: %1 · %2").arg(fmt::money(sum), plural(rows.size(), QStringLiteral("produto"))));
            m_productBars->setPoints(points(rows, "produto", "total_vendido"));
            m_products->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_targets->slot(), [c, period] { return c->dashboardMetasVendedores(period(), kTargetLimit); },
        [this](const ServerAnswer &a) {
            if (!has(a, "vendedores"))
                return;
            const QJsonArray rows = listOf(a, "vendedores");
            m_targets->setBadge(topBadge(rows.size(), kTargetLimit));
            QList<charts::ChartPoint> bars = points(rows, "vendedor", "total");
            for (charts::ChartPoint &p : bars) {
                // Blank seller names are filled after the points are built, so each unnamed bar
                // still gets a label.
                if (p.label.isEmpty())
                    p.label = QStringLiteral("(sem vendedor)");
            }
            m_targetBars->setPoints(bars);
            m_targets->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_customers->slot(), [c, period] { return c->dashboardTopClientes(period(), kCustomerLimit); },
        [this](const ServerAnswer &a) {
            if (!has(a, "clientes"))
                return;
            const QJsonArray rows = listOf(a, "clientes");
            m_customers->setBadge(topBadge(rows.size(), kCustomerLimit));
            m_customerDonut->setPoints(points(rows, "cliente", "total"));
            // The legend returns to its first page on each new answer.
            m_customerDonut->setLegendPage(0);
            m_customers->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_status->slot(), [c, period] { return c->dashboardStatus(period()); },
        [this](const ServerAnswer &a) {
            if (has(a, "status"))
                applyStatus(listOf(a, "status"));
        });
    m_frame->load(
        m_payments->slot(), [c, period] { return c->dashboardVendasFormaPagamento(period()); },
        [this](const ServerAnswer &a) {
            if (!has(a, "formas_pagamento"))
                return;
            const QJsonArray rows = listOf(a, "formas_pagamento");
            QList<charts::ChartPoint> slices;
            for (const QJsonValue &v : rows) {
                const QJsonObject r = v.toObject();
                const QString name = text(r, "forma_pagamento");
                // Falls back to the "sigla" field when the payment form has no name.
                slices.append({name.isEmpty() ? text(r, "sigla") : name, num(r, "total")});
            }
            m_paymentDonut->setPoints(slices);
            m_paymentDonut->setLegendPage(0);
            m_payments->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_channels->slot(), [c, period] { return c->dashboardVendasCanal(period()); },
        [this](const ServerAnswer &a) {
            if (has(a, "canais"))
                applyChannels(listOf(a, "canais"));
        });
    m_frame->load(
        m_hours->slot(), [c, period] { return c->dashboardVendasHoraDia(period()); },
        [this](const ServerAnswer &a) {
            if (has(a, "horas"))
                applyHours(listOf(a, "horas"));
        });
    m_frame->load(
        m_performance->slot(), [c, period] { return c->dashboardPerformanceVendedores(period(), kPerformanceLimit); },
        [this](const ServerAnswer &a) {
            if (!has(a, "vendedores"))
                return;
            const QJsonArray rows = listOf(a, "vendedores");
            m_performance->setBadge(topBadge(rows.size(), kPerformanceLimit));
            m_performanceModel->setRows(rows);
            m_performance->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_open->slot(), [c, period] { return c->dashboardPedidosAbertos(period(), kOpenLimit); },
        [this](const ServerAnswer &a) {
            // applyOpen gets the whole data object because it also reads "totais".
            if (has(a, "pedidos"))
                applyOpen(a.data());
        });

    // A refusal of the figures: the previous period's figures are not
    // shown as this one's.
    connect(m_kpiSlot, &LoadSlot::failed, this, [this](const QString &, ServerAnswer::Kind kind) {
        if (kind != ServerAnswer::Kind::Refused)
            return;
        for (StatCard *card : std::as_const(m_cards))
            card->setValue(QStringLiteral("—"));
    });
    // Rechecked on each change of the batch's in-flight state and of the period, since both feed
    // updateVisibility.
    connect(m_frame->batch(), &BatchLoader::inFlightChanged, this, [this] { updateVisibility(); });
    connect(m_frame->period(), &PeriodPicker::changed, this, [this] { updateVisibility(); });
    updateVisibility();
}

void SalesDashboardView::applyKpis(const QJsonObject &k)
{
    m_cards[0]->setValue(fmt::money(num(k, "total_vendas")));
    m_cards[1]->setValue(fmt::count(num(k, "total_pedidos")));
    m_cards[2]->setValue(fmt::money(num(k, "ticket_medio")));
}

void SalesDashboardView::applyMonthly(const QJsonArray &rows)
{
    // monthSlots yields twelve values, index 0 for January; the series numbers them 1 to 12.
    const MonthSlots slots = monthSlots(rows);
    QList<charts::MonthPoint> series;
    for (int m = 0; m < 12; ++m)
        series.append({m + 1, slots[static_cast<std::size_t>(m)]});
    m_monthChart->setPoints(series);
    // bestMonth returns a slot index from 0, hence the +1 for the month abbreviation.
    const int best = bestMonth(slots);
    m_monthBoxes[0]->setValue(fmt::money(yearTotal(slots)));
    m_monthBoxes[1]->setValue(fmt::money(monthlyMean(slots)));
    m_monthBoxes[2]->setValue(QStringLiteral("%1 · %2").arg(fmt::monthAbbreviation(best + 1),
                                                            fmt::money(slots[static_cast<std::size_t>(best)])));
    // Empty is judged by the rows received, not by the twelve slots.
    m_monthly->setEmpty(rows.isEmpty());
}

void SalesDashboardView::applyStatus(const QJsonArray &rows)
{
    // statusShares is read by row index, so each share lands on the row at the same position.
    const QList<int> shares = statusShares(rows);
    QJsonArray shown;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject r = rows.at(i).toObject();
        // Stored as an integer in the row copy, which the share column reads back under
        // "percentual".
        r.insert(QStringLiteral("percentual"), shares.at(i));
        shown.append(r);
    }
    m_statusModel->setRows(shown);
    m_status->setEmpty(rows.isEmpty());
}

void SalesDashboardView::applyChannels(const QJsonArray &rows)
{
    double sum = 0;
    for (const QJsonValue &v : rows)
        sum += num(v.toObject(), "total");
    m_channelBoxes[0]->setValue(fmt::money(sum));
    m_channelBoxes[1]->setValue(fmt::count(static_cast<double>(rows.size())));
    // The first row's channel is shown as the leader, so this relies on the order of the answer.
    m_channelBoxes[2]->setValue(rows.isEmpty() ? QStringLiteral("—")
                                               : json::textOrDash(rows.first().toObject(), "canal"));
    m_channelBars->setPoints(points(rows, "canal", "total"));
    m_channels->setEmpty(rows.isEmpty());
}

void SalesDashboardView::applyHours(const QJsonArray &rows)
{
    double sum = 0;
    QList<charts::ChartPoint> bars;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        const double hora = num(r, "hora");
        // Only a JSON number that is a whole hour from 0 to 23 counts: 9.5, 24 or the text "9" are
        // skipped. The total and the number of hours come from the kept rows, while peakHour is
        // given all rows.
        if (!r.value(u"hora").isDouble() || hora < 0 || hora > 23 || hora != static_cast<int>(hora))
            continue;
        sum += num(r, "quantidade");
        bars.append({hourLabel(static_cast<int>(hora)), num(r, "quantidade")});
    }
    const std::optional<HourPeak> peak = peakHour(rows);
    m_hourBoxes[0]->setValue(fmt::count(sum));
    m_hourBoxes[1]->setValue(fmt::count(static_cast<double>(bars.size())));
    m_hourBoxes[2]->setValue(
        peak ? QStringLiteral("%1 · %2 vnd").arg(hourLabel(peak->hora), fmt::count(peak->quantidade))
             : QStringLiteral("—"));
    m_hourBars->setPoints(bars);
    // The panel reads as empty when no row had a valid hour, even if rows arrived.
    m_hours->setEmpty(bars.isEmpty());
}

void SalesDashboardView::applyOpen(const QJsonObject &data)
{
    const QJsonArray rows = data.value(u"pedidos").toArray();
    // Without a "totais" object the totals become an empty object and the strip stays hidden.
    m_hasOpenTotals = data.value(u"totais").isObject();
    m_openTotals = data.value(u"totais").toObject();
    m_openModel->setRows(rows);
    m_open->setBadge(plural(rows.size(), QStringLiteral("pedido")));
    m_open->setEmpty(rows.isEmpty());
    m_openCards[0]->setValue(fmt::count(num(m_openTotals, "total_pedidos")));
    m_openCards[1]->setValue(fmt::money(num(m_openTotals, "valor_total")));
    m_openCards[2]->setValue(fmt::money(num(m_openTotals, "valor_medio")));
    m_openCards[3]->setValue(fmt::count(num(m_openTotals, "max_dias_aberto")));
    // Called here because the strip depends on the totals just stored.
    updateVisibility();
}

void SalesDashboardView::updateVisibility()
{
    const bool idle = !m_frame->isLoading();
    // The strip shows only when nothing is loading, totals arrived, and they count more than zero
    // open orders.
    const bool strip = idle && m_hasOpenTotals && num(m_openTotals, "total_pedidos") > 0;
    for (StatCard *card : std::as_const(m_openCards))
        card->setVisible(strip);
    // The monthly badge: the period's year; none for a custom range.
    m_monthly->setBadge(m_frame->period()->isCustom() ? QString()
                                                      : QString::number(m_frame->period()->yearOrCurrent()));
    // The tables show only with rows, or with the refusal of their command.
    m_performance->setVisible(idle && (m_performanceModel->rowCount() > 0 || m_performance->slot()->hasError()));
    m_open->setVisible(idle && (m_openModel->rowCount() > 0 || m_open->slot()->hasError()));
}

} // namespace orvala::sales
