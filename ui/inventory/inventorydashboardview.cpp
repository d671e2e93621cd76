/*
 * Builds the inventory dashboard: the constructor lays out a DashboardFrame, and the build
 * functions add the figure cards, the month charts, the ABC panel, the ranked bar lists and the
 * four tables to it. declareLoads then registers one LoadSlot per command with the frame. Each
 * slot pairs a request with an apply lambda that fills only its own section, so the widgets must
 * exist before declareLoads runs. The frame's batch loader drives each run: its finished signal
 * calls runFinished, which shows the shared error only when every slot failed, and its in-flight
 * changes drive the empty-state label. Critical rows are kept whole in m_critical and filtered
 * locally by the selected tab.
 */
#include "ui/inventory/inventorydashboardview.h"

#include "ui/inventory/inventorycolumns.h"
#include "ui/inventory/inventoryformats.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace orvala::inventory {

namespace {

// Used as the fallback text of every slot, and as the shared error text when the first slot has no
// message of its own.
const QString kFallback = QStringLiteral("Erro ao carregar painel");

// Palette colours of the charts: green entries, red exits, blue categories,
// purple locations.
constexpr int kGreen = 1;
constexpr int kRed = 8;
constexpr int kBlue = 0;
constexpr int kPurple = 5;

// Every figure in this view is read through fmt::number, so all fields are parsed the same way.
double num(const QJsonObject &o, const char *field)
{
    return fmt::number(o.value(QLatin1StringView(field)));
}

// Each row gives one point: its label comes from the `label` field and its value from the `value`
// field. When `cut` is above zero, only the first `cut` characters of the label are kept; for
// example, with a cut of 22 a longer product name is shortened to 22 characters.
QList<charts::ChartPoint> points(const QJsonArray &rows, const char *label, const char *value, int cut = 0)
{
    QList<charts::ChartPoint> out;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        const QString text = json::text(r, label);
        out.append({cut > 0 ? text.left(cut) : text, num(r, value)});
    }
    return out;
}

// A table of the dashboard, paged here over the rows received.
ListSpec tableSpec(const QString &title, const QString &emptyText, int pageSize)
{
    ListSpec spec;
    spec.title = title;
    spec.emptyText = emptyText;
    spec.noneText = title;
    spec.errorFallback = kFallback;
    spec.paging = ListSpec::Paging::ClientPaged;
    spec.pageSize = pageSize;
    spec.search = ListSpec::Search::None;
    spec.compactPager = true;
    // The middle argument is ignored. For example, with a page size of 20, page 3 and 47 rows,
    // first = 41 and the end is min(47, 60) = 47, giving "41–47 de 47".
    spec.pagerText = [pageSize](int page, int, int total) {
        const int first = (page - 1) * pageSize + 1;
        return QStringLiteral("%1–%2 de %3")
            .arg(fmt::count(first), fmt::count(std::min(total, page * pageSize)), fmt::count(total));
    };
    // The default row id; the ABC table replaces it with codprod.
    spec.idField = QStringLiteral("codprd");
    spec.placeholderRows = 5;
    return spec;
}

} // namespace

InventoryDashboardView::InventoryDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryDashboardView"));
    m_frame = new DashboardFrame(QStringLiteral("Painel de Estoque"), {}, PeriodPicker::Style::Menu, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Hidden until runFinished finds that every command of a run failed.
    m_error = plainLabel({}, "inventoryDashboardError", nullptr, "danger");
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_frame->addWidget(m_error, 4);

    // The sections are added to the frame in this order. They are built before declareLoads
    // because its apply lambdas use these widgets.
    buildCards();
    buildCharts(themes);
    buildAbc(catalogue);
    buildRanked(themes);
    buildLists(catalogue);

    m_empty =
        plainLabel(QStringLiteral("Sem dados de estoque disponíveis."), "inventoryDashboardEmpty", nullptr, "muted");
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    m_frame->addWidget(m_empty, 4);

    declareLoads(catalogue);
    // Each change in the commands still running re-evaluates the empty label, so the label stays
    // hidden while anything is loading.
    connect(m_frame->batch(), &BatchLoader::inFlightChanged, this, [this] { updateEmptyState(); });
    connect(m_frame->batch(), &BatchLoader::finished, this, [this] { runFinished(); });
    // A new run starts the paged tables on their first page (the critical
    // filter stays).
    connect(m_frame->refreshButton(), &QPushButton::clicked, this, [this] { m_error->hide(); });
    // Called after declareLoads, so the first run sends every registered command.
    m_frame->reload(); // on opening, like every view
}

