#include "ui/sales/salesreportsview.h"

#include "ui/sales/reportfigures.h"
#include "ui/sales/salesordersview.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/reportarea.h"
#include "ui/shell/widgets/reportcard.h"
#include "ui/shell/widgets/reportprinter.h"
#include "ui/shell/widgets/statcard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

double num(const QJsonObject &o, const char *field)
{
    return fmt::number(o.value(QLatin1StringView(field)));
}

struct CardInfo
{
    SalesReportsView::Kind kind;
    const char *name;
    const char *title;
    const char *description;
    Tone tone;
};

const CardInfo kCards[] = {
    {SalesReportsView::Kind::Orders, "reportOrders", "Pedidos de Venda",
     "Lista detalhada de pedidos com totais por status e período", Tone::Info},
    {SalesReportsView::Kind::Customers, "reportCustomers", "Top Clientes",
     "Ranking de clientes por volume de compras, ticket médio e frequência", Tone::Info},
    {SalesReportsView::Kind::Products, "reportProducts", "Curva ABC — Produtos",
     "Classificação A/B/C dos produtos por valor faturado no período", Tone::Success},
    {SalesReportsView::Kind::Sellers, "reportSellers", "Performance de Vendedores",
     "Total faturado, quantidade de pedidos e ticket médio por vendedor", Tone::Warning},
};

QString titleOf(SalesReportsView::Kind kind)
{
    for (const CardInfo &c : kCards) {
        if (c.kind == kind)
            return QString::fromUtf8(c.title);
    }
    return {};
}

const auto kRight = Qt::AlignRight | Qt::AlignVCenter;

QChar classOf(const QJsonObject &row)
{
    const QString abc = text(row, "classe");
    return abc.isEmpty() ? QChar(u'C') : abc.at(0);
}

JsonColumn moneyColumn(const QString &header, const char *field)
{
    return JsonColumn(
        header, QLatin1StringView(field), [field](const QJsonObject &r) { return fmt::money(num(r, field)); }, false,
        {}, {}, kRight);
}

JsonColumn percentColumn(const QString &header, const char *field, JsonColumn::ToneOf tone = {})
{
    return JsonColumn(
        header, QLatin1StringView(field), [field](const QJsonObject &r) { return report::percent(num(r, field)); },
        false, {}, std::move(tone), kRight);
}

JsonColumn rankColumn()
{
    return JsonColumn(QStringLiteral("#"), QStringLiteral("posicao"),
                      [](const QJsonObject &r) -> QString { return text(r, "posicao") + QStringLiteral("º"); });
}

JsonColumn barColumn(Tone fixed, bool byClass)
{
    JsonColumn c(
        QStringLiteral("Participação"), QStringLiteral("barra"), [](const QJsonObject &) { return QString(); }, false,
        {}, [fixed, byClass](const QJsonObject &r) { return byClass ? report::abcTone(classOf(r)) : fixed; });
    c.kind = ColumnKind::ShareBar;
    c.stretch = true;
    return c;
}

JsonColumn nameColumn(const QString &header, const char *field)
{
    JsonColumn c(header, QLatin1StringView(field),
                 [field](const QJsonObject &r) { return json::textOrDash(r, field); });
    c.stretch = true;
    return c;
}

} // namespace

