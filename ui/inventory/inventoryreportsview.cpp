#include "ui/inventory/inventoryreportsview.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/stockposition.h"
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
#include "ui/shell/widgets/scrollpage.h"
#include "ui/shell/widgets/statcard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

using Kind = InventoryReportsView::Kind;

struct CardInfo
{
    Kind kind;
    const char *name;
    const char *title;
    const char *description;
    Tone tone;
    bool hasPeriod;
};

const CardInfo kCards[] = {
    {Kind::Movements, "reportMovements", "Movimentações", "Lista de entradas e saídas no período com totais por tipo",
     Tone::Info, true},
    {Kind::Position, "reportPosition", "Posição de Estoque",
     "Saldo atual por produto e local com curva ABC de valor em estoque", Tone::Success, false},
    {Kind::Critical, "reportCritical", "Itens Críticos", "Produtos zerados, negativos ou abaixo do estoque mínimo",
     Tone::Warning, false},
    {Kind::Documents, "reportDocuments", "Entradas / Saídas", "Documentos de entrada e saída finalizados no período",
     Tone::Info, true},
};

const CardInfo *cardOf(Kind kind)
{
    for (const CardInfo &c : kCards) {
        if (c.kind == kind)
            return &c;
    }
    return nullptr;
}

const auto kRight = Qt::AlignRight | Qt::AlignVCenter;

double num(const QJsonObject &row, const char *field)
{
    return fmt::number(row.value(QLatin1StringView(field)));
}

QString dateText(const QJsonObject &row, const char *field)
{
    const QString d = json::text(row, field);
    return d.isEmpty() ? QStringLiteral("—") : fmt::date(d.left(10));
}

JsonColumn textColumn(const QString &header, const char *field, bool stretch = false)
{
    JsonColumn c(header, QLatin1StringView(field),
                 [field](const QJsonObject &r) { return json::textOrDash(r, field); });
    c.stretch = stretch;
    return c;
}

JsonColumn quantityColumn(const QString &header, const char *field, bool dashUnlessPositive = false,
                          JsonColumn::ToneOf tone = {})
{
    return JsonColumn(
        header, QLatin1StringView(field),
        [field, dashUnlessPositive](const QJsonObject &r) {
            const double v = num(r, field);
            return dashUnlessPositive && !(v > 0) ? QStringLiteral("—") : format::quantity(v);
        },
        false, {}, std::move(tone), kRight);
}

JsonColumn moneyColumn(const QString &header, const char *field)
{
    return JsonColumn(
        header, QLatin1StringView(field), [field](const QJsonObject &r) { return format::money(num(r, field)); }, false,
        {}, {}, kRight);
}

JsonColumn badgeColumn(const QString &header, const char *field, const CodeTable &codes)
{
    JsonColumn c(
        header, QLatin1StringView(field),
        [field, &codes](const QJsonObject &r) { return codes.label(json::text(r, field)); }, false, {},
        [field, &codes](const QJsonObject &r) { return codes.tone(json::text(r, field)); });
    c.kind = ColumnKind::Badge;
    return c;
}

} // namespace

