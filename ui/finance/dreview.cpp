/*
 * Shows the income statement screen. The period picker and the refresh button call load(), which
 * asks the server for the chosen range; the answer is kept in m_data, turned into table rows by
 * income::statementRows, and its per-account balances feed the chips. refresh() runs on every
 * loading change or failure and redraws the button, the four tiles and the revenue and expense
 * split bar. Each row carries "kind", "tone" and "deltaTone" fields, which the columns read to
 * pick their weight and colour.
 */
#include "ui/finance/dreview.h"

#include "ui/finance/accountchips.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/scrollpage.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/styleproperty.h"
#include "ui/shell/widgets/viewactions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace orvala::finance {

namespace {

// Reads the integer stored under the field and casts it straight to Tone, so the number must match
// the enum's values.
Tone toneOf(const QJsonObject &r, const char *field)
{
    return static_cast<Tone>(r.value(QLatin1String(field)).toInt());
}

// Totals, margins and section rows are the ones shown in bold.
bool isTotal(const QJsonObject &r)
{
    const QString kind = json::text(r, "kind");
    return kind == u"total" || kind == u"margin" || kind == u"section";
}

JsonColumn textColumn(const QString &header, const QString &field, bool money)
{
    JsonColumn c = money ? col::money(header, field) : col::text(header, field);
    // The field is shown exactly as the row's text, with no number formatting here; the money flag
    // only chooses the column kind.
    c.format = [field](const QJsonObject &r) { return json::text(r.value(field)); };
    c.bold = isTotal;
    return c;
}

} // namespace

