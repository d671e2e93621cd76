/*
 * Builds preset JsonColumns for list views. Each preset starts from base, which makes it sortable
 * and gives it its ColumnKind, then sets its shown text, export value, sort key and alignment;
 * blank values show as "—". count, number and percentage start from money and change only the kind
 * and the shown text. status starts from coded.
 */
#include "ui/shell/widgets/listcolumns.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace orvala::col {

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

JsonColumn base(const QString &header, const QString &field, ColumnKind kind)
{
    // Sortable but with no sort key, so the column sorts by its field's value unless a preset sets
    // one.
    JsonColumn c(header, field, {}, true);
    c.kind = kind;
    return c;
}

// A number field, absent meaning no value.
QVariant numberOf(const QJsonObject &row, const QString &field)
{
    // An absent, null or blank-string field counts as no value: it is shown as "—" and exported as
    // an empty value.
    const QJsonValue v = row.value(field);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return {};
    return fmt::number(v);
}

} // namespace

JsonColumn name(const QString &header, const QString &field)
{
    JsonColumn c = base(header, field, ColumnKind::Text);
    // name differs from text only in sharing the free width.
    c.format = [field](const QJsonObject &r) { return json::orDash(json::text(r.value(field))); };
    c.stretch = true;
    return c;
}

JsonColumn text(const QString &header, const QString &field)
{
    JsonColumn c = base(header, field, ColumnKind::Text);
    c.format = [field](const QJsonObject &r) { return json::orDash(json::text(r.value(field))); };
    return c;
}

JsonColumn code(const QString &header, const QString &field)
{
    JsonColumn c = base(header, field, ColumnKind::Code);
    c.format = [field](const QJsonObject &r) { return json::orDash(json::text(r.value(field))); };
    // Exported as the field's text rather than as a number, and empty rather than "—" when the
    // field is absent.
    c.typed = [field](const QJsonObject &r) -> QVariant { return json::text(r.value(field)); };
    return c;
}

JsonColumn money(const QString &header, const QString &field)
{
    JsonColumn c = base(header, field, ColumnKind::Money);
    c.format = [field](const QJsonObject &r) {
        const QVariant v = numberOf(r, field);
        return v.isValid() ? fmt::money(v.toDouble()) : QStringLiteral("—");
    };
    c.typed = [field](const QJsonObject &r) { return numberOf(r, field); };
    // Every row's sort key goes through fmt::number, absent and blank fields included, while the
    // shown text and the export treat those fields as no value.
    c.sortKey = [field](const QJsonObject &r) { return QJsonValue(fmt::number(r.value(field))); };
    c.alignment = kRight;
    return c;
}

JsonColumn count(const QString &header, const QString &field)
{
    JsonColumn c = money(header, field);
    c.kind = ColumnKind::Count;
    c.format = [field](const QJsonObject &r) {
        const QVariant v = numberOf(r, field);
        return v.isValid() ? fmt::count(v.toDouble()) : QStringLiteral("—");
    };
    return c;
}

JsonColumn number(const QString &header, const QString &field, int decimals)
{
    JsonColumn c = money(header, field);
    c.kind = ColumnKind::Number;
    c.format = [field, decimals](const QJsonObject &r) {
        const QVariant v = numberOf(r, field);
        // In the pt-BR locale, 1234.5 with 2 decimals reads "1.234,50".
        return v.isValid() ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', decimals)
                           : QStringLiteral("—");
    };
    return c;
}

JsonColumn percentage(const QString &header, const QString &field, int decimals)
{
    JsonColumn c = money(header, field);
    c.kind = ColumnKind::Percentage;
    c.format = [field, decimals](const QJsonObject &r) {
        const QVariant v = numberOf(r, field);
        return v.isValid() ? fmt::percentage(v.toDouble(), decimals) : QStringLiteral("—");
    };
    return c;
}