InventoryReportsView::InventoryReportsView(CommandCatalogue &catalogue, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("inventoryReportsView"));
    const ScrollPage page = makeScrollPage(this, QStringLiteral("reportsScroll"), QStringLiteral("Relatórios"));
    QWidget *body = page.page;
    QVBoxLayout *layout = page.layout;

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

    m_actions = new QWidget(body);
    m_actions->setObjectName(QStringLiteral("reportActions"));
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_periodPanel = new QWidget(m_actions);
    m_periodPanel->setObjectName(QStringLiteral("reportPeriodPanel"));
    auto *periodRow = new QHBoxLayout(m_periodPanel);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->addWidget(plainLabel(QStringLiteral("Período"), m_periodPanel, QStringLiteral("reportPeriodLabel")));
    m_period = new PeriodPicker(PeriodChoice::dashboard(), PeriodPicker::Style::Buttons, m_periodPanel);
    m_period->setObjectName(QStringLiteral("reportPeriod"));
    periodRow->addWidget(m_period);
    actions->addWidget(m_periodPanel);
    actions->addStretch();
    m_print = new QPushButton(QStringLiteral(" Imprimir"), m_actions);
    m_print->setObjectName(QStringLiteral("reportPrint"));
    m_clear = new QPushButton(QStringLiteral(" Limpar"), m_actions);
    m_clear->setObjectName(QStringLiteral("reportClear"));
    m_generate = new QPushButton(QStringLiteral("Gerar Relatório"), m_actions);
    m_generate->setObjectName(QStringLiteral("reportGenerate"));
    m_generate->setProperty("variant", QStringLiteral("primary"));
    m_generate->setDefault(true);
    actions->addWidget(m_print);
    actions->addWidget(m_clear);
    actions->addWidget(m_generate);
    layout->addWidget(m_actions);

    m_slot = new LoadSlot(this, QStringLiteral("Erro ao gerar relatório"));
    m_errorBox = new LoadErrorBox(m_slot, body, QStringLiteral("reportError"));
    m_errorBox->retryButton()->hide(); // a report is generated again by the operator
    layout->addWidget(m_errorBox);

    m_result = new QWidget(body);
    m_result->setObjectName(QStringLiteral("reportResult"));
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    m_title = plainLabel({}, m_result, QStringLiteral("reportTitle"));
    m_title->setProperty("textSize", QStringLiteral("subtitle"));
    m_periodText = plainLabel({}, m_result, QStringLiteral("reportPeriodText"));
    m_periodText->setProperty("tone", QStringLiteral("muted"));
    result->addWidget(m_title);
    result->addWidget(m_periodText);
    m_boxRow = new QHBoxLayout;
    result->addLayout(m_boxRow);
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
    m_footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
        m_products = {};
        m_balances = {};
        updateState();
    });
    updateState();
}

void InventoryReportsView::select(Kind kind)
{
    m_slot->cancel();
    m_kind = kind;
    m_shown = false; // a choice hides what was shown
    updateState();
}

bool InventoryReportsView::isGenerating() const
{
    return m_slot->isLoading();
}

bool InventoryReportsView::resultShown() const
{
    return m_shown && !isGenerating();
}

QString InventoryReportsView::errorText() const
{
    return m_errorBox->isShowingError() ? m_errorBox->errorText() : QString();
}

QString InventoryReportsView::noteText() const
{
    return m_note->text();
}

QString InventoryReportsView::footerText() const
{
    return m_footer->isVisibleTo(m_result) ? m_footer->text() : QString();
}

void InventoryReportsView::clear()
{
    m_slot->cancel();
    m_kind = Kind::None;
    m_shown = false;
    m_products = {};
    m_balances = {};
    m_model->setRows({});
    m_area->clear();
    m_errorBox->hide();
    updateState();
}

bool InventoryReportsView::requireList(const ServerAnswer &answer, const QString &field)
{
    if (answer.data().value(field).isArray())
        return true;
    m_slot->reject(QStringLiteral("Erro"));
    return false;
}

void InventoryReportsView::generate()
{
    if (m_kind == Kind::None)
        return;
    m_shown = false;
    m_errorBox->show();
    m_runPeriod = m_period->description();
    m_products = {};
    m_balances = {};
    m_productTotal = 0;
    const auto [start, end] = m_period->range();
    CommandCatalogue *c = &m_catalogue;
    switch (m_kind) {
    case Kind::Movements: {
        const QJsonObject params{{QStringLiteral("dtainicio"), start},
                                 {QStringLiteral("dtafim"), end},
                                 {QStringLiteral("limite"), kListLimit}};
        m_slot->load([c, params] { return c->estoqueMvListar(params); },
                     [this](const ServerAnswer &a) {
                         if (requireList(a, QStringLiteral("items")))
                             showResult(Kind::Movements, a.list(QStringLiteral("items")),
                                        static_cast<int>(fmt::number(a.data().value(u"total"))));
                     });
        break;
    }
    case Kind::Documents: {
        const QJsonObject params{{QStringLiteral("staabrfch"), QStringLiteral("F")},
                                 {QStringLiteral("dtaini"), start},
                                 {QStringLiteral("dtafim"), end},
                                 {QStringLiteral("limite"), kListLimit}};
        m_slot->load([c, params] { return c->estoqueDocListar(params); },
                     [this](const ServerAnswer &a) {
                         if (requireList(a, QStringLiteral("items")))
                             showResult(Kind::Documents, a.list(QStringLiteral("items")),
                                        static_cast<int>(fmt::number(a.data().value(u"total"))));
                     });
        break;
    }
    case Kind::Critical:
        m_slot->load([c] { return c->estoqueDashboardCriticos(QStringLiteral("todos"), kListLimit); },
                     [this](const ServerAnswer &a) {
                         if (requireList(a, QStringLiteral("criticos")))
                             showResult(Kind::Critical, a.list(QStringLiteral("criticos")),
                                        static_cast<int>(fmt::number(a.data().value(u"total"))));
                     });
        break;
    case Kind::Position:
        requestProducts(1);
        break;
    case Kind::None:
        break;
    }
    updateState();
}