DreView::DreView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("dreView"));
    const ScrollPage scrollPage =
        makeScrollPage(this, QStringLiteral("dreScroll"), QStringLiteral("DRE — Demonstrativo de Resultados"));
    QWidget *page = scrollPage.page;
    QVBoxLayout *layout = scrollPage.layout;
    auto *bar = new QHBoxLayout;
    m_picker = new PeriodPicker(PeriodChoice::statement(), PeriodPicker::Style::Buttons, page);
    m_picker->setObjectName(QStringLiteral("drePeriod"));
    m_picker->setCustomStartsFromLast(true);
    // Reloads only when the range differs from the one last sent.
    connect(m_picker, &PeriodPicker::changed, this, [this] {
        if (m_picker->range() != m_requested)
            load();
    });
    bar->addWidget(m_picker);
    bar->addStretch();
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), page);
    m_refresh->setObjectName(QStringLiteral("dreRefresh"));
    viewactions::mark(m_refresh, ViewActionKind::Refresh);
    connect(m_refresh, &QPushButton::clicked, this, &DreView::reload);
    bar->addWidget(m_refresh);
    layout->addLayout(bar);

    m_slot = new LoadSlot(this, QStringLiteral("Erro"));
    layout->addWidget(new LoadErrorBox(m_slot, page, QStringLiteral("dreError")));

    m_tiles = addStatCardRow(layout, page,
                             {{QStringLiteral("(+) Receitas"), QStringLiteral("dreRevenue"), Tone::Success},
                              {QStringLiteral("(-) Despesas"), QStringLiteral("dreExpenses"), Tone::Danger},
                              {QStringLiteral("(=) Resultado"), QStringLiteral("dreResult"), Tone::Success},
                              {QStringLiteral("Margem Líquida"), QStringLiteral("dreMargin"), Tone::Info}});

    m_split = new QFrame(page);
    m_split->setObjectName(QStringLiteral("dreSplit"));
    m_split->setProperty("role", QStringLiteral("card"));
    auto *split = new QVBoxLayout(m_split);
    split->setContentsMargins(14, 10, 14, 10);
    auto *caption = new QHBoxLayout;
    caption->addWidget(
        plainLabel(QStringLiteral("Distribuição Receitas × Despesas"), "dreSplitCaption", m_split, "secondary"));
    caption->addStretch();
    m_splitPeriod = plainLabel({}, "dreSplitPeriod", m_split, "muted");
    caption->addWidget(m_splitPeriod);
    split->addLayout(caption);
    // refresh() sets the stretch factors by index: 0 is the revenue bar and 1 the expense bar.
    auto *shares = m_shares = new QHBoxLayout;
    shares->setSpacing(2);
    m_revenueShare = plainLabel({}, "dreRevenueShare", m_split);
    m_revenueShare->setProperty("fill", QStringLiteral("success"));
    m_expenseShare = plainLabel({}, "dreExpenseShare", m_split);
    m_expenseShare->setProperty("fill", QStringLiteral("danger"));
    for (QLabel *l : {m_revenueShare, m_expenseShare}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFixedHeight(24);
        l->setMinimumWidth(0);
        // Ignored horizontal sizing lets the stretch factors alone set the widths, whatever the
        // labels' text.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        shares->addWidget(l);
    }
    split->addLayout(shares);
    auto *legend = new QHBoxLayout;
    m_revenueLegend = plainLabel({}, "dreRevenueLegend", m_split, "success");
    m_expenseLegend = plainLabel({}, "dreExpenseLegend", m_split, "danger");
    legend->addWidget(m_revenueLegend);
    legend->addStretch();
    legend->addWidget(m_expenseLegend);
    split->addLayout(legend);
    // Stays hidden until refresh() gets a split from non-empty data.
    m_split->hide();
    layout->addWidget(m_split);

    ListSpec spec;
    spec.title = QStringLiteral("Demonstrativo de Resultados");
    spec.noneText = QStringLiteral("Realizado × Previsto");
    spec.emptyText = QStringLiteral("Sem dados");
    spec.errorFallback = QStringLiteral("Erro");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.summary = [](int) { return QStringLiteral("Realizado × Previsto"); };
    spec.idField = QStringLiteral("row");
    spec.placeholderRows = 8;
    spec.exportName = QStringLiteral("dre");
    // Total and margin rows get the muted row tone; every other row is neutral.
    spec.rowTone = [](const QJsonObject &r) {
        const QString kind = json::text(r, "kind");
        return kind == u"total" || kind == u"margin" ? Tone::Muted : Tone::Neutral;
    };
    JsonColumn category = textColumn(QStringLiteral("Categoria"), QStringLiteral("categoria"), false);
    // "line" rows are indented by four spaces under their section.
    category.format = [](const QJsonObject &r) -> QString {
        return (json::text(r, "kind") == u"line" ? QStringLiteral("    ") : QString()) + json::text(r, "categoria");
    };
    category.tone = [](const QJsonObject &r) { return toneOf(r, "tone"); };
    category.stretch = true;
    JsonColumn realised = textColumn(QStringLiteral("Realizado"), QStringLiteral("realizado"), true);
    // The realised value is coloured only on total rows; all others are neutral.
    realised.tone = [](const QJsonObject &r) {
        return json::text(r, "kind") == u"total" ? toneOf(r, "tone") : Tone::Neutral;
    };
    JsonColumn forecast = textColumn(QStringLiteral("Previsto"), QStringLiteral("previsto"), true);
    JsonColumn dvalue = textColumn(QStringLiteral("Δ Valor"), QStringLiteral("dvalor"), true);
    JsonColumn dpct = textColumn(QStringLiteral("Δ %"), QStringLiteral("dpct"), true);
    // Both delta columns take their colour from the row's "deltaTone".
    for (JsonColumn *c : {&dvalue, &dpct})
        c->tone = [](const QJsonObject &r) { return toneOf(r, "deltaTone"); };
    spec.columns = {category, realised, forecast, dvalue, dpct};
    m_table = new PagedList(m_catalogue, std::move(spec), page);
    m_table->setObjectName(QStringLiteral("dreTable"));
    m_table->setMinimumHeight(420);
    connect(m_table, &PagedList::refreshRequested, this, &DreView::reload);
    layout->addWidget(m_table, 1);

    m_chips = new AccountChips(QStringLiteral("Saldo Atual por Conta Caixa/Banco"), page);
    layout->addWidget(m_chips);

    connect(m_slot, &LoadSlot::loadingChanged, this, &DreView::refresh);
    connect(m_slot, &LoadSlot::failed, this, &DreView::refresh);

    load();
}

income::Period DreView::period() const
{
    // Casts the picker index to income::Period, so that enum's order has to match the picker's
    // choices.
    return static_cast<income::Period>(m_picker->currentIndex());
}

QAbstractButton *DreView::periodButton(income::Period period) const
{
    return m_picker->button(static_cast<int>(period));
}