SalesReportsView::SalesReportsView(CommandCatalogue &catalogue, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("salesReportsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *heading = plainLabel(QStringLiteral("Relatórios"), body, QStringLiteral("reportsHeading"));
    heading->setProperty("role", QStringLiteral("title"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(heading);
    layout->addWidget(plainLabel(QStringLiteral("Selecione o Relatório"), body, QStringLiteral("reportsChoose")));
    auto *cards = new QGridLayout;
    for (const CardInfo &c : kCards) {
        QPushButton *card = reportCard(QLatin1StringView(c.name), QString::fromUtf8(c.title),
                                       QString::fromUtf8(c.description), c.tone, body);
        const Kind kind = c.kind;
        connect(card, &QPushButton::clicked, this, [this, kind] { select(kind); });
        cards->addWidget(card, static_cast<int>(m_cards.size()) / 2, static_cast<int>(m_cards.size()) % 2);
        m_cards.append(card);
    }
    layout->addLayout(cards);

    m_periodPanel = new QWidget(body);
    m_periodPanel->setObjectName(QStringLiteral("reportPeriodPanel"));
    auto *periodRow = new QHBoxLayout(m_periodPanel);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->addWidget(plainLabel(QStringLiteral("Período"), m_periodPanel, QStringLiteral("reportPeriodLabel")));
    m_period = new PeriodPicker(PeriodChoice::dashboard(), PeriodPicker::Style::Buttons, m_periodPanel);
    m_period->setObjectName(QStringLiteral("reportPeriod"));
    periodRow->addWidget(m_period);
    periodRow->addStretch();
    m_print = new QPushButton(QStringLiteral("Imprimir"), m_periodPanel);
    m_print->setObjectName(QStringLiteral("reportPrint"));
    m_clear = new QPushButton(QStringLiteral("Limpar"), m_periodPanel);
    m_clear->setObjectName(QStringLiteral("reportClear"));
    m_generate = new QPushButton(QStringLiteral("Gerar Relatório"), m_periodPanel);
    m_generate->setObjectName(QStringLiteral("reportGenerate"));
    m_generate->setDefault(true);
    periodRow->addWidget(m_print);
    periodRow->addWidget(m_clear);
    periodRow->addWidget(m_generate);
    layout->addWidget(m_periodPanel);

    m_slot = new LoadSlot(this, QStringLiteral("Erro ao gerar relatório"));
    m_errorBox = new LoadErrorBox(m_slot, body, QStringLiteral("reportError"));
    m_errorBox->retryButton()->hide(); // a generation is started again by the operator
    layout->addWidget(m_errorBox);

    m_result = new QWidget(body);
    m_result->setObjectName(QStringLiteral("reportResult"));
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    m_title = plainLabel({}, m_result, QStringLiteral("reportTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    m_periodText = plainLabel({}, m_result, QStringLiteral("reportPeriodText"));
    m_periodText->setProperty("tone", QStringLiteral("muted"));
    result->addWidget(m_title);
    result->addWidget(m_periodText);
    m_boxRow = new QHBoxLayout;
    result->addLayout(m_boxRow);
    m_chips = plainLabel({}, m_result, QStringLiteral("reportChips"));
    m_chips->setTextFormat(Qt::PlainText);
    result->addWidget(m_chips);
    m_note = plainLabel({}, m_result, QStringLiteral("reportNote"));
    m_note->setProperty("tone", QStringLiteral("warning"));
    m_note->setWordWrap(true);
    result->addWidget(m_note);
    m_model = new JsonTableModel({}, this);
    m_table = new QTableView(m_result);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ListDelegate({}, m_table));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->horizontalHeader()->setResizeContentsPrecision(50);
    m_table->setMinimumHeight(420);
    result->addWidget(m_table);
    m_footer = plainLabel({}, m_result, QStringLiteral("reportFooter"));
    m_footer->setStyleSheet(QStringLiteral("font-weight: 600;"));
    result->addWidget(m_footer);
    m_area = new ReportArea(m_result);
    m_area->setObjectName(QStringLiteral("reportPrintArea"));
    m_area->hide(); // the print preview window shows the pages
    result->addWidget(m_area);
    layout->addWidget(m_result);
    layout->addStretch();

    connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clear(); });
    // The printed pages are laid out when asked for, not on every generation.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (!resultShown())
            return;
        m_area->setReport(printedReport(), m_title->text());
        m_area->preview();
    });
    connect(m_slot, &LoadSlot::stateChanged, this, [this] { updateState(); });
    connect(m_slot, &LoadSlot::failed, this, [this] {
        m_running = Kind::None;
        m_fetched = {};
        updateState();
    });
    updateState();
}

void SalesReportsView::select(Kind kind)
{
    if (kind != m_kind)
        m_shown = false; // another report: the result goes
    m_kind = kind;
    updateState();
}

bool SalesReportsView::isGenerating() const
{
    return m_slot->isLoading();
}

bool SalesReportsView::resultShown() const
{
    return m_shown && !isGenerating();
}

void SalesReportsView::clear()
{
    m_slot->cancel();
    m_kind = Kind::None;
    m_shown = false;
    m_running = Kind::None;
    m_fetched = {};
    m_model->setRows({});
    m_area->clear();
    m_errorBox->hide();
    updateState();
}