void InventoryReportsView::requestProducts(int page)
{
    const QJsonObject params{{QStringLiteral("pagina"), page},
                             {QStringLiteral("limite"), kProductPage},
                             {QStringLiteral("somente_ativos"), true}};
    CommandCatalogue *c = &m_catalogue;
    m_slot->load(
        [c, params] { return c->produtoListar(params); },
        [this, page](const ServerAnswer &a) {
            if (!requireList(a, QStringLiteral("items")))
                return;
            const QJsonArray items = a.list(QStringLiteral("items"));
            for (const QJsonValue &v : items)
                m_products.append(v);
            m_productTotal =
                std::max(static_cast<int>(fmt::number(a.data().value(u"total"))), static_cast<int>(m_products.size()));
            // Every page up to the cap; a short page ends the list.
            if (m_products.size() < m_productTotal && items.size() == kProductPage && m_products.size() < kPositionCap)
                requestProducts(page + 1);
            else
                requestBalances(0);
        });
}

void InventoryReportsView::requestBalances(int from)
{
    if (from >= m_products.size()) {
        showResult(Kind::Position, {}, m_productTotal);
        return;
    }
    QJsonArray keys;
    for (qsizetype i = from; i < m_products.size() && keys.size() < kBalanceChunk; ++i)
        keys.append(m_products.at(i).toObject().value(u"cod"));
    const int next = from + static_cast<int>(keys.size());
    CommandCatalogue *c = &m_catalogue;
    m_slot->load([c, keys] { return c->estoqueSaldoLista(keys); },
                 [this, next](const ServerAnswer &a) {
                     if (!requireList(a, QStringLiteral("saldos")))
                         return;
                     for (const QJsonValue &v : a.list(QStringLiteral("saldos")))
                         m_balances.append(v);
                     requestBalances(next);
                 });
}

void InventoryReportsView::setBoxes(const QList<std::pair<QString, QString>> &boxes)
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

