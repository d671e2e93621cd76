/*
 * Turns the launcher's command answers into display data. answerData unwraps each answer's data
 * object, and initialCards builds the five cards with loading figures. computeFigures starts from
 * those same cards and overwrites the first four by index (comercial, compras, estoque,
 * financeiro) with values, deltas, trend flags and chart series. It then derives the alerts, the
 * bell dot and the financial summary bars. The helpers read JSON keys by Latin-1 name and leave
 * all number parsing to fmt::number.
 */
#include "ui/shell/launcher/launcherfigures.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvala::launcher {

namespace {

QString dash()
{
    return QStringLiteral("—");
}

double num(const QJsonObject &object, const char *key)
{
    // Every numeric field goes through fmt::number, so how a missing or non-numeric key reads is
    // decided there, not here.
    return fmt::number(object.value(QLatin1StringView(key)));
}

QJsonObject sub(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key)).toObject();
}

QJsonArray list(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key)).toArray();
}

QString plural(double n)
{
    // Only counts above one take the plural "s": 1 gives "produto", 2 gives "produtos".
    return n > 1 ? QStringLiteral("s") : QString();
}

QString text(const QJsonValue &object, const char *key)
{
    return json::text(object.toObject(), key);
}

ModuleCardData card(const char *id, const char *name, const char *description, const char *colour, const char *icon,
                    QRgb chartColour, ChartKind kind)
{
    // Ids, colour names and icon names are read as Latin-1; names and descriptions carry accented
    // text such as "Configurações" and are read as UTF-8. The chart is left empty here.
    ModuleCardData c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromUtf8(name);
    c.description = QString::fromUtf8(description);
    c.colour = QString::fromLatin1(colour);
    c.icon = QString::fromLatin1(icon);
    c.chartColour = QColor::fromRgb(chartColour);
    c.chartKind = kind;
    return c;
}

Figure loading(const char *label, bool up, const char *delta = "carregando…")
{
    // The value is the dash until answers arrive; `up` only chooses the delta's arrow and colour
    // on the card.
    return Figure{QString::fromUtf8(label), dash(), QString::fromUtf8(delta), up};
}

ModuleCardData setupCard(const QJsonValue &usuario, const QJsonValue &empresa)
{
    ModuleCardData c =
        card("setup", "Setup", "Configurações · Usuários · Sistema", "zinc", "settings", 0xa1a1aa, ChartKind::Bar);
    // The setup card needs no command: it shows the first word of the company and user names, a
    // dash when either is empty, and the profile or "logado" as the user's delta.
    const QString company = firstWord(text(empresa, "nome"));
    const QString user = firstWord(text(usuario, "nome"));
    const QString perfil = text(usuario, "perfil");
    c.first = Figure{QStringLiteral("Empresa"), company.isEmpty() ? dash() : company, QStringLiteral("ativa"), true};
    c.second = Figure{QStringLiteral("Usuário"), user.isEmpty() ? dash() : user,
                      perfil.isEmpty() ? QStringLiteral("logado") : perfil, true};
    // Twelve equal values give twelve equal bars.
    c.chart = QList<double>(12, 1.0);
    return c;
}

} // namespace

QJsonObject answerData(const Result<QJsonValue> &answer)
{
    // A failed call, an envelope whose status is neither "ok" nor "success", or a data member that
    // is not an object all yield an empty object, since toObject returns an empty one for
    // non-objects.
    if (!answer.ok)
        return {};
    const QJsonObject envelope = answer.value.toObject();
    const QString status = envelope.value(QStringLiteral("status")).toString();
    if (status != u"ok" && status != u"success")
        return {};
    return envelope.value(QStringLiteral("data")).toObject();
}