DateField *DreView::startField() const
{
    return m_picker->startField();
}

DateField *DreView::endField() const
{
    return m_picker->endField();
}

QString DreView::startIso() const
{
    return m_picker->range().first;
}

QString DreView::endIso() const
{
    return m_picker->range().second;
}

QString DreView::errorText() const
{
    return m_slot->errorText();
}

bool DreView::isLoading() const
{
    return m_slot->isLoading();
}

void DreView::choosePeriod(income::Period period)
{
    m_picker->choose(static_cast<int>(period));
}

void DreView::reload()
{
    load();
}

void DreView::load()
{
    m_requested = m_picker->range();
    // start and end are copied into both lambdas so the success handler stores the range that was
    // sent, which the split caption then shows.
    const auto [start, end] = m_requested;
    m_slot->load(
        [this, start, end] {
            return m_catalogue.dreListar({{QStringLiteral("dtaini"), start}, {QStringLiteral("dtafim"), end}});
        },
        [this, start, end](const ServerAnswer &answer) {
            m_data = answer.data();
            m_dataStart = start;
            m_dataEnd = end;
            m_table->feed(income::statementRows(m_data));
            m_chips->setAccounts(m_data.value(u"por_conta").toArray());
        });
    m_table->feedLoading();
    refresh();
}

QString DreView::splitText() const
{
    return m_revenueShare->text() + u'/' + m_expenseShare->text();
}

void DreView::refresh()
{
    const bool loading = m_slot->isLoading();
    m_refresh->setText(loading ? QStringLiteral("Calculando…") : QStringLiteral("Atualizar"));
    m_refresh->setEnabled(!loading);
    // After a failure the table gets the rows of the last good answer again, or an empty array if
    // there was none.
    if (!loading && m_slot->hasError())
        m_table->feed(m_data.isEmpty() ? QJsonArray() : income::statementRows(m_data));

    const auto n = [this](const char *key) { return fmt::number(m_data.value(QLatin1String(key))); };
    const bool placeholders = loading;
    for (StatCard *t : m_tiles)
        t->setPlaceholder(placeholders);
    m_tiles[0]->setValue(fmt::money(n("total_rec_real")));
    m_tiles[1]->setValue(fmt::money(n("total_dep_real")));
    m_tiles[2]->setValue(fmt::money(n("resultado_real")));
    m_tiles[2]->setTone(n("resultado_real") >= 0 ? Tone::Success : Tone::Danger);
    m_tiles[3]->setValue(income::percent(n("margem_real"), 1));
    m_tiles[3]->setTone(n("margem_real") >= 0 ? Tone::Info : Tone::Danger);

    // The split bar is hidden when there is no data or when income::split returns no value.
    const auto shares = m_data.isEmpty() ? std::nullopt : income::split(n("total_rec_real"), n("total_dep_real"));
    m_split->setVisible(shares.has_value());
    if (shares) {
        m_splitPeriod->setText(fmt::date(m_dataStart) + QStringLiteral(" – ") + fmt::date(m_dataEnd));
        // Each share is rounded on its own, so the labels can add up to 101; for example, 62.5 and
        // 37.5 show as 63% and 38%.
        const int revenue = static_cast<int>(std::lround(shares->first));
        const int expenses = static_cast<int>(std::lround(shares->second));
        m_revenueShare->setText(QString::number(revenue) + u'%');
        m_expenseShare->setText(QString::number(expenses) + u'%');
        // Shares become stretch factors in tenths of a percent, so 62.5 gives 625. Revenue keeps
        // at least 1, and a zero expense share hides its bar.
        m_shares->setStretch(0, std::max(1, static_cast<int>(std::lround(shares->first * 10))));
        m_shares->setStretch(1, static_cast<int>(std::lround(shares->second * 10)));
        m_expenseShare->setVisible(shares->second > 0);
        m_revenueLegend->setText(QStringLiteral("Receitas ") + fmt::money(n("total_rec_real")));
        m_expenseLegend->setText(QStringLiteral("Despesas ") + fmt::money(n("total_dep_real")));
        repolishStyle(m_revenueShare);
        repolishStyle(m_expenseShare);
    }
}

} // namespace orvala::finance
