/*
 * Builds the column definitions shared by inventory lists on top of the col:: helpers and the
 * format:: functions. Numeric columns read their field through fmt::number and replace only the
 * display text of a col::count column. Badge columns derive both label and tone from the same row
 * field. Callers pick columns from here so that critical, turnover and idle-stock lists format the
 * same fields the same way.
 */
#include "ui/inventory/inventorycolumns.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"

namespace orvala::inventory::columns {

namespace {

double num(const QJsonObject &row, const QString &field)
{
    return fmt::number(row.value(field));
}

// Starts from col::count so the column keeps that helper's settings, and replaces only the text.
JsonColumn numeric(const QString &header, const QString &field, JsonColumn::Text text)
{
    JsonColumn c = col::count(header, field);
    c.format = std::move(text);
    return c;
}

// The text and tone functions both receive the whole row, so they can read the field
// independently.
JsonColumn badge(const QString &header, const QString &field, JsonColumn::Text text, JsonColumn::ToneOf tone)
{
    JsonColumn c = col::computed(header, field, std::move(text), ColumnKind::Badge);
    c.tone = std::move(tone);
    return c;
}

} // namespace

// The tone function comes from the caller. criticalBalance passes one based on the current
// balance.
JsonColumn integer(const QString &header, const QString &field, JsonColumn::ToneOf tone)
{
    JsonColumn c = numeric(header, field, [field](const QJsonObject &r) { return format::integer(num(r, field)); });
    c.tone = std::move(tone);
    return c;
}

JsonColumn money(const QString &header, const QString &field)
{
    return col::money(header, field);
}

JsonColumn product(const QString &field)
{
    return col::name(QStringLiteral("Produto"), field);
}

JsonColumn category()
{
    return col::text(QStringLiteral("Categoria"), QStringLiteral("categoria"));
}

// The column is tinted by format::criticalBalanceTone applied to saldo_atual.
JsonColumn criticalBalance(const QString &header)
{
    return integer(header, QStringLiteral("saldo_atual"), [](const QJsonObject &r) {
        return format::criticalBalanceTone(num(r, QStringLiteral("saldo_atual")));
    });
}

JsonColumn criticalStatus(const QString &header)
{
    return badge(
        header, QStringLiteral("status"),
        [](const QJsonObject &r) { return format::criticalLabel(json::text(r, "status")); },
        [](const QJsonObject &r) { return format::criticalTone(json::text(r, "status")); });
}

JsonColumn abcCurve()
{
    return badge(
        QStringLiteral("Curva"), QStringLiteral("curva"),
        [](const QJsonObject &r) { return json::textOrDash(r, "curva"); },
        [](const QJsonObject &r) { return format::abcTone(json::text(r, "curva")); });
}

JsonColumn turnover()
{
    return numeric(QStringLiteral("Giro"), QStringLiteral("giro"),
                   [](const QJsonObject &r) { return format::turnoverText(num(r, QStringLiteral("giro"))); });
}

JsonColumn coverage()
{
    return numeric(QStringLiteral("Cobertura"), QStringLiteral("cobertura_dias"),
                   [](const QJsonObject &r) { return format::coverageText(num(r, QStringLiteral("cobertura_dias"))); });
}

// Calls format::turnoverBand twice per row, once for the label and once for the tone, both from
// the same giro value.
JsonColumn turnoverBand()
{
    return badge(
        QStringLiteral("Status"), QStringLiteral("giro"),
        [](const QJsonObject &r) { return format::turnoverBand(num(r, QStringLiteral("giro"))).label; },
        [](const QJsonObject &r) { return format::turnoverBand(num(r, QStringLiteral("giro"))).tone; });
}

JsonColumn idleDays()
{
    // Appends "d" to format::integer's text, so 12 idle days shows as that text followed by "d".
    JsonColumn c = numeric(QStringLiteral("Dias"), QStringLiteral("dias_parado"), [](const QJsonObject &r) -> QString {
        return format::integer(num(r, QStringLiteral("dias_parado"))) + u'd';
    });
    c.tone = [](const QJsonObject &r) { return format::idleDaysTone(num(r, QStringLiteral("dias_parado"))); };
    return c;
}

} // namespace orvala::inventory::columns
