/*
 * Builds the purchasing dashboard inside a DashboardFrame. It holds stat cards for the key
 * figures, separate quotation and payment cards, a monthly line chart, a status donut, two ranked
 * bar lists, a lead-time table and a locally paged table of open orders. The constructor registers
 * nine loads on the frame, each pairing a command with a callback that fills only its own part.
 * Six of those commands take the period picker's fields, read each time the load runs. Open orders
 * arrive in one answer, and showOpenPage slices them into pages. Failures of the summary slots
 * hide or blank their cards, and updateEmptyState shows a placeholder when loading ends without
 * key figures and without an error.
 */
#include "ui/purchasing/purchasingdashboardview.h"

#include "ui/services/commandcatalogue.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/rankedbarlist.h"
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

namespace orvala::purchasing {

namespace {

using json::text;

// Reads a field as a number through fmt::number. Every figure, chart value and tone test in this
// file goes through here.
double num(const QJsonObject &o, const char *field)
{
    return fmt::number(o.value(QLatin1StringView(field)));
}

QString cut(const QString &name)
{
    // Names longer than 22 characters are cut to their first 22 plus "…". A 30-character supplier
    // name becomes 22 characters and an ellipsis, while 22 or fewer are left as they are.
    return name.size() > 22 ? name.left(22) + QStringLiteral("…") : name;
}

// Turns each row into a chart point from one text field and one numeric field. The bar lists pass
// cutLabel true to shorten long names; the donut passes false.
QList<charts::ChartPoint> points(const QJsonArray &rows, const char *label, const char *value, bool cutLabel)
{
    QList<charts::ChartPoint> out;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        out.append({cutLabel ? cut(text(r, label)) : text(r, label), num(r, value)});
    }
    return out;
}

} // namespace

QString PurchasingDashboardView::monthLabel(int year, int month)
{
    return fmt::monthLabel(year, month);
}

// More than 30 days gives Danger, more than 15 gives Warning, and anything else gives the caller's
// fallback. So 31 is Danger, 30 and 16 are Warning, and 15 falls back. The lead-time Max column
// falls back to Neutral; the open-orders Dias column falls back to Muted.
Tone PurchasingDashboardView::daysTone(double days, Tone otherwise)
{
    return days > 30 ? Tone::Danger : days > 15 ? Tone::Warning : otherwise;
}

