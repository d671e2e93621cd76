/*
 * Shows the cash flow screen. The period picker and the account box drive load(), which sends the
 * date range and an optional account id through m_slot; a successful answer is kept in m_data and
 * fills the daily table and the account chips. refresh() runs on every loading change or failure
 * and redraws the button, the four cards and the weekly charts from m_data. The account list is
 * fetched once in the constructor through m_accountsSlot. m_requested keeps the last range sent,
 * so a picker change that leaves the range the same does not reload.
 */
#include "ui/finance/cashflowview.h"

#include "ui/finance/accountchips.h"
#include "ui/finance/financeseries.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/charts/linechart.h"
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
#include "ui/shell/widgets/viewactions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvala::finance {

namespace {

// A flow column: BRL above zero, "—" otherwise, in its tone.
JsonColumn flowColumn(const QString &header, const QString &field, Tone tone)
{
    // Keeps the money column's type and header but replaces its text and tone: only a positive
    // value is shown as money, in the given tone. Zero and negative values both show "—" in the
    // muted tone; for example, 150 shows as money and -5 shows as "—".
    JsonColumn c = col::money(header, field);
    c.format = [field](const QJsonObject &r) {
        const double v = fmt::number(r.value(field));
        return v > 0 ? fmt::money(v) : QStringLiteral("—");
    };
    c.tone = [field, tone](const QJsonObject &r) { return fmt::number(r.value(field)) > 0 ? tone : Tone::Muted; };
    return c;
}

// Puts the title above the chart; the chart gets stretch 1, so it takes any spare height.
QWidget *chartBox(const QString &title, charts::LineChart *chart, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(title, "chartTitle", box, "secondary"));
    layout->addWidget(chart, 1);
    return box;
}

} // namespace

