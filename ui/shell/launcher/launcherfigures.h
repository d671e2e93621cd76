#pragma once

// What the module launcher shows, computed from the answers of its ten
// commands: the five module cards, the alerts and the financial summary.
// Pure functions, so that every figure can be checked without a screen.

#include "core/session/result.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>

namespace orvala::launcher {

struct Figure
{
    QString label;
    QString value;
    QString delta;
    bool up = true;
};

enum class ChartKind { Line, Bar };

struct ModuleCardData
{
    QString id;
    QString name;
    QString description;
    QString colour; // named colour of the theme (accent)
    QString icon;
    QColor chartColour;
    ChartKind chartKind = ChartKind::Line;
    Figure first;
    Figure second;
    QList<double> chart;
};

struct Alert
{
    QString icon;
    QString colour; // named colour: amber, blue, rose, indigo, green
    QString message;
};

struct SummaryRow
{
    QString label;
    QString value;  // compact money
    QString colour; // named colour
    double raw = 0;
    int barPercent = 2; // 2–100
};

struct Figures
{
    QList<ModuleCardData> cards;
    QList<Alert> alerts;
    QList<SummaryRow> summary;
    // Any amber or rose alert.
    bool bellDot = false;
};

// The commands, in the order they are sent.
enum Command {
    VendasMes,           // dashboard.kpis, ano + mes
    VendasMensais,       // dashboard.vendas_mensais
    PedidosAbertos,      // dashboard.pedidos_abertos
    ComprasMes,          // compras.dashboard_kpis, ano + mes
    ComprasMensal,       // compras.dashboard_mensal
    EstoqueKpis,         // estoque.dashboard_kpis
    EstoqueMovimentacao, // estoque.dashboard_movimentacao
    SaldoAtual,          // financeiro.saldo_atual
    VendasHoje,          // dashboard.kpis, today
    ComprasHoje,         // compras.dashboard_kpis, today
    CommandCount
};

// The `data` of each command's answer; empty for a failed command or an
// answer whose status is not "ok" or "success".
using Answers = std::array<QJsonObject, CommandCount>;

QJsonObject answerData(const Result<QJsonValue> &answer);

// The first word of a name; empty for an empty name.
QString firstWord(const QString &name);
// "Bom dia, Ana" by the local hour; "usuário" without a name.
QString greeting(int hour, const QString &userName);
// "Terça-feira, 05 de março de 2024": the pt-BR long date as Portuguese
// writes it (month and "de" in lower case), the line's first letter upper.
QString longDate(const QDate &date);

// The cards before any answer: "—", "carregando…".
QList<ModuleCardData> initialCards(const QJsonValue &usuario, const QJsonValue &empresa);
// Everything from the answers; `year` is the current local year.
Figures computeFigures(const Answers &answers, int year, const QJsonValue &usuario, const QJsonValue &empresa);

} // namespace orvala::launcher