JsonColumn date(const QString &header, const QString &field)
{
    JsonColumn c = base(header, field, ColumnKind::Date);
    c.format = [field](const QJsonObject &r) { return fmt::date(json::text(r.value(field)).trimmed()); };
    c.typed = [field](const QJsonObject &r) -> QVariant {
        // Only the first ten characters, the yyyy-MM-dd part of a timestamp, are read; anything
        // unreadable exports as no value.
        const QDate d = QDate::fromString(json::text(r.value(field)).left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    };
    return c;
}

JsonColumn dateTime(const QString &header, const QString &field)
{
    JsonColumn c = base(header, field, ColumnKind::DateTime);
    c.format = [field](const QJsonObject &r) { return fmt::dateTime(json::text(r.value(field)).trimmed()); };
    c.typed = [field](const QJsonObject &r) -> QVariant {
        const QString text = json::text(r.value(field));
        // Tries the first 19 characters as a date and time with seconds, then the first 16 without
        // seconds, each with a space turned into "T", and then the date alone; the replacements
        // act on the copies that left() returns.
        QDateTime t = QDateTime::fromString(text.left(19).replace(u' ', u'T'), Qt::ISODate);
        if (!t.isValid())
            t = QDateTime::fromString(text.left(16).replace(u' ', u'T'), Qt::ISODate);
        if (t.isValid())
            return t;
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    };
    return c;
}

JsonColumn document(const QString &header, const QString &field)
{
    return document(header, field, [field](const QJsonObject &r) { return json::text(r.value(field)); });
}

JsonColumn document(const QString &header, const QString &sortField, JsonColumn::Text value)
{
    // The column's field is sortField, but the shown and exported text come from `value`, trimmed
    // and passed through fmt::document, while sorting uses value's untrimmed text.
    JsonColumn c = base(header, sortField, ColumnKind::Document);
    c.format = [value](const QJsonObject &r) { return json::orDash(fmt::document(value(r).trimmed())); };
    c.typed = [value](const QJsonObject &r) -> QVariant { return fmt::document(value(r).trimmed()); };
    c.sortKey = [value](const QJsonObject &r) { return QJsonValue(value(r)); };
    return c;
}

JsonColumn status(const QString &header, const QString &field, const CodeTable &codes)
{
    JsonColumn c = coded(header, field, codes);
    c.kind = ColumnKind::Badge;
    c.alignment = kCentre;
    return c;
}

JsonColumn coded(const QString &header, const QString &field, const CodeTable &codes)
{
    JsonColumn c = base(header, field, ColumnKind::Text);
    // The code table is copied into each lambda. A row's code gives its label and its tone, and
    // the column sorts by the label, so the order follows the text shown.
    c.format = [field, codes](const QJsonObject &r) { return codes.label(json::text(r.value(field))); };
    c.tone = [field, codes](const QJsonObject &r) { return codes.tone(json::text(r.value(field))); };
    c.sortKey = [field, codes](const QJsonObject &r) { return QJsonValue(codes.label(json::text(r.value(field)))); };
    return c;
}

JsonColumn check()
{
    // No header, no field and not sortable, since the constructor's sortable defaults to false.
    JsonColumn c{QString(), QString()};
    c.kind = ColumnKind::Check;
    c.alignment = kCentre;
    return c;
}

JsonColumn actions()
{
    // Not sortable, unlike the presets built on base.
    JsonColumn c(QStringLiteral("Ações"), QString());
    c.kind = ColumnKind::Actions;
    c.alignment = kCentre;
    return c;
}

JsonColumn chevron()
{
    JsonColumn c{QString(), QString()};
    // Kind Code makes the column fit its content; the chevron flag makes it show whether a row is
    // expanded.
    c.kind = ColumnKind::Code;
    c.alignment = kCentre;
    c.chevron = true;
    return c;
}

JsonColumn computed(const QString &header, const QString &field, JsonColumn::Text text, ColumnKind kind)
{
    // The caller's text replaces only the shown text; sorting still uses the field's value and the
    // export still uses the shown text.
    JsonColumn c = base(header, field, kind);
    c.format = std::move(text);
    return c;
}

} // namespace orvala::col