CashFlowView::CashFlowView(CommandCatalogue &catalogue, theme::ThemeManager &themes, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("cashFlowView"));
    const ScrollPage scrollPage =
        makeScrollPage(this, QStringLiteral("cashFlowScroll"), QStringLiteral("Fluxo de Caixa"));
    QWidget *page = scrollPage.page;
    QVBoxLayout *layout = scrollPage.layout;
    auto *bar = new QHBoxLayout;
    m_picker = new PeriodPicker(PeriodChoice::ahead(), PeriodPicker::Style::Buttons, page);
    m_picker->setObjectName(QStringLiteral("cashPeriod"));
    m_picker->setCustomStartsFromLast(true);
    // preset() and presetButton() pass the Preset enum straight through as the picker index, so
    // the order Days30, Days60, Days90, Custom has to match the picker's choices; 60 days is the
    // starting choice.
    m_picker->setCurrentIndex(Days60);
    connect(m_picker, &PeriodPicker::changed, this, [this] {
        // Reloads only when the range differs from the one last sent, so re-emitting the same
        // range does not start a second request.
        if (m_picker->range() != m_requested)
            load();
    });
    bar->addWidget(m_picker);
    bar->addStretch();
    m_account = new QComboBox(page);
    m_account->setObjectName(QStringLiteral("cashAccount"));
    // Item data 0 stands for all accounts; load() adds "idcnt" only when the selected id is above
    // zero.
    m_account->addItem(QStringLiteral("Todas as contas"), 0);
    m_account->setMinimumWidth(220);
    bar->addWidget(m_account);
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), page);
    m_refresh->setObjectName(QStringLiteral("cashRefresh"));
    viewactions::mark(m_refresh, ViewActionKind::Refresh);
    connect(m_refresh, &QPushButton::clicked, this, &CashFlowView::reload);
    bar->addWidget(m_refresh);
    layout->addLayout(bar);

    m_slot = new LoadSlot(this, QStringLiteral("Erro"));
    layout->addWidget(new LoadErrorBox(m_slot, page, QStringLiteral("cashError")));

    // refresh() addresses the cards by position: 0 is the balance, 1 receivable, 2 payable and 3
    // the forecast.
    m_cards = addStatCardRow(layout, page,
                             {{QStringLiteral("Saldo em Contas"), QStringLiteral("cashBalance"), Tone::Info},
                              {QStringLiteral("A Receber"), QStringLiteral("cashReceivable"), Tone::Success},
                              {QStringLiteral("A Pagar"), QStringLiteral("cashPayable"), Tone::Danger},
                              {QStringLiteral("Saldo Previsto"), QStringLiteral("cashForecast"), Tone::Success}});
    // An empty title leaves the chips without a heading.
    m_chips = new AccountChips({}, page);
    layout->addWidget(m_chips);

    m_weekly = new QFrame(page);
    m_weekly->setObjectName(QStringLiteral("cashWeekly"));
    m_weekly->setProperty("role", QStringLiteral("card"));
    auto *weekly = new QVBoxLayout(m_weekly);
    weekly->setContentsMargins(14, 10, 14, 10);
    weekly->addWidget(plainLabel(QStringLiteral("Fluxo Semanal — Entradas vs Saídas"), "cashWeeklyTitle", m_weekly));
    auto *chartRow = new QHBoxLayout;
    m_in = new charts::LineChart(themes, m_weekly);
    m_in->setObjectName(QStringLiteral("cashInflowChart"));
    m_out = new charts::LineChart(themes, m_weekly);
    m_out->setObjectName(QStringLiteral("cashOutflowChart"));
    m_in->setColour(charts::paletteColour(1));
    m_out->setColour(charts::paletteColour(3));
    for (charts::LineChart *c : {m_in, m_out}) {
        c->setChartHeight(130);
        c->setShowArea(true);
        c->setMinimumHeight(150);
    }
    chartRow->addWidget(chartBox(QStringLiteral("Entradas (R$)"), m_in, m_weekly));
    chartRow->addWidget(chartBox(QStringLiteral("Saídas (R$)"), m_out, m_weekly));
    weekly->addLayout(chartRow);
    // Stays hidden until refresh() cuts at least one week from the daily rows.
    m_weekly->hide();
    layout->addWidget(m_weekly);

    ListSpec spec;
    spec.title = QStringLiteral("Fluxo Dia a Dia");
    spec.emptyText = QStringLiteral("Nenhum movimento no período");
    spec.noneText = QStringLiteral("Nenhum movimento");
    spec.errorFallback = QStringLiteral("Erro");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.idField = QStringLiteral("dtaref");
    spec.placeholderRows = 6;
    spec.exportName = QStringLiteral("fluxo-de-caixa");
    // The summary shows the dates of the data last loaded, not the picker's current range, and is
    // empty until a load has succeeded.
    spec.summary = [this](int) { return periodText(); };
    JsonColumn day = col::computed(
        QStringLiteral("Saldo Dia"), QStringLiteral("saldo_dia"),
        [](const QJsonObject &r) { return fmt::money(fmt::number(r.value(u"saldo_dia"))); }, ColumnKind::Money);
    // The day's balance is red when negative and green when zero or positive.
    day.tone = [](const QJsonObject &r) {
        return fmt::number(r.value(u"saldo_dia")) < 0 ? Tone::Danger : Tone::Success;
    };
    JsonColumn running = col::computed(
        QStringLiteral("Saldo Acum."), QStringLiteral("saldo_acumulado"),
        [](const QJsonObject &r) { return fmt::money(fmt::number(r.value(u"saldo_acumulado"))); }, ColumnKind::Money);
    // The running balance is red when negative and otherwise in the info tone; the bold rule below
    // applies to every row.
    running.tone = [](const QJsonObject &r) {
        return fmt::number(r.value(u"saldo_acumulado")) < 0 ? Tone::Danger : Tone::Info;
    };
    running.bold = [](const QJsonObject &) { return true; };
    spec.columns = {col::date(QStringLiteral("Data"), QStringLiteral("dtaref")),
                    flowColumn(QStringLiteral("Prev. Entrada"), QStringLiteral("prev_c"), Tone::Success),
                    flowColumn(QStringLiteral("Prev. Saída"), QStringLiteral("prev_d"), Tone::Warning),
                    flowColumn(QStringLiteral("Real. Entrada"), QStringLiteral("real_c"), Tone::Success),
                    flowColumn(QStringLiteral("Real. Saída"), QStringLiteral("real_d"), Tone::Danger),
                    day,
                    running};
    m_table = new PagedList(m_catalogue, std::move(spec), page);
    m_table->setObjectName(QStringLiteral("cashTable"));
    m_table->setMinimumHeight(420);
    connect(m_table, &PagedList::refreshRequested, this, &CashFlowView::reload);
    layout->addWidget(m_table, 1);
    auto *legend = plainLabel(QStringLiteral("Previsto C: títulos a receber · Previsto D: títulos a pagar · "
                                             "Realizado C/D: lançamentos nas contas"),
                              "cashLegend", page, "muted");
    legend->setProperty("textSize", QStringLiteral("small"));
    layout->addWidget(legend);

    // refresh() runs on both signals, so the button, cards and charts follow every start, end or
    // failure of a load.
    connect(m_slot, &LoadSlot::loadingChanged, this, &CashFlowView::refresh);
    connect(m_slot, &LoadSlot::failed, this, &CashFlowView::refresh);

    m_accountsSlot = new LoadSlot(this);
    // The account list is fetched once. The signal blocker keeps the items being added from firing
    // currentIndexChanged, so filling the box never starts load().
    m_accountsSlot->load([this] { return m_catalogue.cntfinListar(); },
                         [this](const ServerAnswer &answer) {
                             const QSignalBlocker block(m_account);
                             for (const QJsonValue &v : answer.list(QStringLiteral("items")))
                                 m_account->addItem(json::text(v.toObject(), "nome"),
                                                    v[QStringLiteral("id")].toInteger());
                         });
    // Connected before the first load(), which therefore runs with "Todas as contas", the only
    // item in the box at that point.
    connect(m_account, &QComboBox::currentIndexChanged, this, &CashFlowView::load);
    load();
}