void InventoryDashboardView::buildCards()
{
    // All seven cards follow this one slot, which the KPI command feeds in declareLoads.
    m_kpiSlot = m_frame->addSlot(kFallback);
    // applyKpis addresses the cards by position, 0 to 6, so reordering this table changes which
    // figure lands on which card. Only the last card spans two columns.
    const struct
    {
        const char *label;
        const char *caption;
        Tone tone;
        int span;
    } cards[] = {
        {"Total de Produtos", "", Tone::Neutral, 1},
        {"Valor em Estoque", "custo total", Tone::Info, 1},
        {"Valor de Venda", "", Tone::Success, 1},
        {"Itens Físicos", "unidades em estoque", Tone::Neutral, 1},
        {"Zerados", "produtos com saldo 0", Tone::Danger, 1},
        {"Negativos", "produtos com saldo negativo", Tone::Warning, 1},
        {"Abaixo do Mínimo", "produtos com saldo abaixo do mínimo", Tone::Warning, 2},
    };
    for (const auto &c : cards) {
        StatCard *card = m_frame->addCard(QString::fromUtf8(c.label), QString::fromUtf8(c.caption), c.tone, c.span);
        card->follow(m_kpiSlot);
        m_cards.append(card);
    }
}

void InventoryDashboardView::buildCharts(theme::ThemeManager &themes)
{
    // One command feeds both charts: one panel holds them side by side.
    m_months = m_frame->addPanel(QStringLiteral("Entradas e Saídas — 12 meses"), 4);
    m_months->slot()->setFallback(kFallback);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Each chart is a titled column with stretch 1, so the two charts share the row's width
    // equally. Each chart's object name also gives its title label's name through the "Title"
    // suffix.
    const auto chart = [&themes, body, row](const QString &title, int colour, const char *name) {
        auto *column = new QVBoxLayout;
        column->addWidget(plainLabel(title, body, QStringLiteral("%1Title").arg(QLatin1StringView(name))));
        auto *line = new charts::LineChart(themes, body);
        line->setObjectName(QLatin1StringView(name));
        line->setColour(charts::paletteColour(colour));
        line->setChartHeight(130);
        column->addWidget(line);
        row->addLayout(column, 1);
        return line;
    };
    m_entriesChart = chart(QStringLiteral("Entradas por Mês"), kGreen, "inventoryEntriesChart");
    m_exitsChart = chart(QStringLiteral("Saídas por Mês"), kRed, "inventoryExitsChart");
    m_months->setContent(body);
}