void InventoryReportsView::showResult(Kind kind, const QJsonArray &rows, int total)
{
    const CardInfo *card = cardOf(kind);
    m_title->setText(card ? QString::fromUtf8(card->title) : QString());
    m_periodText->setText(QStringLiteral("Período: %1").arg(m_runPeriod));
    m_periodText->setVisible(card && card->hasPeriod);
    m_footerCells.clear();
    QJsonArray shown = rows;
    int listed = static_cast<int>(rows.size());
    switch (kind) {
    case Kind::Movements: {
        double in = 0;
        double out = 0;
        for (const QJsonValue &v : rows) {
            in += num(v.toObject(), "qtdent");
            out += num(v.toObject(), "qtdesda");
        }
        setBoxes({{QStringLiteral("Total de Movimentos"), format::integer(rows.size())},
                  {QStringLiteral("Total Entradas"), format::quantity(in)},
                  {QStringLiteral("Total Saídas"), format::quantity(out)}});
        m_boxes.at(1)->setTone(Tone::Success);
        m_boxes.at(2)->setTone(Tone::Danger);
        m_model->setColumns({
            JsonColumn(QStringLiteral("Data"), QStringLiteral("dtacad"),
                       [](const QJsonObject &r) { return dateText(r, "dtacad"); }),
            textColumn(QStringLiteral("Produto"), "prodnome", true),
            textColumn(QStringLiteral("Tipo"), "entsdanome"),
            quantityColumn(QStringLiteral("Entrada"), "qtdent", true),
            quantityColumn(QStringLiteral("Saída"), "qtdesda", true),
            textColumn(QStringLiteral("Local"), "locnome"),
            textColumn(QStringLiteral("Histórico"), "histcmp", true),
        });
        break;
    }
    case Kind::Position: {
        const StockPosition position = stockPosition(m_products, m_balances);
        shown = position.rows;
        listed = static_cast<int>(m_products.size());
        setBoxes({{QStringLiteral("Produtos com Saldo"), format::integer(position.rows.size())},
                  {QStringLiteral("Classe A (80%)"), format::integer(position.classA)},
                  {QStringLiteral("Classe B (15%)"), format::integer(position.classB)},
                  {QStringLiteral("Classe C (5%)"), format::integer(position.classC)}});
        m_boxes.at(1)->setTone(Tone::Success);
        m_boxes.at(2)->setTone(Tone::Warning);
        m_boxes.at(3)->setTone(Tone::Muted);
        m_model->setColumns({
            badgeColumn(QStringLiteral("ABC"), "classe", format::abcClasses()),
            textColumn(QStringLiteral("Produto"), "nome", true),
            textColumn(QStringLiteral("Cód. Barras"), "codbrras"),
            quantityColumn(QStringLiteral("Saldo"), "saldo", false,
                           [](const QJsonObject &r) { return format::balanceTone(num(r, "saldo")); }),
            moneyColumn(QStringLiteral("Custo Unit."), "vlrcusto"),
            moneyColumn(QStringLiteral("Valor Total"), "vlrtotal"),
            JsonColumn(
                QStringLiteral("% Acum."), QStringLiteral("pctAcum"),
                [](const QJsonObject &r) { return format::percent(num(r, "pctAcum")); }, false, {}, {}, kRight),
        });
        m_footerCells = {QStringLiteral("Total em estoque"), format::money(position.total)};
        break;
    }
    case Kind::Critical: {
        int zero = 0;
        int negative = 0;
        int below = 0;
        for (const QJsonValue &v : rows) {
            const QString status = json::text(v.toObject(), "status");
            (status == u"zerado" ? zero : status == u"negativo" ? negative : below) += 1;
        }
        setBoxes({{QStringLiteral("Zerados"), format::integer(zero)},
                  {QStringLiteral("Negativos"), format::integer(negative)},
                  {QStringLiteral("Abaixo mín."), format::integer(below)}});
        m_boxes.at(0)->setTone(Tone::Danger);
        m_boxes.at(1)->setTone(Tone::Warning);
        m_boxes.at(2)->setTone(Tone::Warning);
        m_model->setColumns({
            textColumn(QStringLiteral("Produto"), "nome", true),
            textColumn(QStringLiteral("Categoria"), "categoria"),
            quantityColumn(QStringLiteral("Saldo Atual"), "saldo_atual", false,
                           [](const QJsonObject &r) { return format::criticalBalanceTone(num(r, "saldo_atual")); }),
            quantityColumn(QStringLiteral("Estoque Mín."), "estmin"),
            badgeColumn(QStringLiteral("Status"), "status", format::criticalStatuses()),
        });
        break;
    }
    case Kind::Documents: {
        int entries = 0;
        int exits = 0;
        for (const QJsonValue &v : rows)
            (json::text(v.toObject(), "staentsda") == u"E" ? entries : exits) += 1;
        setBoxes({{QStringLiteral("Total Documentos"), format::integer(rows.size())},
                  {QStringLiteral("Entradas"), format::integer(entries)},
                  {QStringLiteral("Saídas"), format::integer(exits)}});
        m_boxes.at(1)->setTone(Tone::Success);
        m_boxes.at(2)->setTone(Tone::Danger);
        const auto isEntry = [](const QJsonObject &r) { return json::text(r, "staentsda") == u"E"; };
        JsonColumn historyColumn(QStringLiteral("Histórico"), QStringLiteral("cmphist"), [](const QJsonObject &r) {
            const QString own = json::text(r, "cmphist");
            return json::textOrDash(r, own.isEmpty() ? "nomehistp" : "cmphist");
        });
        historyColumn.stretch = true;
        m_model->setColumns({
            JsonColumn(QStringLiteral("Data"), QStringLiteral("dtacad"),
                       [](const QJsonObject &r) { return dateText(r, "dtacad"); }),
            JsonColumn(
                QStringLiteral("Tipo"), QStringLiteral("staentsda"),
                [isEntry](const QJsonObject &r) {
                    return isEntry(r) ? QStringLiteral("↓ Entrada") : QStringLiteral("↑ Saída");
                },
                false, {}, [isEntry](const QJsonObject &r) { return isEntry(r) ? Tone::Success : Tone::Danger; }),
            JsonColumn(QStringLiteral("Nº Doc"), QStringLiteral("numdoc"),
                       [](const QJsonObject &r) {
                           const QString number = json::text(r, "numdoc");
                           return number.isEmpty() ? QStringLiteral("#") + json::text(r, "cod") : number;
                       }),
            textColumn(QStringLiteral("Local"), "locnome"),
            historyColumn,
            JsonColumn(
                QStringLiteral("Status"), QStringLiteral("staabrfch"),
                [](const QJsonObject &) { return QStringLiteral("Finalizado"); }, false, {},
                [](const QJsonObject &) { return Tone::Success; }),
        });
        break;
    }
    case Kind::None:
        return;
    }
    // What the server holds beyond what was read is said, never hidden.
    m_note->setText(total > listed ? QStringLiteral("Exibindo %1 de %2").arg(fmt::count(listed), fmt::count(total))
                                   : QString());
    m_note->setVisible(!m_note->text().isEmpty());
    m_model->setRows(shown);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int col = 0; col < m_model->columnCount(); ++col) {
        const JsonColumn &column = m_model->columns().at(col);
        if (column.stretch) {
            header->setSectionResizeMode(col, QHeaderView::Stretch);
        } else if (column.kind == ColumnKind::Badge) {
            // A pill is wider than its text: room for the longest label.
            header->setSectionResizeMode(col, QHeaderView::Interactive);
            header->resizeSection(col, m_table->fontMetrics().horizontalAdvance(QStringLiteral("Abaixo mín.")) + 36);
        }
    }
    m_footer->setText(m_footerCells.join(QStringLiteral(": ")));
    m_footer->setVisible(!m_footerCells.isEmpty());
    m_area->clear();
    m_products = {};
    m_balances = {};
    m_shown = true;
    updateState();
}