void SalesReportsView::generate()
{
    if (m_kind == Kind::None)
        return;
    m_shown = false;
    m_errorBox->show();
    m_running = m_kind;
    m_runPeriod = m_period->description();
    m_fetched = {};
    const QJsonObject fields = m_period->fields();
    CommandCatalogue *c = &m_catalogue;
    const Kind kind = m_kind;
    switch (kind) {
    case Kind::Orders:
        requestOrders(0);
        return;
    case Kind::Customers:
        m_slot->load(
            [c, fields] { return c->dashboardTopClientes(fields, kCustomerLimit); },
            [this](const ServerAnswer &a) { showResult(Kind::Customers, a.list(QStringLiteral("clientes")), -1); });
        break;
    case Kind::Products:
        m_slot->load(
            [c, fields] { return c->dashboardVendasProduto(fields, kProductLimit); },
            [this](const ServerAnswer &a) { showResult(Kind::Products, a.list(QStringLiteral("produtos")), -1); });
        break;
    case Kind::Sellers:
        m_slot->load(
            [c, fields] { return c->dashboardPerformanceVendedores(fields, kSellerLimit); },
            [this](const ServerAnswer &a) { showResult(Kind::Sellers, a.list(QStringLiteral("vendedores")), -1); });
        break;
    case Kind::None:
        break;
    }
    updateState();
}

void SalesReportsView::requestOrders(int offset)
{
    const auto [start, end] = m_period->range();
    const QJsonObject params{{QStringLiteral("dtainicio"), start},
                             {QStringLiteral("dtafim"), end},
                             {QStringLiteral("status"), QString()},
                             {QStringLiteral("limite"), kOrderPage},
                             {QStringLiteral("offset"), offset}};
    CommandCatalogue *c = &m_catalogue;
    m_slot->load([c, params] { return c->pdvListarVendas(params); },
                 [this, offset](const ServerAnswer &a) {
                     const QJsonArray page = a.list(QStringLiteral("vendas"));
                     for (const QJsonValue &v : page)
                         m_fetched.append(v);
                     const int total = static_cast<int>(fmt::number(a.data().value(u"total")));
                     // Every page of the period before totalling; a page that
                     // comes back short ends the fetch.
                     if (m_fetched.size() < total && page.size() == kOrderPage)
                         requestOrders(offset + kOrderPage);
                     else
                         showResult(Kind::Orders, m_fetched, std::max(total, static_cast<int>(m_fetched.size())));
                 });
    updateState();
}

void SalesReportsView::setBoxes(const QList<std::pair<QString, QString>> &boxes)
{
    qDeleteAll(m_boxes);
    m_boxes.clear();
    m_boxTexts = boxes;
    for (const auto &[label, value] : boxes) {
        auto *box = new StatCard(label, {}, Tone::Neutral, m_result);
        box->setObjectName(QStringLiteral("reportBox%1").arg(m_boxes.size()));
        box->setValue(value);
        m_boxRow->addWidget(box);
        m_boxes.append(box);
    }
}