void InventoryDashboardView::buildAbc(CommandCatalogue &catalogue)
{
    m_abc = m_frame->addPanel(QStringLiteral("Curva ABC — Por Valor de Saída (12 meses)"), 4);
    m_abc->slot()->setFallback(kFallback);
    m_abc->setBadge(QStringLiteral("A ≤ 80% do valor · B ≤ 95% · C > 95%"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *boxes = new QHBoxLayout;
    // The order A, B, C is the index order applyAbc uses. Each box's name letter comes from the
    // box count before it is appended: 0 gives abcBoxA, 1 gives abcBoxB, 2 gives abcBoxC.
    const std::pair<const char *, Tone> classes[] = {
        {"Curva A", Tone::Success}, {"Curva B", Tone::Warning}, {"Curva C", Tone::Muted}};
    for (const auto &[label, tone] : classes) {
        auto *box = new StatCard(QString::fromUtf8(label), {}, tone, body);
        box->setObjectName(QStringLiteral("abcBox%1").arg(QChar(char16_t(u'A' + m_abcBoxes.size()))));
        boxes->addWidget(box);
        m_abcBoxes.append(box);
    }
    column->addLayout(boxes);
    m_abcBar = new QWidget(body);
    m_abcBar->setObjectName(QStringLiteral("abcShareBar"));
    auto *bar = new QHBoxLayout(m_abcBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    // The Ignored horizontal policy and zero minimum width make each segment's width depend only
    // on the stretch that applyAbc sets, not on its content.
    for (const char *fill : {"success", "warning", "muted"}) {
        QLabel *share = plainLabel({}, m_abcBar);
        share->setProperty("fill", QLatin1StringView(fill));
        share->setFixedHeight(10);
        share->setMinimumWidth(0);
        share->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bar->addWidget(share);
        m_abcShares.append(share);
    }
    column->addWidget(m_abcBar);
    m_abcLegend = plainLabel({}, "abcLegend", body, "muted");
    column->addWidget(m_abcLegend);

    // The title is empty, so tableSpec leaves noneText empty as well. The "#" column reads the pos
    // field that applyAbc inserts.
    ListSpec spec = tableSpec({}, QStringLiteral("Sem vendas nos últimos 12 meses"), kAbcPerPage);
    spec.rowsField = QStringLiteral("curva");
    spec.idField = QStringLiteral("codprod");
    spec.exportName = QStringLiteral("curva-abc");
    spec.columns = {columns::integer(QStringLiteral("#"), QStringLiteral("pos")),
                    columns::product(),
                    columns::category(),
                    columns::money(QStringLiteral("Vendido"), QStringLiteral("valor_total_vendido")),
                    col::computed(
                        QStringLiteral("% Acum."), QStringLiteral("percentual_acumulado"),
                        [](const QJsonObject &r) { return format::percent(num(r, "percentual_acumulado")); },
                        ColumnKind::Percentage),
                    columns::integer(QStringLiteral("Saldo"), QStringLiteral("saldo_atual")),
                    columns::abcCurve()};
    m_abcList = new PagedList(catalogue, std::move(spec), body);
    m_abcList->setObjectName(QStringLiteral("abcList"));
    // With 15 rows per page this is 15 × 30 + 200 = 650 pixels.
    m_abcList->setMinimumHeight(kAbcPerPage * 30 + 200);
    column->addWidget(m_abcList);
    m_abc->setContent(body);
    // A refresh asked for from the ABC table reloads the whole dashboard, not just this table.
    connect(m_abcList, &PagedList::refreshRequested, m_frame, &DashboardFrame::reload);
}

void InventoryDashboardView::buildRanked(theme::ThemeManager &themes)
{
    // Creates a panel with the given span holding a RankedBarList in the given palette colour. It
    // returns both, so the callers can tie them into their member pairs.
    const auto ranked = [this, &themes](const QString &title, int span, int colour, const char *name) {
        DashboardPanel *panel = m_frame->addPanel(title, span);
        panel->slot()->setFallback(kFallback);
        auto *bars = new charts::RankedBarList(themes);
        bars->setObjectName(QLatin1StringView(name));
        bars->setColour(charts::paletteColour(colour));
        // Whole money does not fit the list's value column: R$ 51.1k.
        bars->setValueFormatter([](double v) { return fmt::compactMoney(v); });
        panel->setContent(bars);
        return std::pair{panel, bars};
    };
    std::tie(m_categories, m_categoryBars) =
        ranked(QStringLiteral("Valor por Categoria (custo)"), 2, kBlue, "inventoryCategoryBars");
    std::tie(m_locations, m_locationBars) =
        ranked(QStringLiteral("Valor por Local de Estoque"), 2, kPurple, "inventoryLocationBars");
    std::tie(m_top, m_topBars) =
        ranked(QStringLiteral("Top 20 — Maior Valor em Estoque"), 4, kGreen, "inventoryTopBars");
}

void InventoryDashboardView::buildLists(CommandCatalogue &catalogue)
{
    // Critical items: the first 50 that pass the filter.
    ListSpec critical =
        tableSpec(QStringLiteral("Itens Críticos"), QStringLiteral("Nenhum item neste filtro"), kCriticalShown);
    // Unpaged, because showCritical already caps the rows it feeds at kCriticalShown, so every fed
    // row shows at once.
    critical.paging = ListSpec::Paging::Unpaged;
    critical.rowsField = QStringLiteral("criticos");
    critical.exportName = QStringLiteral("itens-criticos");
    critical.tabs = {{QStringLiteral("todos"), QStringLiteral("Todos"), {}},
                     {QStringLiteral("zerado"), QStringLiteral("Zerado"), {}},
                     {QStringLiteral("negativo"), QStringLiteral("Negativo"), {}},
                     {QStringLiteral("critico"), QStringLiteral("Abaixo mín."), {}}};
    // The count is of all held rows, not of those shown. For example, 80 held rows under a 50-row
    // cap still read "(80 total)".
    critical.summary = [this](int) { return QStringLiteral("(%1 total)").arg(fmt::count(m_critical.size())); };
    critical.columns = {columns::product(), columns::category(), columns::criticalBalance(),
                        columns::integer(QStringLiteral("Mínimo"), QStringLiteral("estmin")),
                        columns::criticalStatus(QStringLiteral("Tipo"))};
    m_criticalList = new PagedList(catalogue, std::move(critical));
    m_criticalList->setObjectName(QStringLiteral("criticalList"));
    m_criticalList->setMinimumHeight(kTablePerPage * 30 + 200);
    // Stays hidden until showCritical holds at least one row, or until listSlot shows a failure.
    m_criticalList->hide();
    m_frame->addWidget(m_criticalList, 4);
    // A filter shows the rows held; the refresh button reloads the dashboard.
    connect(m_criticalList, &PagedList::tabChanged, this, [this] { m_criticalFilterChanged = true; });
    // std::exchange reads and clears the flag in one step. The first refresh request after a tab
    // change re-filters m_critical without a new request; any later refresh reloads the frame.
    connect(m_criticalList, &PagedList::refreshRequested, this, [this] {
        if (std::exchange(m_criticalFilterChanged, false))
            showCritical();
        else
            m_frame->reload();
    });

    ListSpec turnover = tableSpec(QStringLiteral("Giro e Cobertura de Estoque"),
                                  QStringLiteral("Sem produtos com saldo"), kTablePerPage);
    turnover.rowsField = QStringLiteral("giro");
    turnover.exportName = QStringLiteral("giro-de-estoque");
    turnover.summary = [](int) {
        return QStringLiteral("Giro = saídas 12m ÷ saldo atual · Cobertura = dias estimados de estoque");
    };
    turnover.columns = {columns::product(),
                        columns::category(),
                        columns::integer(QStringLiteral("Saldo"), QStringLiteral("saldo_atual")),
                        columns::integer(QStringLiteral("Saídas 12m"), QStringLiteral("total_saidas_12m")),
                        columns::turnover(),
                        columns::coverage(),
                        columns::turnoverBand()};
    m_turnoverList = new PagedList(catalogue, std::move(turnover));
    m_turnoverList->setObjectName(QStringLiteral("turnoverList"));

    ListSpec idle =
        tableSpec(QStringLiteral("Produtos Parados"), QStringLiteral("Nenhum produto parado"), kTablePerPage);
    idle.rowsField = QStringLiteral("parados");
    idle.exportName = QStringLiteral("produtos-parados");
    idle.summary = [](int) { return QStringLiteral("Saldo > 0, sem saída há 60+ dias"); };
    idle.columns = {columns::product(), columns::integer(QStringLiteral("Saldo"), QStringLiteral("saldo_atual")),
                    columns::money(QStringLiteral("Valor"), QStringLiteral("valor_parado")), columns::idleDays()};
    m_idleList = new PagedList(catalogue, std::move(idle));
    m_idleList->setObjectName(QStringLiteral("idleList"));

    ListSpec restock = tableSpec(QStringLiteral("Lista de Reposição"), QStringLiteral("Nada a repor"), kTablePerPage);
    restock.rowsField = QStringLiteral("reposicao");
    restock.exportName = QStringLiteral("lista-de-reposicao");
    restock.summary = [](int) { return QStringLiteral("Abaixo do estoque mínimo"); };
    // Reads m_restockTotals rather than its argument; the restock apply sets those totals before
    // it feeds the rows.
    restock.headerTotals = [this](const QJsonObject &) {
        return QList<std::pair<QString, Tone>>{
            {QStringLiteral("%1 itens").arg(format::integer(num(m_restockTotals, "total_itens"))), Tone::Neutral},
            {format::money(num(m_restockTotals, "valor_total_repor")), Tone::Warning}};
    };
    restock.columns = {columns::product(), columns::criticalBalance(),
                       columns::integer(QStringLiteral("Repor"), QStringLiteral("qtd_repor")),
                       columns::money(QStringLiteral("Custo"), QStringLiteral("valor_total_repor"))};
    m_restockList = new PagedList(catalogue, std::move(restock));
    m_restockList->setObjectName(QStringLiteral("restockList"));

    // The turnover table takes the full width of 4; the idle and restock tables share a row with a
    // span of 2 each.
    m_frame->addWidget(m_turnoverList, 4);
    m_frame->addWidget(m_idleList, 2);
    m_frame->addWidget(m_restockList, 2);
    // Each table stays hidden until its apply feeds it rows. A refresh asked for from any of them
    // reloads the whole dashboard.
    for (PagedList *list : {m_turnoverList, m_idleList, m_restockList}) {
        list->setMinimumHeight(kTablePerPage * 30 + 200);
        list->hide();
        connect(list, &PagedList::refreshRequested, m_frame, &DashboardFrame::reload);
    }
}

LoadSlot *InventoryDashboardView::listSlot(PagedList *list)
{
    auto *slot = new LoadSlot(list, kFallback);
    // On failure the error goes into the list and the list is shown, even if it was hidden because
    // it had no rows before.
    connect(slot, &LoadSlot::failed, list, [list](const QString &error) {
        list->feedFailure(error);
        list->show(); // the error shows where the rows are
    });
    return slot;
}

void InventoryDashboardView::declareLoads(CommandCatalogue &catalogue)
{
    CommandCatalogue *c = &catalogue;
    // Appends each slot to m_slots in call order, then registers it with the frame. The ten add
    // calls here fix that order, so the KPI slot is first and runFinished takes its message.
    const auto add = [this](LoadSlot *slot, LoadSlot::Request request, LoadSlot::Apply apply) {
        m_slots.append(slot);
        m_frame->load(slot, std::move(request), std::move(apply));
    };
    add(
        m_kpiSlot, [c] { return c->estoqueDashboardKpis(); },
        [this](const ServerAnswer &a) {
            // Without a kpis object the cards keep their previous values, and m_hasKpis stays as
            // it was.
            if (a.data().value(u"kpis").isObject())
                applyKpis(a.data().value(u"kpis").toObject());
        });
    add(
        m_abc->slot(), [c] { return c->estoqueDashboardCurvaABC({}, 200); },
        [this](const ServerAnswer &a) { applyAbc(a.data()); });
    LoadSlot *criticalSlot = listSlot(m_criticalList);
    // Asks for every status at once; the tabs then filter these rows locally in showCritical.
    add(
        criticalSlot, [c] { return c->estoqueDashboardCriticos(QStringLiteral("todos"), 100); },
        [this](const ServerAnswer &a) {
            if (!a.data().value(u"criticos").isArray())
                return; // nothing new: the rows stay
            m_critical = a.list(QStringLiteral("criticos"));
            showCritical();
        });
    add(
        m_months->slot(), [c] { return c->estoqueDashboardMovimentacao(); },
        [this](const ServerAnswer &a) {
            // Both charts share the same month labels, built from each row's ano and mes. An empty
            // array hides the panel.
            if (!a.data().value(u"movimentacao").isArray())
                return;
            QList<charts::ChartPoint> entries;
            QList<charts::ChartPoint> exits;
            for (const QJsonValue &v : a.list(QStringLiteral("movimentacao"))) {
                const QJsonObject r = v.toObject();
                const QString month =
                    format::monthLabel(static_cast<int>(num(r, "ano")), static_cast<int>(num(r, "mes")));
                entries.append({month, num(r, "total_entradas_valor")});
                exits.append({month, num(r, "total_saidas_valor")});
            }
            m_entriesChart->setPoints(entries);
            m_exitsChart->setPoints(exits);
            m_months->setVisible(!entries.isEmpty());
        });
    // `field` names the answer's array and `label` names each row's label field; the value always
    // comes from valor_custo. Only the first `first` points become bars, while visibility follows
    // the rows received. For example, 15 categories give 12 bars and the panel stays shown.
    const auto ranked = [this, add](DashboardPanel *panel, charts::RankedBarList *bars, LoadSlot::Request request,
                                    const char *field, const char *label, int first, int cut) {
        add(panel->slot(), std::move(request), [panel, bars, field, label, first, cut](const ServerAnswer &a) {
            if (!a.data().value(QLatin1StringView(field)).isArray())
                return;
            const QJsonArray rows = a.list(QLatin1String(field));
            bars->setPoints(points(rows, label, "valor_custo", cut).mid(0, first));
            panel->setVisible(!rows.isEmpty());
        });
    };
    ranked(
        m_categories, m_categoryBars, [c] { return c->estoqueDashboardPorCategoria(); }, "categorias", "categoria", 12,
        0);
    ranked(
        m_locations, m_locationBars, [c] { return c->estoqueDashboardPorLocal(); }, "locais", "local", 10, 0);
    // Feeds `list` the array named by `field`, and hides the list when that array is empty.
    const auto fill = [this, add](PagedList *list, LoadSlot::Request request, const char *field) {
        add(listSlot(list), std::move(request), [list, field](const ServerAnswer &a) {
            if (!a.data().value(QLatin1StringView(field)).isArray())
                return; // nothing new: the rows stay
            const QJsonArray rows = a.list(QLatin1String(field));
            list->feed(rows);
            list->setVisible(!rows.isEmpty());
        });
    };
    fill(
        m_idleList, [c] { return c->estoqueDashboardSemMovimento(60, 100); }, "parados");
    // Top products: labelled by nome, cut to 22 characters, and capped at 20 bars.
    ranked(
        m_top, m_topBars, [c] { return c->estoqueDashboardTopEstoque(20); }, "top", "nome", 20, 22);
    fill(
        m_turnoverList, [c] { return c->estoqueDashboardGiro(100); }, "giro");
    // Replenishment: its rows and totals whenever data came.
    add(
        listSlot(m_restockList), [c] { return c->estoqueDashboardReposicao(200); },
        [this](const ServerAnswer &a) {
            // Unlike the other apply lambdas, this one has no array check. The totals are rebuilt
            // from the answer and stored before feed, so headerTotals reads the new values.
            const QJsonArray rows = a.list(QStringLiteral("reposicao"));
            m_restockTotals = QJsonObject{{QStringLiteral("total_itens"), num(a.data(), "total_itens")},
                                          {QStringLiteral("valor_total_repor"), num(a.data(), "valor_total_repor")}};
            m_restockList->feed(rows);
            m_restockList->setVisible(!rows.isEmpty());
        });
}

void InventoryDashboardView::applyKpis(const QJsonObject &k)
{
    // Once set, nothing in this view clears this flag, so the empty label stays off after any
    // successful KPI answer.
    m_hasKpis = true;
    m_cards[0]->setValue(format::integer(num(k, "total_produtos")));
    // Replaces the empty caption of the first card with the count of products that have stock.
    m_cards[0]->setCaption(QStringLiteral("%1 com saldo").arg(format::integer(num(k, "produtos_com_estoque"))));
    m_cards[1]->setValue(format::money(num(k, "valor_custo_total")));
    m_cards[2]->setValue(format::money(num(k, "valor_venda_total")));
    m_cards[2]->setCaption(QStringLiteral("margem %1").arg(format::percent(num(k, "margem_potencial_pct"))));
    m_cards[3]->setValue(format::integer(num(k, "total_itens_estoque")));
    m_cards[4]->setValue(format::integer(num(k, "produtos_zerados")));
    m_cards[5]->setValue(format::integer(num(k, "produtos_negativos")));
    m_cards[6]->setValue(format::integer(num(k, "produtos_criticos")));
}

void InventoryDashboardView::applyAbc(const QJsonObject &data)
{
    // Rows numbered over the whole list, for "#" on every page.
    QJsonArray rows;
    for (const QJsonValue &v : data.value(u"curva").toArray()) {
        QJsonObject row = v.toObject();
        // The row count before each append gives positions 1, 2, 3 and so on, so "#" stays
        // continuous across pages.
        row.insert(QStringLiteral("pos"), static_cast<int>(rows.size()) + 1);
        rows.append(row);
    }
    // The rows are fed even without a resumo object, but the panel is then hidden.
    m_abcList->feed(rows);
    const bool hasSummary = data.value(u"resumo").isObject();
    m_abc->setVisible(hasSummary);
    if (!hasSummary)
        return;
    const QJsonObject r = data.value(u"resumo").toObject();
    const double counts[3] = {num(r, "qtd_a"), num(r, "qtd_b"), num(r, "qtd_c")};
    const double values[3] = {num(r, "valor_a"), num(r, "valor_b"), num(r, "valor_c")};
    for (int i = 0; i < 3; ++i) {
        m_abcBoxes[i]->setValue(format::integer(counts[i]));
        m_abcBoxes[i]->setCaption(QStringLiteral("produtos · %1").arg(format::money(values[i])));
    }
    const double total = num(r, "total");
    m_abcBar->setVisible(total > 0);
    m_abcLegend->setVisible(total > 0);
    if (total <= 0)
        return;
    // The shares come from product counts. C is the remainder, so the three always add up to 100.
    // For example, with qtd_a 20, qtd_b 30 and total 100, the shares are 20, 30 and 50.
    const double shares[3] = {counts[0] / total * 100, counts[1] / total * 100,
                              100 - counts[0] / total * 100 - counts[1] / total * 100};
    auto *bar = static_cast<QHBoxLayout *>(m_abcBar->layout());
    QStringList legend;
    for (int i = 0; i < 3; ++i) {
        // A negative share is clamped to 0, and a zero share hides its segment. The stretch is the
        // share × 10, rounded: a share of 33.3 gives a stretch of 333.
        const double share = std::max(0.0, shares[i]);
        bar->setStretch(i, static_cast<int>(std::lround(share * 10)));
        m_abcShares[i]->setVisible(share > 0);
        legend << QStringLiteral("%1: %2").arg(QChar(char16_t(u'A' + i)), format::percent(share));
    }
    m_abcLegend->setText(legend.join(QStringLiteral("   ")));
}

void InventoryDashboardView::showCritical()
{
    // Keeps at most kCriticalShown rows whose status equals the tab's key. Visibility follows the
    // held rows, so a tab with no matches still shows the table with its empty text.
    const QString filter = m_criticalList->currentTab();
    QJsonArray shown;
    for (const QJsonValue &v : std::as_const(m_critical)) {
        if (shown.size() >= kCriticalShown)
            break;
        if (filter == u"todos" || json::text(v.toObject(), "status") == filter)
            shown.append(v);
    }
    m_criticalList->feed(shown);
    m_criticalList->setVisible(!m_critical.isEmpty());
}

QString InventoryDashboardView::abcLegend() const
{
    // isVisibleTo checks against the panel, so the answer holds even when the window itself is not
    // on screen.
    return m_abcLegend->isVisibleTo(m_abc) ? m_abcLegend->text() : QString();
}

bool InventoryDashboardView::abcBarShown() const
{
    return m_abcBar->isVisibleTo(m_abc);
}

QString InventoryDashboardView::errorText() const
{
    return m_error->isVisibleTo(m_frame) ? m_error->text() : QString();
}

bool InventoryDashboardView::emptyStateShown() const
{
    return m_empty->isVisibleTo(m_frame);
}

void InventoryDashboardView::runFinished()
{
    // Every command failed: the first one's message stands for the run
    // (a failed link is already told once by the frame).
    const bool allFailed = std::all_of(m_slots.cbegin(), m_slots.cend(), [](LoadSlot *s) { return s->hasError(); });
    QString first;
    if (allFailed && !m_slots.isEmpty())
        first = m_slots.first()->errorText();
    // An empty message from the first slot falls back to kFallback.
    m_error->setText(first.isEmpty() ? kFallback : first);
    m_error->setVisible(allFailed && m_frame->connectionError().isEmpty());
    updateEmptyState();
}

void InventoryDashboardView::updateEmptyState()
{
    const bool idle = !m_frame->isLoading();
    // Shown only when nothing is loading, no error is showing, the frame reports no connection
    // error, and no KPI answer has ever been applied.
    m_empty->setVisible(idle && !m_error->isVisible() && m_frame->connectionError().isEmpty() && !m_hasKpis);
}

} // namespace orvala::inventory
