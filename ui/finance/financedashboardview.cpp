/*
 * Builds the finance dashboard inside a DashboardFrame: ten stat cards, chart panels and three
 * title lists. Each query is registered with the frame's load as a LoadSlot, a request lambda and
 * a callback. Chart callbacks draw straight into their panels. The balance, delinquency, overdue
 * and title callbacks only store the answer in member JSON fields. refresh copies those fields
 * into the cards and lists and runs on every change of the batch's in-flight state, so cards and
 * lists are shown together once loading ends. The constructor calls reload only after every load
 * is registered.
 */
#include "ui/finance/financedashboardview.h"

#include "ui/finance/financeseries.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/widgets/compactpager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

#include <QVBoxLayout>

#include <cmath>

namespace orvala::finance {

namespace {

// Legend entries per donut page, also given to each CompactPager, so the pager's page count and
// the legend's pages stay in step.
constexpr int kLegendPerPage = 6;
// Page size of the overdue list, which pages on the client over the rows it is fed.
constexpr int kOverduePerPage = 50;
const QString kNoData = QStringLiteral("Sem dados para o período");

// Base spec for every title list: unpaged, no search, a "N títulos" summary and five placeholder
// rows. idField names the key that identifies a row, and every caller passes "row", the index that
// numbered() adds.
ListSpec tableSpec(const QString &title, const QString &idField)
{
    ListSpec spec;
    spec.title = title;
    spec.noneText = QStringLiteral("0 títulos");
    spec.emptyText = QStringLiteral("Nenhum título");
    spec.errorFallback = QStringLiteral("Erro");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.summary = [](int n) { return QStringLiteral("%1 títulos").arg(n); };
    spec.idField = idField;
    spec.placeholderRows = 5;
    return spec;
}

// "Favorecido", else the history, else "—".
QString partyOf(const QJsonObject &r, const char *party)
{
    // The name is trimmed, so a name made only of spaces also falls back to the history.
    const QString name = json::text(r, party).trimmed();
    return json::orDash(name.isEmpty() ? json::text(r, "historico") : name);
}

// Receivable and payable lists share these columns: party (stretched, under the given header), due
// date, balance value tinted with the side's tone, and days late. Export is turned off.
ListSpec titleSpec(const QString &title, const QString &partyHeader, Tone tone)
{
    ListSpec spec = tableSpec(title, QStringLiteral("row"));
    JsonColumn party = col::computed(partyHeader, QStringLiteral("nome_favorecido"),
                                     [](const QJsonObject &r) { return partyOf(r, "nome_favorecido"); });
    party.stretch = true;
    JsonColumn value = col::money(QStringLiteral("Valor"), QStringLiteral("valor_saldo"));
    value.tone = [tone](const QJsonObject &) { return tone; };
    JsonColumn late =
        col::computed(QStringLiteral("Atraso"), QStringLiteral("dias_atraso"), [](const QJsonObject &r) -> QString {
            // Only a positive count is shown, with its suffix: 12 gives "12d" in Danger, while 0
            // or a negative count gives "—" in Muted.
            const double days = fmt::number(r.value(u"dias_atraso"));
            return days > 0 ? json::text(r, "dias_atraso") + u'd' : QStringLiteral("—");
        });
    late.tone = [](const QJsonObject &r) {
        return fmt::number(r.value(u"dias_atraso")) > 0 ? Tone::Danger : Tone::Muted;
    };
    spec.columns = {party, col::date(QStringLiteral("Venc."), QStringLiteral("dtavnc")), value, late};
    spec.exportable = false;
    return spec;
}

// Copies each row and adds a "row" key holding its 0-based position, so three rows get 0, 1 and 2.
// A non-object entry becomes an object holding only "row".
QJsonArray numbered(const QJsonArray &rows)
{
    QJsonArray out;
    int n = 0;
    for (const QJsonValue &v : rows) {
        QJsonObject r = v.toObject();
        r.insert(QStringLiteral("row"), n++);
        out.append(r);
    }
    return out;
}

} // namespace

FinanceDashboardView::FinanceDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("financeDashboardView"));
    m_frame = new DashboardFrame(QStringLiteral("Painel Financeiro"), PeriodChoice::dashboard(),
                                 PeriodPicker::Style::Menu, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Copied so the query lambdas below capture plain pointers by value instead of references to
    // constructor locals.
    CommandCatalogue *c = &catalogue;
    DashboardFrame *f = m_frame;

    // Balances.
    LoadSlot *balances = m_frame->addSlot(QStringLiteral("Erro ao carregar saldos"));
    // The order fixes the card indices that refresh relies on: 0–3 are balances, 4–5 are the
    // 30-day figures (two columns wide) and 6–9 are delinquency.
    const struct
    {
        const char *label, *caption;
        Tone tone;
        int span;
    } kCards[] = {
        {"A Receber", "títulos em aberto", Tone::Success, 1},
        {"A Pagar", "títulos em aberto", Tone::Danger, 1},
        {"Saldo Previsto", "receber − pagar", Tone::Info, 1},
        {"Vencido a Receber", "em atraso", Tone::Warning, 1},
        {"A Receber — próximos 30 dias", "", Tone::Success, 2},
        {"A Pagar — próximos 30 dias", "", Tone::Danger, 2},
        {"Títulos vencidos", "", Tone::Neutral, 1},
        {"Valor total vencido", "", Tone::Danger, 1},
        {"Média dias atraso", "", Tone::Warning, 1},
        {"Clientes inad.", "", Tone::Neutral, 1},
    };
    for (const auto &k : kCards)
        m_cards.append(m_frame->addCard(QString::fromUtf8(k.label), QString::fromUtf8(k.caption), k.tone, k.span));
    // Only the four balance cards follow the balances slot; refresh shows or hides cards 4–9
    // itself.
    for (int i = 0; i < 4; ++i)
        m_cards.at(i)->follow(balances);
    m_frame->load(
        balances, [c] { return c->financeiroSaldoAtual(); },
        [this](const ServerAnswer &answer) {
            // If "saldos" is missing or not an object, the previous balances stay in place for
            // refresh.
            if (answer.data().value(u"saldos").isObject())
                m_saldos = answer.data().value(u"saldos").toObject();
        });
    LoadSlot *delinquency = m_frame->addSlot(QStringLiteral("Erro ao carregar inadimplência"));
    m_frame->load(
        delinquency, [c] { return c->financeiroInadimplencia(); },
        [this](const ServerAnswer &answer) {
            const QJsonObject data = answer.data();
            // Each key is checked on its own, so a well-formed half of the answer is kept even
            // when the other half is missing.
            if (data.value(u"inadimplencia").isObject())
                m_delinquency = data.value(u"inadimplencia").toObject();
            if (data.value(u"clientes_inadimplentes").isArray())
                m_customers = data.value(u"clientes_inadimplentes").toArray();
        });

    // The cash projection by week and the payment projection.
    m_cashPanel = m_frame->addPanel(QStringLiteral("Fluxo de Caixa — próximos 30 dias"), 2);
    m_cashPanel->setBadge(QStringLiteral("saldo acumulado"));
    m_cashPanel->setEmptyText(kNoData);
    m_cash = new charts::LineChart(themes);
    m_cash->setObjectName(QStringLiteral("financeCashChart"));
    m_cash->setColour(charts::defaultLineColour());
    m_cash->setChartHeight(160);
    m_cashPanel->setContent(m_cash);
    m_frame->load(
        m_cashPanel->slot(), [c] { return c->financeiroFluxoCaixa(30); },
        [this](const ServerAnswer &answer) {
            // Without a "projecao" array the chart keeps its old points and the panel its old
            // empty state.
            if (!answer.data().value(u"projecao").isArray())
                return;
            m_cash->setPoints(series::weeklyBalance(answer.list(QStringLiteral("projecao"))));
            m_cashPanel->setEmpty(m_cash->points().isEmpty());
        });
    m_paymentsPanel = m_frame->addPanel(QStringLiteral("Projeção de Pagamentos"), 2);
    m_paymentsPanel->setBadge(QStringLiteral("próx. 6 meses"));
    m_paymentsPanel->setEmptyText(kNoData);
    m_payments = new charts::RankedBarList(themes);
    m_payments->setObjectName(QStringLiteral("financePaymentsChart"));
    m_payments->setColour(charts::paletteColour(5));
    m_payments->setValueFormatter([](double v) { return fmt::money(v); });
    m_paymentsPanel->setContent(m_payments);
    m_frame->load(
        m_paymentsPanel->slot(),
        [c] {
            // Today is read each time the request is built, so a reload on a later day asks from
            // that day to six months ahead, grouped by month.
            const QDate today = fmt::today();
            return c->financeiroProjecaoPagamentos(
                {{QStringLiteral("dataini"), today.toString(Qt::ISODate)},
                 {QStringLiteral("datafim"), series::sixMonthsAhead(today).toString(Qt::ISODate)}},
                QStringLiteral("mes"));
        },
        [this](const ServerAnswer &answer) {
            if (!answer.data().value(u"projecao").isArray())
                return;
            QList<charts::ChartPoint> points;
            for (const QJsonValue &v : answer.list(QStringLiteral("projecao"))) {
                // At most six bars are drawn, taken in the server's order; further entries are
                // dropped.
                if (points.size() == 6)
                    break;
                points.append({series::projectionLabel(v.toObject()), fmt::number(v[u"total"])});
            }
            m_payments->setPoints(points);
            m_paymentsPanel->setEmpty(points.isEmpty());
        });

    // Revenue and expenses per category in the period.
    const auto period = [f] { return f->period()->fields(); };
    m_revenuePanel = m_frame->addPanel(QStringLiteral("Receitas por Categoria"), 2);
    m_expensePanel = m_frame->addPanel(QStringLiteral("Despesas por Categoria"), 2);
    struct DonutCard
    {
        DashboardPanel *panel;
        charts::DonutChart **donut;
        CompactPager **pager;
        const char *name;
    };
    // Both donuts are built alike. The pointer-to-pointer fields write the new chart and pager
    // into the members that the load callbacks and accessors use.
    for (const DonutCard &d : {DonutCard{m_revenuePanel, &m_revenue, &m_revenuePager, "revenue"},
                               DonutCard{m_expensePanel, &m_expenses, &m_expensePager, "expense"}}) {
        DashboardPanel *panel = d.panel;
        panel->setEmptyText(kNoData);
        auto *chart = new charts::DonutChart(themes);
        chart->setObjectName(QStringLiteral("%1Donut").arg(QLatin1String(d.name)));
        chart->setChartSize(160);
        chart->setEntriesPerPage(kLegendPerPage);
        panel->setContent(chart);
        auto *pager = new CompactPager(kLegendPerPage);
        pager->setObjectName(QStringLiteral("%1Pager").arg(QLatin1String(d.name)));
        panel->setHeaderWidget(pager);
        *d.donut = chart;
        *d.pager = pager;
        // The pager and the legend both page by kLegendPerPage, so pager page n shows legend page
        // n.
        connect(pager, &CompactPager::pageChanged, chart, &charts::DonutChart::setLegendPage);
        // A failed query after a period change leaves no figures of another
        // period on screen.
        connect(panel->slot(), &LoadSlot::failed, this,
                [this, chart, panel, pager] { showDonut(chart, panel, pager, {}); });
    }
    // showDonut resets the legend to page 0, so a shorter result for a new period never opens past
    // its last page.
    m_frame->load(
        m_revenuePanel->slot(), [c, period] { return c->financeiroReceitasPorCategoria(period()); },
        [this](const ServerAnswer &answer) {
            showDonut(m_revenue, m_revenuePanel, m_revenuePager, answer.list(QStringLiteral("receitas")));
        });
    m_frame->load(
        m_expensePanel->slot(), [c, period] { return c->financeiroDespesasPorCategoria(period()); },
        [this](const ServerAnswer &answer) {
            showDonut(m_expenses, m_expensePanel, m_expensePager, answer.list(QStringLiteral("despesas")));
        });

    // This panel has no query of its own; refresh fills it from m_customers and hides it when that
    // list is empty.
    m_delinquentPanel = m_frame->addPanel(QStringLiteral("Top Inadimplentes"), 4);
    m_delinquentPanel->setBadge(QStringLiteral("por valor vencido"));
    m_delinquent = new charts::RankedBarList(themes);
    m_delinquent->setObjectName(QStringLiteral("financeDelinquentChart"));
    m_delinquent->setColour(charts::paletteColour(3));
    m_delinquent->setValueFormatter([](double v) { return fmt::money(v); });
    m_delinquentPanel->setContent(m_delinquent);

    // Overdue titles, 50 a page of the list received.
    ListSpec overdue = tableSpec(QStringLiteral("Títulos Vencidos"), QStringLiteral("row"));
    // Up to 500 rows are requested below and paged locally, 50 at a time.
    overdue.paging = ListSpec::Paging::ClientPaged;
    overdue.pageSize = kOverduePerPage;
    overdue.compactPager = true;
    overdue.exportName = QStringLiteral("titulos-vencidos");
    JsonColumn party = col::computed(QStringLiteral("Favorecido"), QStringLiteral("favorecido"),
                                     [](const QJsonObject &r) { return partyOf(r, "favorecido"); });
    party.stretch = true;
    JsonColumn kind = col::computed(
        QStringLiteral("Tipo"), QStringLiteral("tipo"),
        [](const QJsonObject &r) { return json::textOrDash(r, "tipo"); }, ColumnKind::Badge);
    kind.tone = [](const QJsonObject &r) {
        // Only the exact text "A RECEBER" is shown as Success; any other type, empty included, is
        // shown as Danger.
        return json::text(r, "tipo") == u"A RECEBER" ? Tone::Success : Tone::Danger;
    };
    JsonColumn days =
        col::computed(QStringLiteral("Dias"), QStringLiteral("dias_vencido"),
                      [](const QJsonObject &r) -> QString { return json::text(r, "dias_vencido") + u'd'; });
    days.tone = [](const QJsonObject &r) {
        const double d = fmt::number(r.value(u"dias_vencido"));
        // Over 60 days is Danger, over 30 is Warning and the rest is Info. For example, 45 gives
        // Warning, exactly 60 still gives Warning and 61 gives Danger.
        return d > 60 ? Tone::Danger : d > 30 ? Tone::Warning : Tone::Info;
    };
    overdue.columns = {party, kind, col::date(QStringLiteral("Vencimento"), QStringLiteral("dtavnc")), days,
                       col::money(QStringLiteral("Valor"), QStringLiteral("valor_devido"))};
    // The list is fed by refresh from m_overdueRows and is not loaded through its own slot.
    m_overdue = new PagedList(catalogue, std::move(overdue));
    m_overdue->setObjectName(QStringLiteral("financeOverdue"));
    m_overdue->setMinimumHeight(360);
    m_frame->addWidget(m_overdue, 4);
    LoadSlot *overdueSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar títulos vencidos"));
    m_frame->load(
        overdueSlot, [c] { return c->financeiroTitulosVencidos(500); },
        [this](const ServerAnswer &answer) {
            if (answer.data().value(u"titulos_vencidos").isArray())
                m_overdueRows = numbered(answer.list(QStringLiteral("titulos_vencidos")));
        });

    // Both sides use titleSpec and differ only in title, party header and value tone; each is fed
    // the first 20 titles its query returns.
    m_receivable = new PagedList(
        catalogue, titleSpec(QStringLiteral("Contas a Receber"), QStringLiteral("Cliente"), Tone::Success));
    m_receivable->setObjectName(QStringLiteral("financeReceivable"));
    m_payable = new PagedList(catalogue,
                              titleSpec(QStringLiteral("Contas a Pagar"), QStringLiteral("Fornecedor"), Tone::Danger));
    m_payable->setObjectName(QStringLiteral("financePayable"));
    for (PagedList *list : {m_receivable, m_payable}) {
        list->setMinimumHeight(300);
        m_frame->addWidget(list, 2);
    }
    LoadSlot *receivableSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar contas a receber"));
    m_frame->load(
        receivableSlot, [c] { return c->financeiroContasReceber({}, 20); },
        [this](const ServerAnswer &answer) {
            if (answer.data().value(u"contas_receber").isArray())
                m_receivableRows = numbered(answer.list(QStringLiteral("contas_receber")));
        });
    LoadSlot *payableSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar contas a pagar"));
    m_frame->load(
        payableSlot, [c] { return c->financeiroContasPagar({}, 20); },
        [this](const ServerAnswer &answer) {
            if (answer.data().value(u"contas_pagar").isArray())
                m_payableRows = numbered(answer.list(QStringLiteral("contas_pagar")));
        });

    // refresh runs on each change of the batch's loading state. The direct call below sets the
    // initial values and visibility before the first reload.
    connect(m_frame->batch(), &BatchLoader::inFlightChanged, this, &FinanceDashboardView::refresh);
    refresh();
    m_frame->reload(); // on opening, like every view
}