PurchasingDashboardView::PurchasingDashboardView(CommandCatalogue &catalogue, theme::ThemeManager &themes,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("purchasingDashboardView"));
    m_frame = new DashboardFrame(QStringLiteral("Painel de Compras"), PeriodChoice::purchasing(),
                                 PeriodPicker::Style::Buttons, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    CommandCatalogue *c = &catalogue;
    DashboardFrame *f = m_frame;
    // The picker's fields are read when each fetch runs, not here, so a reload uses whatever
    // period is chosen at that moment.
    auto period = [f] { return f->period()->fields(); };

    // Key figures.
    m_kpiSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar indicadores"));
    // These four cards become m_cards[0] to [3], and the two appended later become [4] and [5].
    // applyKpis writes them by index, so this order must match it: purchases, value, open,
    // finished, cancelled, unique products.
    const std::pair<const char *, Tone> firstRow[] = {{"Total de Compras", Tone::Neutral},
                                                      {"Valor Total", Tone::Neutral},
                                                      {"Em Aberto", Tone::Warning},
                                                      {"Finalizadas", Tone::Success}};
    for (const auto &[label, tone] : firstRow)
        m_cards.append(m_frame->addCard(QString::fromUtf8(label), {}, tone));
    // The quotation card has its own slot and is kept out of m_cards, so a key-figure failure does
    // not blank it. It stays hidden until an answer carries "resumo".
    m_quotationSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar cotações"));
    m_quotations = m_frame->addCard(QStringLiteral("Cotações Abertas"), QStringLiteral("em andamento"), Tone::Info);
    m_quotations->hide();
    m_cards.append(m_frame->addCard(QStringLiteral("Canceladas"), QStringLiteral("no período"), Tone::Danger));
    m_cards.append(m_frame->addCard(QStringLiteral("Produtos Únicos"), QStringLiteral("comprados no período")));
    m_paymentSlot = m_frame->addSlot(QStringLiteral("Erro ao carregar pagamentos"));
    // The payment card is likewise outside m_cards and stays hidden until an answer carries
    // "pagamentos".
    m_payments = m_frame->addCard(QStringLiteral("Com Financeiro"));
    m_payments->hide();
    for (StatCard *card : std::as_const(m_cards))
        card->follow(m_kpiSlot);

    // Panels.
    m_monthly = m_frame->addPanel(QStringLiteral("Evolução de Compras — 12 meses"), 4);
    m_line = new charts::LineChart(themes);
    m_line->setColour(charts::defaultLineColour());
    m_line->setChartHeight(140);
    m_monthly->setContent(m_line);
    m_status = m_frame->addPanel(QStringLiteral("Distribuição por Status"), 2);
    m_donut = new charts::DonutChart(themes);
    m_donut->setChartSize(180);
    m_donut->setEntriesPerPage(6);
    m_status->setContent(m_donut);
    m_suppliers = m_frame->addPanel(QStringLiteral("Top Fornecedores por Valor"), 2);
    m_supplierBars = new charts::RankedBarList(themes);
    m_supplierBars->setColour(charts::defaultLineColour());
    m_supplierBars->setValueFormatter([](double v) { return fmt::money(v); });
    m_suppliers->setContent(m_supplierBars);
    m_products = m_frame->addPanel(QStringLiteral("Top Produtos Comprados"), 4);
    m_productBars = new charts::RankedBarList(themes);
    m_productBars->setColour(charts::paletteColour(4));
    m_productBars->setValueFormatter([](double v) { return fmt::money(v); });
    m_products->setContent(m_productBars);

    m_leadTime = m_frame->addPanel(QStringLiteral("Lead Time por Fornecedor"), 4);
    m_leadTime->setBadge(QStringLiteral("tempo médio emissão → entrada"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Makes a formatter that puts "d" after the field's text, so a prazo_medio_dias of 12 shows as
    // "12d".
    auto days = [](const char *field) {
        return [field](const QJsonObject &r) -> QString {
            return json::text(r.value(QLatin1StringView(field))) + QStringLiteral("d");
        };
    };
    // The Min column is always toned Success. The Max column is toned by daysTone, falling back to
    // Neutral, so a maximum over 15 days stands out.
    m_leadModel = new JsonTableModel(
        {
            JsonColumn(QStringLiteral("Fornecedor"), QStringLiteral("nome_fornecedor")),
            JsonColumn(QStringLiteral("Compras"), QStringLiteral("qtd_compras"), {}, false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Mín (dias)"), QStringLiteral("prazo_min_dias"), days("prazo_min_dias"), false, {},
                [](const QJsonObject &) { return Tone::Success; }, right),
            JsonColumn(QStringLiteral("Médio (dias)"), QStringLiteral("prazo_medio_dias"), days("prazo_medio_dias"),
                       false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Máx (dias)"), QStringLiteral("prazo_max_dias"), days("prazo_max_dias"), false, {},
                [](const QJsonObject &r) { return daysTone(num(r, "prazo_max_dias"), Tone::Neutral); }, right),
        },
        this);
    m_leadTime->setTable(m_leadModel);

    m_open = m_frame->addPanel(QStringLiteral("Pedidos em Aberto"), 4);
    m_oldest = plainLabel({}, nullptr, QStringLiteral("openOldest"));
    m_oldest->setProperty("tone", QStringLiteral("warning"));
    m_open->setHeaderWidget(m_oldest);
    // Nº Doc falls back to "#" plus the id when ndoc is blank. Emissão keeps only the first 10
    // characters of the text, or "-" when it is empty. Dias is toned by daysTone, falling back to
    // Muted.
    m_openModel = new JsonTableModel(
        {
            JsonColumn(QStringLiteral("Nº Doc"), QStringLiteral("ndoc"),
                       [](const QJsonObject &r) {
                           const QString ndoc = text(r, "ndoc").trimmed();
                           return ndoc.isEmpty() ? QStringLiteral("#") + text(r, "id") : ndoc;
                       }),
            JsonColumn(QStringLiteral("Fornecedor"), QStringLiteral("nome_fornecedor"),
                       [](const QJsonObject &r) { return json::textOrDash(r, "nome_fornecedor"); }),
            JsonColumn(QStringLiteral("Emissão"), QStringLiteral("dtaemissao"),
                       [](const QJsonObject &r) {
                           const QString issued = text(r, "dtaemissao");
                           return issued.isEmpty() ? QStringLiteral("-") : issued.left(10);
                       }),
            JsonColumn(QStringLiteral("Itens"), QStringLiteral("qtd_itens"), {}, false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Valor"), QStringLiteral("totvlrnota"),
                [](const QJsonObject &r) { return fmt::money(num(r, "totvlrnota")); }, false, {}, {}, right),
            JsonColumn(
                QStringLiteral("Dias"), QStringLiteral("dias_aberto"),
                [](const QJsonObject &r) -> QString { return json::text(r, "dias_aberto") + QStringLiteral("d"); },
                false, {}, [](const QJsonObject &r) { return daysTone(num(r, "dias_aberto"), Tone::Muted); }, right),
        },
        this);
    auto *openBody = new QWidget;
    auto *openLayout = new QVBoxLayout(openBody);
    openLayout->setContentsMargins(0, 0, 0, 0);
    auto *openTable = new QTableView(openBody);
    openTable->setObjectName(QStringLiteral("openPurchases"));
    openTable->setModel(m_openModel);
    openTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    openTable->setSelectionMode(QAbstractItemView::NoSelection);
    openTable->verticalHeader()->hide();
    // The minimum height leaves 30 pixels for each row of a full page plus 32 for the header.
    openTable->setMinimumHeight(kOpenPageSize * 30 + 32);
    openTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column first fits its contents, and then the supplier column takes the remaining
    // width.
    openTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch); // the supplier
    openLayout->addWidget(openTable);
    m_openPagerRow = new QWidget(openBody);
    auto *pager = new QHBoxLayout(m_openPagerRow);
    pager->setContentsMargins(0, 0, 0, 0);
    m_openPager = plainLabel({}, m_openPagerRow, QStringLiteral("openPager"));
    m_openPrev = new QPushButton(QStringLiteral("‹"), m_openPagerRow);
    m_openPrev->setObjectName(QStringLiteral("openPrev"));
    m_openNext = new QPushButton(QStringLiteral("›"), m_openPagerRow);
    m_openNext->setObjectName(QStringLiteral("openNext"));
    pager->addStretch();
    pager->addWidget(m_openPager);
    pager->addWidget(m_openPrev);
    pager->addWidget(m_openNext);
    openLayout->addWidget(m_openPagerRow);
    m_open->setContent(openBody);
    // Prev and Next just ask for the neighbouring page. showOpenPage clamps the number, so a
    // request past either end stays on the edge page.
    connect(m_openPrev, &QPushButton::clicked, this, [this] { showOpenPage(m_openPage - 1); });
    connect(m_openNext, &QPushButton::clicked, this, [this] { showOpenPage(m_openPage + 1); });

    // The placeholder starts hidden, and only updateEmptyState shows it.
    m_empty = plainLabel(QStringLiteral("🛒\nSem dados de compras disponíveis."), nullptr,
                         QStringLiteral("dashboardEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("muted"));
    m_empty->hide();
    m_frame->addWidget(m_empty, 4);

    // The nine commands; each answer fills its own part.
    m_frame->load(
        m_kpiSlot, [c, period] { return c->comprasDashboardKpis(period()); },
        [this](const ServerAnswer &a) {
            // Without a "kpis" object, the cards keep their current values and m_hasKpis is not
            // set.
            if (a.data().contains(u"kpis"))
                applyKpis(a.data().value(u"kpis").toObject());
        });
    m_frame->load(
        m_status->slot(), [c, period] { return c->comprasDashboardPorStatus(period()); },
        [this](const ServerAnswer &a) {
            const QJsonArray rows = a.list(QStringLiteral("status"));
            m_donut->setPoints(points(rows, "status_descricao", "valor_total", false));
            // A reply with no rows marks the panel empty instead of drawing an empty donut.
            m_status->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_monthly->slot(), [c] { return c->comprasDashboardMensal(); },
        [this](const ServerAnswer &a) {
            QList<charts::ChartPoint> series;
            for (const QJsonValue &v : a.list(QStringLiteral("mensal"))) {
                const QJsonObject r = v.toObject();
                // Each month's point is labelled from its "ano" and "mes" fields, which are
                // converted to int, and takes valor_total as its value.
                series.append({monthLabel(static_cast<int>(num(r, "ano")), static_cast<int>(num(r, "mes"))),
                               num(r, "valor_total")});
            }
            m_line->setPoints(series);
            m_monthly->setEmpty(series.isEmpty());
        });
    // Supplier names are cut through points with cutLabel true. The command is given the period
    // and 10.
    m_frame->load(
        m_suppliers->slot(), [c, period] { return c->comprasDashboardTopFornecedores(period(), 10); },
        [this](const ServerAnswer &a) {
            const QJsonArray rows = a.list(QStringLiteral("fornecedores"));
            m_supplierBars->setPoints(points(rows, "nome_fornecedor", "valor_total", true));
            m_suppliers->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_products->slot(), [c, period] { return c->comprasDashboardTopProdutos(period(), 15); },
        [this](const ServerAnswer &a) {
            const QJsonArray rows = a.list(QStringLiteral("produtos"));
            m_productBars->setPoints(points(rows, "nome_produto", "valor_total", true));
            m_products->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_leadTime->slot(), [c, period] { return c->comprasDashboardPrazoEntrega(period(), 10); },
        [this](const ServerAnswer &a) {
            const QJsonArray rows = a.list(QStringLiteral("lead_time"));
            m_leadModel->setRows(rows);
            m_leadTime->setEmpty(rows.isEmpty());
        });
    m_frame->load(
        m_quotationSlot, [c] { return c->comprasDashboardCotacoes(); },
        [this](const ServerAnswer &a) {
            // The value is written even without "resumo", read from an empty object. The card is
            // only shown when "resumo" is present.
            const bool has = a.data().contains(u"resumo");
            m_quotations->setValue(fmt::count(num(a.data().value(u"resumo").toObject(), "cotacoes_abertas")));
            m_quotations->setVisible(has);
        });
    // This command takes no period. The open-orders page still goes back to the first page on a
    // period change, through the connection below.
    m_frame->load(
        m_open->slot(), [c] { return c->comprasDashboardPedidosAbertos(50); },
        [this](const ServerAnswer &a) { applyOpen(a.data()); });
    m_frame->load(
        m_paymentSlot, [c, period] { return c->comprasDashboardPagamentos(period()); },
        [this](const ServerAnswer &a) {
            // With no "pagamentos" in the answer, the card is left as it was: hidden if it never
            // loaded or if its slot failed.
            if (!a.data().contains(u"pagamentos"))
                return;
            const QJsonObject p = a.data().value(u"pagamentos").toObject();
            m_payments->setValue(fmt::count(num(p, "total_com_financeiro")));
            // The caption counts purchases with no financial link; for example, a
            // total_sem_financeiro of 3 reads "3 sem vínculo".
            m_payments->setCaption(QStringLiteral("%1 sem vínculo").arg(fmt::count(num(p, "total_sem_financeiro"))));
            m_payments->show();
        });

    // A failed summary hides its card; failed key figures are no longer
    // shown as the new period's.
    connect(m_quotationSlot, &LoadSlot::failed, this, [this] { m_quotations->hide(); });
    // A failed payment load hides the card, so an older period's figures are not left on screen.
    connect(m_paymentSlot, &LoadSlot::failed, this, [this] { m_payments->hide(); });
    // A failed key-figure load resets all six cards in m_cards to "—" and clears their captions.
    // The quotation and payment cards are left alone.
    connect(m_kpiSlot, &LoadSlot::failed, this, [this] {
        for (StatCard *card : std::as_const(m_cards)) {
            card->setValue(QStringLiteral("—"));
            card->setCaption({});
        }
    });
    // The placeholder is re-evaluated whenever the batch's in-flight state changes and when the
    // batch finishes.
    connect(m_frame->batch(), &BatchLoader::inFlightChanged, this, [this] { updateEmptyState(); });
    connect(m_frame->batch(), &BatchLoader::finished, this, [this] { updateEmptyState(); });
    // A new period or a refresh sends the open-orders table back to page 0.
    connect(m_frame->period(), &PeriodPicker::changed, this, [this] { m_openPage = 0; });
    connect(m_frame->refreshButton(), &QPushButton::clicked, this, [this] { m_openPage = 0; });
    // Applying an empty answer gives the starting state: no rows, the plain title, no oldest-order
    // text, the panel marked empty and the pager hidden.
    applyOpen({});
    m_frame->reload(); // on opening, like every view
}

void PurchasingDashboardView::applyKpis(const QJsonObject &k)
{
    // This flag is what keeps the empty-data placeholder hidden in updateEmptyState.
    m_hasKpis = true;
    m_cards[0]->setValue(fmt::count(num(k, "total_compras")));
    m_cards[0]->setCaption(QStringLiteral("%1 fornecedores").arg(fmt::count(num(k, "qtd_fornecedores"))));
    m_cards[1]->setValue(fmt::money(num(k, "valor_total")));
    m_cards[1]->setCaption(QStringLiteral("ticket médio %1").arg(fmt::money(num(k, "ticket_medio"))));
    m_cards[2]->setValue(fmt::count(num(k, "total_abertas")));
    m_cards[2]->setCaption(fmt::money(num(k, "valor_aberto")));
    m_cards[3]->setValue(fmt::count(num(k, "total_finalizadas")));
    m_cards[3]->setCaption(fmt::money(num(k, "valor_finalizado")));
    // Cards 4 and 5 get only a value here. Their captions are not written by this method.
    m_cards[4]->setValue(fmt::count(num(k, "total_canceladas")));
    m_cards[5]->setValue(fmt::count(num(k, "qtd_produtos")));
}

void PurchasingDashboardView::applyOpen(const QJsonObject &data)
{
    m_openRows = data.value(u"pedidos").toArray();
    // The count and value are added to the title only when "totais" is an object. Otherwise the
    // title stays plain.
    const bool hasTotals = data.value(u"totais").isObject();
    const QJsonObject totals = data.value(u"totais").toObject();
    m_open->setTitle(hasTotals
                         ? QStringLiteral("Pedidos em Aberto (%1 · %2)")
                               .arg(fmt::count(num(totals, "total_pedidos")), fmt::money(num(totals, "valor_total")))
                         : QStringLiteral("Pedidos em Aberto"));
    // The oldest age is read even without totals, which gives a value from an empty object. The
    // text is shown only when totals exist and the age is above 0.
    const double oldest = num(totals, "max_dias_aberto");
    m_oldest->setText(hasTotals && oldest > 0 ? QStringLiteral("Mais antigo: %1 dias").arg(fmt::count(oldest))
                                              : QString());
    m_open->setEmpty(m_openRows.isEmpty());
    // Every new answer starts at the first page.
    showOpenPage(0);
}

void PurchasingDashboardView::showOpenPage(int page)
{
    const int total = static_cast<int>(m_openRows.size());
    // There is always at least one page, so the clamp range stays valid when there are no rows.
    // For example, with a page size of 10, 23 rows make 3 pages: page 2 shows rows 20 to 22 and
    // reads "21–23 de 23".
    const int pages = std::max(1, (total + kOpenPageSize - 1) / kOpenPageSize);
    m_openPage = std::clamp(page, 0, pages - 1);
    QJsonArray rows;
    const int first = m_openPage * kOpenPageSize;
    const int last = std::min(total, first + kOpenPageSize);
    for (int i = first; i < last; ++i)
        rows.append(m_openRows.at(i));
    m_openModel->setRows(rows);
    // With no rows, the label reads "0–0 de 0" rather than "1–0".
    m_openPager->setText(QStringLiteral("%1–%2 de %3").arg(total ? first + 1 : 0).arg(last).arg(total));
    m_openPrev->setEnabled(m_openPage > 0);
    m_openNext->setEnabled(m_openPage < pages - 1);
    // The pager row is shown only when there is more than one page.
    m_openPagerRow->setVisible(pages > 1);
}

void PurchasingDashboardView::updateEmptyState()
{
    const bool idle = !m_frame->isLoading();
    // A key-figure error or a connection error counts as a failure, and either one keeps the "no
    // data" placeholder hidden so it is not mistaken for an empty period.
    const bool failed = m_kpiSlot->hasError() || !m_frame->connectionError().isEmpty();
    m_empty->setVisible(idle && !failed && !m_hasKpis);
}

} // namespace orvala::purchasing