print::Report InventoryReportsView::printedReport() const
{
    print::Report r;
    const bool hasPeriod = !m_periodText->isHidden();
    if (hasPeriod)
        r.pageHeader(QString(), m_periodText->text());
    r.heading(m_title->text());
    if (hasPeriod)
        r.parameter(QStringLiteral("Período"), m_runPeriod);
    r.totals(m_boxTexts);
    if (!m_note->text().isEmpty())
        r.text(m_note->text());
    print::ReportTable table;
    for (int col = 0; col < m_model->columnCount(); ++col) {
        table.header << m_model->columns().at(col).header;
        table.alignments << (m_model->columns().at(col).alignment & Qt::AlignHorizontal_Mask);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < m_model->columnCount(); ++col)
            cells << m_model->index(row, col).data().toString();
        table.rows << cells;
    }
    // "Total em estoque" under the first column, its value under "Valor
    // Total".
    if (!m_footerCells.isEmpty() && table.header.size() >= 2) {
        QStringList footer(table.header.size());
        footer[0] = m_footerCells.first();
        const qsizetype valueColumn = table.header.indexOf(QStringLiteral("Valor Total"));
        footer[valueColumn >= 0 ? valueColumn : footer.size() - 1] = m_footerCells.value(1);
        table.footer = footer;
    }
    r.table(table);
    return r;
}

void InventoryReportsView::updateState()
{
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setChecked(kCards[i].kind == m_kind);
    const CardInfo *card = cardOf(m_kind);
    const bool generating = isGenerating();
    m_actions->setVisible(m_kind != Kind::None);
    m_periodPanel->setVisible(card && card->hasPeriod);
    m_generate->setText(generating ? QStringLiteral("Gerando...") : QStringLiteral("Gerar Relatório"));
    m_generate->setEnabled(!generating && m_kind != Kind::None);
    m_print->setVisible(resultShown());
    m_result->setVisible(resultShown());
}

} // namespace orvala::inventory