QString CashFlowView::startIso() const
{
    return m_picker->range().first;
}

QString CashFlowView::endIso() const
{
    return m_picker->range().second;
}

CashFlowView::Preset CashFlowView::preset() const
{
    // Casts the picker index to Preset, which relies on the enum order noted in the constructor.
    return static_cast<Preset>(m_picker->currentIndex());
}

QAbstractButton *CashFlowView::presetButton(Preset preset) const
{
    return m_picker->button(preset);
}

DateField *CashFlowView::startField() const
{
    return m_picker->startField();
}

DateField *CashFlowView::endField() const
{
    return m_picker->endField();
}

QString CashFlowView::errorText() const
{
    return m_slot->errorText();
}

bool CashFlowView::isLoading() const
{
    return m_slot->isLoading();
}

QString CashFlowView::periodText() const
{
    // Both ends are empty until the first successful load, so the summary is blank then.
    if (m_dataStart.isEmpty() && m_dataEnd.isEmpty())
        return {};
    return fmt::date(m_dataStart) + QStringLiteral(" – ") + fmt::date(m_dataEnd);
}

void CashFlowView::choosePreset(Preset preset)
{
    m_picker->choose(preset);
}

void CashFlowView::reload()
{
    load();
}

void CashFlowView::load()
{
    // The range is recorded before the request, so the picker's change handler sees it as already
    // requested.
    m_requested = m_picker->range();
    QJsonObject params{{QStringLiteral("dtaini"), m_requested.first}, {QStringLiteral("dtafim"), m_requested.second}};
    const qint64 account = m_account->currentData().toLongLong();
    if (account > 0)
        params.insert(QStringLiteral("idcnt"), account);
    // params is captured by value, so the success handler stores the dates that were actually
    // sent, even if the picker has moved since.
    m_slot->load([this, params] { return m_catalogue.fluxocaixaListar(params); },
                 [this, params](const ServerAnswer &answer) {
                     m_data = answer.data();
                     m_dataStart = json::text(params, "dtaini");
                     m_dataEnd = json::text(params, "dtafim");
                     m_table->feed(m_data.value(u"fluxo").toArray());
                     m_chips->setAccounts(m_data.value(u"contas").toArray());
                 });
    // The table switches to its loading rows and refresh() updates the button and cards right
    // away, without waiting for a loadingChanged signal.
    m_table->feedLoading();
    refresh();
}

void CashFlowView::refresh()
{
    const bool loading = m_slot->isLoading();
    m_refresh->setText(loading ? QStringLiteral("Carregando…") : QStringLiteral("Atualizar"));
    m_refresh->setEnabled(!loading);
    // After a failure the table is fed the rows from the last good answer again, or an empty array
    // if there was none, so it leaves its loading state.
    if (!loading && m_slot->hasError())
        m_table->feed(m_data.value(u"fluxo").toArray());
    // Reads a numeric field of m_data through fmt::number; the cards still get values from the old
    // data while they show placeholders.
    const auto n = [this](const char *key) { return fmt::number(m_data.value(QLatin1String(key))); };
    for (StatCard *c : m_cards)
        c->setPlaceholder(loading);
    m_cards[0]->setValue(fmt::money(n("saldo_total")));
    m_cards[1]->setValue(fmt::money(n("a_receber")));
    m_cards[2]->setValue(fmt::money(n("a_pagar")));
    m_cards[3]->setValue(fmt::money(n("saldo_previsto")));
    // The forecast card turns red only when the forecast is negative; zero stays green.
    m_cards[3]->setTone(n("saldo_previsto") >= 0 ? Tone::Success : Tone::Danger);
    // The weekly totals are built here from the daily rows by series::weeks; each point's label
    // keeps only the first five characters of the week label.
    const QList<series::Week> weeks = series::weeks(m_data.value(u"fluxo").toArray());
    QList<charts::ChartPoint> in, out;
    for (const series::Week &w : weeks) {
        in.append({w.label.left(5), w.in});
        out.append({w.label.left(5), w.out});
    }
    m_in->setPoints(in);
    m_out->setPoints(out);
    m_weekly->setVisible(!weeks.isEmpty());
}

} // namespace orvala::finance