bool FinanceDashboardView::isLoading() const
{
    return m_frame->isLoading();
}

void FinanceDashboardView::showDonut(charts::DonutChart *donut, DashboardPanel *panel, CompactPager *pager,
                                     const QJsonArray &rows)
{
    // Categories become labels and "valor_total" becomes values. The pager is counted from the
    // resulting points, not from the raw rows.
    donut->setPoints(charts::pointsFromRows(rows, QStringLiteral("categoria"), QStringLiteral("valor_total")));
    donut->setLegendPage(0);
    pager->setCount(static_cast<int>(donut->points().size()));
    panel->setEmpty(donut->points().isEmpty());
}

void FinanceDashboardView::refresh()
{
    // Card values are rewritten on every call, even while loading; a missing key is formatted from
    // whatever fmt::number makes of it.
    const bool loading = isLoading();
    const auto n = [](const QJsonObject &o, const char *key) { return fmt::number(o.value(QLatin1String(key))); };
    const char *const balanceKeys[] = {"total_receber",   "total_pagar",     "saldo_previsto",
                                       "receber_vencido", "receber_30_dias", "pagar_30_dias"};
    // balanceKeys[i] feeds card i, so this array must follow the kCards order.
    for (int i = 0; i < 6; ++i)
        m_cards.at(i)->setValue(fmt::money(n(m_saldos, balanceKeys[i])));
    m_cards.at(6)->setValue(fmt::count(n(m_delinquency, "total_titulos_vencidos")));
    m_cards.at(7)->setValue(fmt::money(n(m_delinquency, "valor_total_vencido")));
    // The average is rounded to the nearest whole day, halves away from zero: 12.5 gives "13d".
    m_cards.at(8)->setValue(QString::number(std::lround(n(m_delinquency, "media_dias_atraso"))) + u'd');
    m_cards.at(9)->setValue(fmt::count(n(m_delinquency, "clientes_inadimplentes")));
    // Cards 4–9 are hidden while loading or while their source object is empty.
    for (int i = 4; i < 6; ++i)
        m_cards.at(i)->setVisible(!loading && !m_saldos.isEmpty());
    for (int i = 6; i < 10; ++i)
        m_cards.at(i)->setVisible(!loading && !m_delinquency.isEmpty());

    // The lists are hidden while a load runs and come back with its data.
    if (loading) {
        // Returning here leaves the lists' contents as they were; they are fed and shown again
        // only when loading ends.
        for (QWidget *w : std::initializer_list<QWidget *>{m_delinquentPanel, m_overdue, m_receivable, m_payable})
            w->hide();
        return;
    }
    QList<charts::ChartPoint> customers;
    for (const QJsonValue &v : std::as_const(m_customers))
        customers.append({json::textOrDash(v.toObject(), "nome_cliente"), fmt::number(v[u"valor_total"])});
    m_delinquent->setPoints(customers);
    m_delinquentPanel->setVisible(!customers.isEmpty());
    // Each list is fed its stored rows and hidden when it has none, so an empty or failed answer
    // leaves no empty table on screen.
    m_overdue->feed(m_overdueRows);
    m_overdue->setVisible(!m_overdueRows.isEmpty());
    m_receivable->feed(m_receivableRows);
    m_receivable->setVisible(!m_receivableRows.isEmpty());
    m_payable->feed(m_payableRows);
    m_payable->setVisible(!m_payableRows.isEmpty());
}

} // namespace orvala::finance
