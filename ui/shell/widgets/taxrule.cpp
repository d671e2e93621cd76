/*
 * Holds the field table of a tax rule record and converts between its JSON values, the form's text
 * and the shape the inventory side expects. fields() gives each key a Kind, and both kindOf() and
 * forInventory() walk that table, so a key missing from it is treated as text by the first and
 * dropped by the second. salesDefaults() and inventoryDefaults() are starting records; the
 * inventory defaults also fill gaps in forInventory(). readNumber, numberText, readCfop and
 * cfopText move numbers and CFOP codes between Brazilian-style text and JSON, showing a zero CFOP,
 * and optionally a zero number, as blank.
 */
#include "ui/shell/widgets/taxrule.h"

#include "ptbr/amountreader.h"

#include <cmath>

namespace orvala::taxrule {

const QList<Field> &fields()
{
    // The table is built once, on the first call, and shared; the kind decides how forInventory()
    // normalizes each key.
    static const QList<Field> list{
        {"nome", Kind::Text},       {"natop", Kind::Text},    {"regime", Kind::Code},        {"tipo", Kind::Code},
        {"cfopaut", Kind::Flag},    {"cfop", Kind::Cfop},     {"cfop_f", Kind::Cfop},        {"cfop_st", Kind::Cfop},
        {"orig", Kind::Text},       {"tribicms", Kind::Cst},  {"tipicms", Kind::Code},       {"icms", Kind::Rate},
        {"subicms", Kind::Rate},    {"bcicms", Kind::Rate},   {"tribicms_st", Kind::Cst},    {"tribicms_fs", Kind::Cst},
        {"cstipi", Kind::Cst},      {"ipi", Kind::Rate},      {"cstcofins", Kind::Cst},      {"cofins", Kind::Rate},
        {"cstpis", Kind::Cst},      {"pis", Kind::Rate},      {"iss", Kind::Rate},           {"aliqcupom", Kind::Text},
        {"vl_fethab", Kind::Value}, {"vl_iago", Kind::Value}, {"aliq_icms_cte", Kind::Rate},
    };
    return list;
}

Kind kindOf(const QString &key)
{
    // A linear search over the 27 entries; an unknown key falls through to Text.
    for (const Field &f : fields()) {
        if (key == QLatin1String(f.key))
            return f.kind;
    }
    return Kind::Text;
}

QJsonObject salesDefaults()
{
    // Blank CFOP and CST values are JSON null here, whereas inventoryDefaults() uses strings for
    // them.
    return QJsonObject{
        {QStringLiteral("nome"), QString()},
        {QStringLiteral("natop"), QString()},
        {QStringLiteral("regime"), 0},
        {QStringLiteral("tipo"), 0},
        {QStringLiteral("orig"), QStringLiteral("0")},
        {QStringLiteral("tribicms"), QStringLiteral("00")},
        {QStringLiteral("tipicms"), 0},
        {QStringLiteral("icms"), 0},
        {QStringLiteral("subicms"), 0},
        {QStringLiteral("bcicms"), 0},
        {QStringLiteral("tribicms_st"), QJsonValue()},
        {QStringLiteral("tribicms_fs"), QJsonValue()},
        {QStringLiteral("cfop"), QJsonValue()},
        {QStringLiteral("cfop_f"), QJsonValue()},
        {QStringLiteral("cfop_st"), QJsonValue()},
        {QStringLiteral("cfopaut"), false},
        {QStringLiteral("cstipi"), QJsonValue()},
        {QStringLiteral("ipi"), 0},
        {QStringLiteral("cstpis"), QJsonValue()},
        {QStringLiteral("pis"), 0},
        {QStringLiteral("cstcofins"), QJsonValue()},
        {QStringLiteral("cofins"), 0},
        {QStringLiteral("iss"), 0},
        {QStringLiteral("aliq_icms_cte"), 0},
        {QStringLiteral("aliqcupom"), QStringLiteral("0")},
        {QStringLiteral("vl_fethab"), 0},
        {QStringLiteral("vl_iago"), 0},
    };
}

QJsonObject inventoryDefaults()
{
    return QJsonObject{
        {QStringLiteral("nome"), QString()},
        {QStringLiteral("natop"), QStringLiteral("VENDAS")},
        {QStringLiteral("regime"), 0},
        {QStringLiteral("tipo"), 0},
        {QStringLiteral("cfopaut"), false},
        {QStringLiteral("cfop"), QStringLiteral("5102")},
        {QStringLiteral("cfop_f"), QStringLiteral("5202")},
        {QStringLiteral("cfop_st"), QString()},
        {QStringLiteral("orig"), QStringLiteral("0")},
        {QStringLiteral("tribicms"), QStringLiteral("40")},
        {QStringLiteral("tipicms"), 0},
        {QStringLiteral("icms"), 0},
        {QStringLiteral("subicms"), 0},
        {QStringLiteral("bcicms"), 100},
        {QStringLiteral("tribicms_st"), QString()},
        {QStringLiteral("tribicms_fs"), QString()},
        {QStringLiteral("cstipi"), QString()},
        {QStringLiteral("ipi"), 0},
        {QStringLiteral("cstcofins"), QStringLiteral("07")},
        {QStringLiteral("cofins"), 0},
        {QStringLiteral("cstpis"), QStringLiteral("07")},
        {QStringLiteral("pis"), 0},
        {QStringLiteral("iss"), 0},
        {QStringLiteral("aliqcupom"), QStringLiteral("II")},
        {QStringLiteral("vl_fethab"), 0},
        {QStringLiteral("vl_iago"), 0},
        {QStringLiteral("aliq_icms_cte"), 0},
    };
}

QJsonObject editable(const QJsonObject &rule)
{
    // Returns a copy and leaves the input untouched; removing a key that is absent does nothing.
    QJsonObject out = rule;
    out.remove(QStringLiteral("id"));
    out.remove(QStringLiteral("codemp"));
    out.remove(QStringLiteral("total_produtos"));
    return out;
}

QJsonObject forInventory(const QJsonObject &rule)
{
    const QJsonObject defaults = inventoryDefaults();
    // Starts empty and fills only keys from fields(), so any other key of `rule`, such as id, is
    // left out.
    QJsonObject out;
    for (const Field &f : fields()) {
        const QString key = QLatin1String(f.key);
        const QJsonValue v = rule.value(key);
        // A null value counts as missing, just like an absent key.
        const bool missing = v.isUndefined() || v.isNull();
        switch (f.kind) {
        case Kind::Cfop:
            out.insert(key, cfopText(v));
            break;
        case Kind::Cst:
            // A stored number becomes its plain text, so 7 gives "7" and not "07"; a missing value
            // gives an empty string, not the default.
            out.insert(key, missing ? QString() : v.toVariant().toString());
            break;
        case Kind::Rate:
        case Kind::Value:
        case Kind::Code:
            // Only the ICMS base has a default of its own.
            out.insert(key, missing ? (key == u"bcicms" ? defaults.value(key) : QJsonValue(0)) : v);
            break;
        case Kind::Flag:
            out.insert(key, missing ? QJsonValue(false) : QJsonValue(v.isBool() ? v.toBool() : v.toDouble() != 0));
            break;
        case Kind::Text:
            if (key == u"nome")
                out.insert(key, v.isString() ? v : QJsonValue(QString()));
            else
                out.insert(key, missing ? defaults.value(key) : QJsonValue(v.toVariant().toString()));
            break;
        }
    }
    return out;
}

double readNumber(const QString &text)
{
    const ptbr::AmountReading reading = ptbr::readAmount(text);
    // A failed reading gives 0, so the caller cannot tell unreadable text from zero.
    return reading.ok() ? *reading.value : 0.0;
}

QString numberText(double value, bool blankZero)
{
    if (blankZero && value == 0)
        return {};
    // Four decimals, then trailing zeros and a bare point are cut: 12.5 gives "12.5000", then
    // "12.5", then "12,5". No thousands separator is added.
    QString text = QString::number(value, 'f', 4);
    // The point check stops the loop once the point is gone, so 100 ends as "100" and not "1".
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text.replace(u'.', u',');
}

CfopReading readCfop(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank input is valid and means no CFOP, stored as JSON null.
    if (trimmed.isEmpty())
        return {true, QJsonValue(), {}};
    // Digits are checked before length, so "51a" gets the digits message and "510" the length one.
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return {false, QJsonValue(), QStringLiteral("deve conter só números")};
    }
    if (trimmed.size() != 4)
        return {false, QJsonValue(), QStringLiteral("deve ter 4 dígitos")};
    // " 5102 " is trimmed and read as 5102.
    return {true, QJsonValue(trimmed.toInt()), {}};
}

QString cfopText(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble() != 0 && std::isfinite(value.toDouble()) ? QString::number(qint64(value.toDouble()))
                                                                        : QString();
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        // A stored "0" means no CFOP, just as the number 0 does; any other text passes with only
        // its spaces cut.
        return text == u"0" ? QString() : text;
    }
    // Null, bool and every other JSON type give an empty string.
    return {};
}

} // namespace orvala::taxrule