void SalesReportsView::showResult(Kind kind, const QJsonArray &rows, int total)
{
    m_running = Kind::None;
    m_title->setText(titleOf(kind));
    m_periodText->setText(QStringLiteral("Período: %1").arg(m_runPeriod));
    m_chips->clear();
    m_note->clear();
    QJsonArray shown;
    const int n = static_cast<int>(rows.size());
    switch (kind) {
    case Kind::Orders: {
        const report::OrderTotals t = report::orderTotals(rows);
        const bool complete = n >= total;
        setBoxes(
            {{QStringLiteral("Total de Pedidos"), fmt::count(total)},
             {QStringLiteral("Valor Total"), complete ? fmt::money(t.value) : QStringLiteral("—")},
             {QStringLiteral("Ticket Médio"), complete && t.ticket ? fmt::money(*t.ticket) : QStringLiteral("—")}});
        if (!complete)
            m_note->setText(QStringLiteral("Exibindo %1 de %2 pedidos").arg(fmt::count(n), fmt::count(total)));
        QStringList chips;
        for (const auto &[code, count] : t.statuses)
            chips << QStringLiteral("%1: %2").arg(SalesOrdersView::statusLabel(code), fmt::count(count));
        m_chips->setText(chips.join(QStringLiteral("   ·   ")));
        const CodeTable &statuses = SalesOrdersView::statuses();
        JsonColumn status(
            QStringLiteral("Status"), QStringLiteral("stavnd"),
            [&statuses](const QJsonObject &r) { return statuses.label(text(r, "stavnd")); }, false, {},
            [&statuses](const QJsonObject &r) {
                const QString s = text(r, "stavnd");
                return statuses.contains(s) ? statuses.tone(s) : Tone::Muted;
            });
        status.kind = ColumnKind::Badge;
        m_model->setColumns({
            JsonColumn(QStringLiteral("Nº"), QStringLiteral("cod")),
            JsonColumn(QStringLiteral("Data"), QStringLiteral("data_pedido"),
                       [](const QJsonObject &r) {
                           const QString d = text(r, "data_pedido");
                           return d.isEmpty() ? QStringLiteral("—") : fmt::date(d);
                       }),
            nameColumn(QStringLiteral("Cliente"), "nomecli"),
            nameColumn(QStringLiteral("Vendedor"), "nomevend"),
            status,
            JsonColumn(
                QStringLiteral("Itens"), QStringLiteral("qtditns"),
                [](const QJsonObject &r) { return fmt::count(num(r, "qtditns")); }, false, {}, {}, kRight),
            moneyColumn(QStringLiteral("Total"), "vlrtotliq"),
        });
        shown = rows;
        m_footerCells = {complete ? QStringLiteral("TOTAL (%1 pedidos)").arg(fmt::count(n))
                                  : QStringLiteral("TOTAL dos exibidos (%1 pedidos)").arg(fmt::count(n)),
                         fmt::count(t.items), fmt::money(t.value)};
        break;
    }
    case Kind::Customers: {
        const QList<report::RankShare> shares = report::rankShares(rows, "total");
        double sum = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows.at(i).toObject();
            sum += num(r, "total");
            r.insert(QStringLiteral("posicao"), static_cast<int>(i + 1));
            r.insert(QStringLiteral("percentual"), shares.at(i).share);
            r.insert(QStringLiteral("acumulado"), shares.at(i).running);
            r.insert(QStringLiteral("classe"), QString(shares.at(i).abc));
            shown.append(r);
        }
        setBoxes({{QStringLiteral("Clientes"), fmt::count(n)},
                  {QStringLiteral("Volume Total"), fmt::money(sum)},
                  {QStringLiteral("Média por Cliente"), n ? fmt::money(sum / n) : QStringLiteral("—")}});
        if (n >= kCustomerLimit)
            m_note->setText(QStringLiteral("Percentuais relativos aos %1 clientes listados").arg(fmt::count(n)));
        m_model->setColumns({
            rankColumn(),
            nameColumn(QStringLiteral("Cliente"), "cliente"),
            moneyColumn(QStringLiteral("Total Comprado"), "total"),
            percentColumn(QStringLiteral("% do Total"), "percentual"),
            percentColumn(QStringLiteral("% Acumulado"), "acumulado",
                          [](const QJsonObject &r) { return report::abcTone(classOf(r)); }),
        });
        m_footerCells = {QStringLiteral("TOTAL"), fmt::money(sum), QStringLiteral("100%")};
        break;
    }
    case Kind::Products: {
        const QList<report::RankShare> shares = report::rankShares(rows, "total_vendido");
        double sum = 0;
        int classA = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows.at(i).toObject();
            sum += num(r, "total_vendido");
            const report::RankShare &s = shares.at(i);
            classA += s.abc == u'A' ? 1 : 0;
            r.insert(QStringLiteral("posicao"), static_cast<int>(i + 1));
            r.insert(QStringLiteral("percentual"), s.share);
            r.insert(QStringLiteral("acumulado"), std::min(s.running, 100.0));
            r.insert(QStringLiteral("classe"), QString(s.abc));
            r.insert(QStringLiteral("barra"), report::barLength(s.share, 5));
            shown.append(r);
        }
        setBoxes({{QStringLiteral("Produtos"), fmt::count(n)},
                  {QStringLiteral("Volume Total"), fmt::money(sum)},
                  {QStringLiteral("Classe A"), QStringLiteral("%1 prod.").arg(fmt::count(classA))},
                  {QStringLiteral("Classe B + C"), QStringLiteral("%1 prod.").arg(fmt::count(n - classA))}});
        m_boxes[2]->setTone(Tone::Success);
        if (n >= kProductLimit)
            m_note->setText(
                QStringLiteral("Percentuais e classes relativos aos %1 produtos listados").arg(fmt::count(n)));
        JsonColumn abc(QStringLiteral("ABC"), QStringLiteral("classe"), {}, false, {},
                       [](const QJsonObject &r) { return report::abcTone(classOf(r)); });
        abc.kind = ColumnKind::Badge;
        JsonColumn position(QStringLiteral("#"), QStringLiteral("posicao"));
        m_model->setColumns({
            abc,
            position,
            nameColumn(QStringLiteral("Produto"), "produto"),
            moneyColumn(QStringLiteral("Valor Vendido"), "total_vendido"),
            percentColumn(QStringLiteral("%"), "percentual"),
            percentColumn(QStringLiteral("% Acum."), "acumulado"),
            barColumn(Tone::Neutral, true),
        });
        m_footerCells = {QStringLiteral("TOTAL"), fmt::money(sum), QStringLiteral("100%")};
        break;
    }
    case Kind::Sellers: {
        const QList<report::RankShare> shares = report::rankShares(rows, "valor_total");
        double sum = 0;
        double orders = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows.at(i).toObject();
            sum += num(r, "valor_total");
            orders += num(r, "total_pedidos");
            r.insert(QStringLiteral("posicao"), static_cast<int>(i + 1));
            r.insert(QStringLiteral("vendedor"), report::sellerName(text(r, "vendedor")));
            r.insert(QStringLiteral("percentual"), shares.at(i).share);
            r.insert(QStringLiteral("barra"), report::barLength(shares.at(i).share, 2));
            shown.append(r);
        }
        setBoxes({{QStringLiteral("Vendedores"), fmt::count(n)},
                  {QStringLiteral("Volume Total"), fmt::money(sum)},
                  {QStringLiteral("Total de Pedidos"), fmt::count(orders)}});
        if (n >= kSellerLimit)
            m_note->setText(QStringLiteral("Percentuais relativos aos %1 vendedores listados").arg(fmt::count(n)));
        m_model->setColumns({
            rankColumn(),
            nameColumn(QStringLiteral("Vendedor"), "vendedor"),
            JsonColumn(
                QStringLiteral("Pedidos"), QStringLiteral("total_pedidos"),
                [](const QJsonObject &r) { return fmt::count(num(r, "total_pedidos")); }, false, {}, {}, kRight),
            moneyColumn(QStringLiteral("Valor Total"), "valor_total"),
            moneyColumn(QStringLiteral("Ticket Médio"), "ticket_medio"),
            percentColumn(QStringLiteral("% do Total"), "percentual"),
            barColumn(Tone::Info, false),
        });
        m_footerCells = {QStringLiteral("TOTAL"), fmt::count(orders), fmt::money(sum),
                         orders > 0 ? fmt::money(sum / orders) : QStringLiteral("—"), QStringLiteral("100%")};
        break;
    }
    case Kind::None:
        return;
    }
    m_model->setRows(shown);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int col = 0; col < m_model->columnCount(); ++col) {
        const JsonColumn &column = m_model->columns().at(col);
        if (column.stretch) {
            m_table->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
        } else if (column.kind == ColumnKind::Badge) {
            // A pill is wider than its text: room for the longest label.
            m_table->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Interactive);
            m_table->horizontalHeader()->resizeSection(
                col, m_table->fontMetrics().horizontalAdvance(QStringLiteral("Finalizado")) + 36);
        }
    }
    m_footer->setText(m_footerCells.join(QStringLiteral("   ·   ")));
    m_area->clear();
    m_shown = true;
    updateState();
}