QString firstWord(const QString &name)
{
    // Skipping empty parts makes leading and doubled spaces harmless: "  Ana  Souza" gives "Ana".
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

QString greeting(int hour, const QString &userName)
{
    // Hours 0–11 give "Bom dia", 12–17 "Boa tarde", 18 onward "Boa noite"; greeting(14, "Ana
    // Maria") is "Boa tarde, Ana".
    const QString salute = hour < 12   ? QStringLiteral("Bom dia")
                           : hour < 18 ? QStringLiteral("Boa tarde")
                                       : QStringLiteral("Boa noite");
    const QString name = firstWord(userName);
    return salute + QStringLiteral(", ") + (name.isEmpty() ? QStringLiteral("usuário") : name);
}

QString longDate(const QDate &date)
{
    // Built once on the first call and reused afterwards.
    static const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    QString text = ptBR.toString(date, QStringLiteral("dddd, dd 'de' MMMM 'de' yyyy"));
    // Only the first character, the weekday's, is raised; month and "de" stay as the locale writes
    // them. The check keeps an empty result, as for an invalid date, from being indexed.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QList<ModuleCardData> initialCards(const QJsonValue &usuario, const QJsonValue &empresa)
{
    ModuleCardData comercial =
        card("comercial", "Comercial", "Vendas · Pedidos · Clientes", "indigo", "cart", 0x818cf8, ChartKind::Line);
    comercial.first = loading("Vendas do mês", true);
    comercial.second = loading("Pedidos abertos", true);
    ModuleCardData compras =
        card("compras", "Compras", "Fornecedores · Pedidos · NF-e", "amber", "truck", 0xfbbf24, ChartKind::Bar);
    compras.first = loading("Compras do mês", false);
    compras.second = loading("Pedidos em aberto", false);
    ModuleCardData estoque = card("estoque", "Estoque", "Produtos · Movimentações · Inventário", "blue", "package",
                                  0x60a5fa, ChartKind::Line);
    estoque.first = loading("Itens em estoque", true);
    estoque.second = loading("Abaixo do mínimo", false, "itens críticos");
    ModuleCardData financeiro =
        card("financeiro", "Financeiro", "Contas · Caixa · DRE", "emerald", "wallet", 0x34d399, ChartKind::Bar);
    financeiro.first = loading("A receber", true);
    financeiro.second = loading("A pagar", false);
    // computeFigures binds these cards by index 0 to 3, so this order must match the references it
    // takes.
    return {comercial, compras, estoque, financeiro, setupCard(usuario, empresa)};
}

Figures computeFigures(const Answers &answers, int year, const QJsonValue &usuario, const QJsonValue &empresa)
{
    Figures out;
    // Starting from the initial cards keeps names, colours and the setup card, and leaves any
    // chart not filled below as it was there.
    out.cards = initialCards(usuario, empresa);
    ModuleCardData &comercial = out.cards[0];
    ModuleCardData &compras = out.cards[1];
    ModuleCardData &estoque = out.cards[2];
    ModuleCardData &financeiro = out.cards[3];

    // Comercial.
    const QJsonObject vendas = sub(answers[VendasMes], "kpis");
    comercial.first.value = fmt::compactMoney(num(vendas, "total_vendas"));
    comercial.first.delta = fmt::count(num(vendas, "total_pedidos")) + QStringLiteral(" pedidos");
    comercial.first.up = true;
    const QJsonObject abertos = sub(answers[PedidosAbertos], "totais");
    const double pedidosAbertos = num(abertos, "total_pedidos");
    const double maxDias = num(abertos, "max_dias_aberto");
    comercial.second.value = fmt::count(pedidosAbertos);
    comercial.second.delta =
        maxDias > 0 ? QStringLiteral("há %1 dias").arg(fmt::count(maxDias)) : QStringLiteral("em aberto");
    // The open-orders figure counts as good only when there are none.
    comercial.second.up = pedidosAbertos == 0;
    const QJsonArray mensais = list(answers[VendasMensais], "dados");
    // With no monthly rows the comercial chart stays empty; otherwise it is twelve months with
    // missing ones at zero and out-of-range months dropped. Rows are not filtered by year, and a
    // later row for the same month overwrites an earlier one.
    if (!mensais.isEmpty()) {
        comercial.chart = QList<double>(12, 0.0);
        for (const QJsonValue &row : mensais) {
            const QJsonObject o = row.toObject();
            const int mes = static_cast<int>(num(o, "mes"));
            if (mes >= 1 && mes <= 12)
                comercial.chart[mes - 1] = num(o, "total");
        }
    }

    // Compras.
    const QJsonObject comprasKpis = sub(answers[ComprasMes], "kpis");
    const double totalAbertas = num(comprasKpis, "total_abertas");
    compras.first.value = fmt::compactMoney(num(comprasKpis, "valor_total"));
    compras.first.delta = fmt::count(num(comprasKpis, "total_compras")) + QStringLiteral(" notas");
    compras.first.up = true;
    compras.second.value = fmt::count(totalAbertas);
    compras.second.delta = fmt::compactMoney(num(comprasKpis, "valor_aberto"));
    compras.second.up = totalAbertas == 0;
    // Unlike comercial, compras always gets twelve slots, and only rows whose "ano" equals `year`
    // fill them.
    compras.chart = QList<double>(12, 0.0);
    for (const QJsonValue &row : list(answers[ComprasMensal], "mensal")) {
        const QJsonObject o = row.toObject();
        const int mes = static_cast<int>(num(o, "mes"));
        if (static_cast<int>(num(o, "ano")) == year && mes >= 1 && mes <= 12)
            compras.chart[mes - 1] = num(o, "valor_total");
    }

    // Estoque.
    const QJsonObject estoqueKpis = sub(answers[EstoqueKpis], "kpis");
    const double criticos = num(estoqueKpis, "produtos_criticos");
    // The shown count adds critical and zeroed products, while the figure's up flag looks at
    // critical products alone.
    const double abaixo = criticos + num(estoqueKpis, "produtos_zerados");
    estoque.first.value = fmt::count(num(estoqueKpis, "total_itens_estoque"));
    estoque.first.delta = fmt::count(num(estoqueKpis, "produtos_com_estoque")) + QStringLiteral(" produtos");
    estoque.first.up = true;
    estoque.second.value = fmt::count(abaixo);
    estoque.second.delta = fmt::count(num(estoqueKpis, "produtos_negativos")) + QStringLiteral(" negativos");
    estoque.second.up = criticos == 0;
    const QJsonArray movimentacao = list(answers[EstoqueMovimentacao], "movimentacao");
    // Keeps at most the last twelve movement rows: with 15 rows, i runs from 3 to 14; with 5, all
    // five are taken; with none, the chart stays empty.
    for (qsizetype i = std::max<qsizetype>(0, movimentacao.size() - 12); i < movimentacao.size(); ++i)
        estoque.chart.append(num(movimentacao[i].toObject(), "total_saidas_valor"));

    // Financeiro.
    const QJsonObject saldos = sub(answers[SaldoAtual], "saldos");
    const double receber = num(saldos, "total_receber");
    const double pagar = num(saldos, "total_pagar");
    const double receberVencido = num(saldos, "receber_vencido");
    const double pagarVencido = num(saldos, "pagar_vencido");
    const double saldoPrevisto = num(saldos, "saldo_previsto");
    // The financeiro bars are scaled to the larger of receivable and payable, never below 1, so an
    // all-zero answer does not divide by zero. Example: receber 200, pagar 100, receber_30_dias
    // 50, pagar_vencido 20, saldo_previsto −40 give f 200 and bars 100, 25, 50, 10 and 40.
    const double f = std::max({receber, pagar, 1.0});
    financeiro.first.value = fmt::compactMoney(receber);
    financeiro.first.delta = fmt::compactMoney(receberVencido) + QStringLiteral(" vencido");
    financeiro.first.up = receberVencido == 0;
    financeiro.second.value = fmt::compactMoney(pagar);
    financeiro.second.delta = fmt::compactMoney(pagarVencido) + QStringLiteral(" vencido");
    financeiro.second.up = pagarVencido == 0;
    // The last bar centres the forecast balance on 50: zero gives 50, +f gives 100, −f gives 0.
    financeiro.chart = {std::round(receber / f * 100), std::round(num(saldos, "receber_30_dias") / f * 100),
                        std::round(pagar / f * 100), std::round(pagarVencido / f * 100),
                        std::round(saldoPrevisto / f * 50 + 50)};

    // Alerts.
    if (abaixo > 0)
        out.alerts.append(Alert{QStringLiteral("alert"), QStringLiteral("amber"),
                                fmt::count(abaixo) + QStringLiteral(" produto") + plural(abaixo)
                                    + QStringLiteral(" abaixo do estoque mínimo")});
    if (receberVencido > 0)
        out.alerts.append(Alert{QStringLiteral("arrow-down-circle"), QStringLiteral("blue"),
                                fmt::compactMoney(receberVencido) + QStringLiteral(" em títulos a receber vencidos")});
    if (pagarVencido > 0)
        out.alerts.append(Alert{QStringLiteral("arrow-up-circle"), QStringLiteral("rose"),
                                fmt::compactMoney(pagarVencido) + QStringLiteral(" em contas a pagar vencidas")});
    if (totalAbertas > 0)
        out.alerts.append(Alert{QStringLiteral("truck"), QStringLiteral("indigo"),
                                fmt::count(totalAbertas) + QStringLiteral(" pedido") + plural(totalAbertas)
                                    + QStringLiteral(" de compra em aberto")});
    // Alerts come in a fixed order: stock, receivables, payables, purchase orders; the green
    // all-clear appears only when none of the four fired.
    if (out.alerts.isEmpty())
        out.alerts.append(Alert{QStringLiteral("check"), QStringLiteral("green"),
                                QStringLiteral("Nenhum alerta crítico no momento")});
    // The bell dot lights for an amber (stock) or rose (overdue payables) alert; the blue, indigo
    // and green ones never set it.
    for (const Alert &alert : std::as_const(out.alerts))
        out.bellDot = out.bellDot || alert.colour == u"amber" || alert.colour == u"rose";

    // Financial summary.
    const double vendasHoje = num(sub(answers[VendasHoje], "kpis"), "total_vendas");
    const double comprasHoje = num(sub(answers[ComprasHoje], "kpis"), "valor_total");
    // Each row keeps its number in raw; the text value and bar length are filled in below.
    out.summary = {
        SummaryRow{QStringLiteral("Vendas realizadas hoje"), {}, QStringLiteral("green"), vendasHoje},
        SummaryRow{QStringLiteral("Compras hoje"), {}, QStringLiteral("red"), comprasHoje},
        SummaryRow{QStringLiteral("A receber vencido"), {}, QStringLiteral("amber"), receberVencido},
        SummaryRow{QStringLiteral("Saldo previsto"),
                   {},
                   saldoPrevisto >= 0 ? QStringLiteral("blue") : QStringLiteral("rose"),
                   saldoPrevisto},
    };
    // The bars measure the forecast balance by its size, so the largest of
    // the four is taken over that size too: a large negative balance makes
    // the full bar rather than one past the panel's edge.
    const auto barLength = [](const SummaryRow &row) {
        return row.label == u"Saldo previsto" ? std::fabs(row.raw) : row.raw;
    };
    // Starting at 1 keeps the division below away from zero when every row is zero or negative.
    double largest = 1;
    for (const SummaryRow &row : std::as_const(out.summary))
        largest = std::max(largest, barLength(row));
    for (SummaryRow &row : out.summary) {
        row.value = fmt::compactMoney(row.raw);
        // Each bar is its share of the largest in percent, floored at 2 so a zero row still shows
        // a sliver. Example: sales 1000, purchases 400, overdue 0 and forecast −2000 give largest
        // 2000 and bars 50, 20, 2 and 100.
        row.barPercent = std::max(2, static_cast<int>(std::lround(barLength(row) / largest * 100)));
    }
    return out;
}

} // namespace orvala::launcher
