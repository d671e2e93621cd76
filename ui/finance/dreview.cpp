#include "ui/finance/dreview.h"

#include "ui/finance/accountchips.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/scrollpage.h"
#include "ui/shell/widgets/statcard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace orvala::finance {

namespace {

const char *const kPeriodLabels[] = {"Este Mês",    "Mês Anterior", "Este Ano",
                                     "1º Semestre", "2º Semestre",  "Personalizado"};

Tone toneOf(const QJsonObject &r, const char *field)
{
    return static_cast<Tone>(r.value(QLatin1String(field)).toInt());
}

bool isTotal(const QJsonObject &r)
{
    const QString kind = json::text(r, "kind");
    return kind == u"total" || kind == u"margin" || kind == u"section";
}

JsonColumn textColumn(const QString &header, const QString &field, bool money)
{
    JsonColumn c = money ? col::money(header, field) : col::text(header, field);
    c.format = [field](const QJsonObject &r) { return json::text(r.value(field)); };
    c.bold = isTotal;
    return c;
}

void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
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
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(kPeriodLabels[i]), page);
        b->setObjectName(QStringLiteral("drePeriod%1").arg(i));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, i] { choosePeriod(static_cast<income::Period>(i)); });
        bar->addWidget(b);
        m_periods.append(b);
    }
    m_custom = new QWidget(page);
    auto *custom = new QHBoxLayout(m_custom);
    custom->setContentsMargins(0, 0, 0, 0);
    m_start = new DateField(m_custom);
    m_start->setObjectName(QStringLiteral("dreStart"));
    m_end = new DateField(m_custom);
    m_end->setObjectName(QStringLiteral("dreEnd"));
    custom->addWidget(m_start);
    custom->addWidget(plainLabel(QStringLiteral("até"), m_custom));
    custom->addWidget(m_end);
    m_custom->hide();
    bar->addWidget(m_custom);
    bar->addStretch();
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), page);
    m_refresh->setObjectName(QStringLiteral("dreRefresh"));
    connect(m_refresh, &QPushButton::clicked, this, &DreView::reload);
    bar->addWidget(m_refresh);
    layout->addLayout(bar);
    connect(m_start, &DateField::isoChanged, this, &DreView::load);
    connect(m_end, &DateField::isoChanged, this, &DreView::load);

    m_error = plainLabel({}, "dreError", page);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto *tiles = new QHBoxLayout;
    const struct
    {
        const char *label, *name;
        Tone tone;
    } kTiles[] = {{"(+) Receitas", "dreRevenue", Tone::Success},
                  {"(-) Despesas", "dreExpenses", Tone::Danger},
                  {"(=) Resultado", "dreResult", Tone::Success},
                  {"Margem Líquida", "dreMargin", Tone::Info}};
    for (int i = 0; i < 4; ++i) {
        m_tiles[i] = new StatCard(QString::fromUtf8(kTiles[i].label), {}, kTiles[i].tone, page);
        m_tiles[i]->setObjectName(QLatin1String(kTiles[i].name));
        tiles->addWidget(m_tiles[i]);
    }
    layout->addLayout(tiles);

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
    spec.rowTone = [](const QJsonObject &r) {
        const QString kind = json::text(r, "kind");
        return kind == u"total" || kind == u"margin" ? Tone::Muted : Tone::Neutral;
    };
    JsonColumn category = textColumn(QStringLiteral("Categoria"), QStringLiteral("categoria"), false);
    category.format = [](const QJsonObject &r) -> QString {
        return (json::text(r, "kind") == u"line" ? QStringLiteral("    ") : QString()) + json::text(r, "categoria");
    };
    category.tone = [](const QJsonObject &r) { return toneOf(r, "tone"); };
    category.stretch = true;
    JsonColumn realised = textColumn(QStringLiteral("Realizado"), QStringLiteral("realizado"), true);
    realised.tone = [](const QJsonObject &r) {
        return json::text(r, "kind") == u"total" ? toneOf(r, "tone") : Tone::Neutral;
    };
    JsonColumn forecast = textColumn(QStringLiteral("Previsto"), QStringLiteral("previsto"), true);
    JsonColumn dvalue = textColumn(QStringLiteral("Δ Valor"), QStringLiteral("dvalor"), true);
    JsonColumn dpct = textColumn(QStringLiteral("Δ %"), QStringLiteral("dpct"), true);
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

    m_slot = new LoadSlot(this, QStringLiteral("Erro"));
    connect(m_slot, &LoadSlot::loadingChanged, this, &DreView::refresh);
    connect(m_slot, &LoadSlot::failed, this, &DreView::refresh);

    choosePeriod(income::Period::ThisMonth);
}

QPushButton *DreView::periodButton(income::Period period) const
{
    return m_periods.at(static_cast<int>(period));
}

QString DreView::startIso() const
{
    return m_start->iso();
}

QString DreView::endIso() const
{
    return m_end->iso();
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
    m_period = period;
    for (int i = 0; i < m_periods.size(); ++i)
        m_periods.at(i)->setChecked(i == static_cast<int>(period));
    m_custom->setVisible(period == income::Period::Custom);
    const auto dates = income::periodDates(period, fmt::today());
    if (!dates)
        return; // "Personalizado" keeps the dates until one is edited
    if (dates->first.toString(Qt::ISODate) == startIso() && dates->second.toString(Qt::ISODate) == endIso())
        return;
    {
        // Both dates change as one: one request.
        const QSignalBlocker blockStart(m_start), blockEnd(m_end);
        m_start->setIso(dates->first.toString(Qt::ISODate));
        m_end->setIso(dates->second.toString(Qt::ISODate));
    }
    load();
}

void DreView::reload()
{
    load();
}

void DreView::load()
{
    const QString start = startIso();
    const QString end = endIso();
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
    m_error->setText(m_slot->errorText());
    m_error->setVisible(!m_slot->errorText().isEmpty());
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

    const auto shares = m_data.isEmpty() ? std::nullopt : income::split(n("total_rec_real"), n("total_dep_real"));
    m_split->setVisible(shares.has_value());
    if (shares) {
        m_splitPeriod->setText(fmt::date(m_dataStart) + QStringLiteral(" – ") + fmt::date(m_dataEnd));
        const int revenue = static_cast<int>(std::lround(shares->first));
        const int expenses = static_cast<int>(std::lround(shares->second));
        m_revenueShare->setText(QString::number(revenue) + u'%');
        m_expenseShare->setText(QString::number(expenses) + u'%');
        m_shares->setStretch(0, std::max(1, static_cast<int>(std::lround(shares->first * 10))));
        m_shares->setStretch(1, static_cast<int>(std::lround(shares->second * 10)));
        m_expenseShare->setVisible(shares->second > 0);
        m_revenueLegend->setText(QStringLiteral("Receitas ") + fmt::money(n("total_rec_real")));
        m_expenseLegend->setText(QStringLiteral("Despesas ") + fmt::money(n("total_dep_real")));
        repolish(m_revenueShare);
        repolish(m_expenseShare);
    }
}

} // namespace orvala::finance