print::Report SalesReportsView::printedReport() const
{
    print::Report r;
    r.pageHeader(QString(), QStringLiteral("Período: %1").arg(m_runPeriod));
    r.heading(m_title->text());
    r.parameter(QStringLiteral("Período"), m_runPeriod);
    r.totals(m_boxTexts);
    if (!m_chips->text().isEmpty())
        r.text(m_chips->text());
    if (!m_note->text().isEmpty())
        r.text(m_note->text());
    print::ReportTable table;
    for (int col = 0; col < m_model->columnCount(); ++col) {
        table.header << m_model->columns().at(col).header;
        table.alignments << (m_model->columns().at(col).alignment & Qt::AlignHorizontal_Mask);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < m_model->columnCount(); ++col) {
            if (m_model->columns().at(col).kind == ColumnKind::ShareBar)
                cells << report::percent(m_model->index(row, col).data(JsonTableModel::SortValueRole).toDouble());
            else
                cells << m_model->index(row, col).data().toString();
        }
        table.rows << cells;
    }
    // The footer's figures under the last columns.
    QStringList footer(table.header.size());
    if (!footer.isEmpty() && !m_footerCells.isEmpty()) {
        footer[0] = m_footerCells.first();
        const qsizetype figures = m_footerCells.size() - 1;
        for (qsizetype i = 0; i < figures && i < footer.size() - 1; ++i)
            footer[footer.size() - figures + i] = m_footerCells.at(i + 1);
    }
    table.footer = footer;
    r.table(table);
    return r;
}

void SalesReportsView::updateState()
{
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setChecked(kCards[i].kind == m_kind);
    }
    const bool generating = isGenerating();
    m_periodPanel->setVisible(m_kind != Kind::None);
    m_generate->setText(generating ? QStringLiteral("Gerando...") : QStringLiteral("Gerar Relatório"));
    m_generate->setEnabled(!generating && m_kind != Kind::None);
    m_print->setVisible(resultShown());
    m_result->setVisible(resultShown());
}

} // namespace orvala::sales
