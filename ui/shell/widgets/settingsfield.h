#pragma once

// One field of a settings form, declared once: the record's key, its label
// and description, its kind, and what the kind needs (range, choices,
// default). A settings form is a list of sections of these.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <limits>
#include <utility>

namespace orvala {

struct SettingsField
{
    enum class Kind { Text, Number, Money, Percentage, Check, Select, Date };

    SettingsField(QString key, QString label, Kind kind = Kind::Text)
        : key(std::move(key)), label(std::move(label)), kind(kind)
    {
    }
    // A number field accepting `minimum` to `maximum`, shown with up to
    // `decimals` decimals.
    static SettingsField number(QString key, QString label, double minimum, double maximum, int decimals = 0,
                                Kind kind = Kind::Number)
    {
        SettingsField f(std::move(key), std::move(label), kind);
        f.minimum = minimum;
        f.maximum = maximum;
        f.decimals = decimals;
        return f;
    }
    static SettingsField check(QString key, QString label, QString description = {})
    {
        SettingsField f(std::move(key), std::move(label), Kind::Check);
        f.description = std::move(description);
        return f;
    }
    // A choice among the entries of `data.{optionsField}`.
    static SettingsField select(QString key, QString label, QString optionsField)
    {
        SettingsField f(std::move(key), std::move(label), Kind::Select);
        f.optionsField = std::move(optionsField);
        return f;
    }
    // A choice among fixed entries, without "Nenhum".
    static SettingsField choice(QString key, QString label, QList<std::pair<QJsonValue, QString>> choices)
    {
        SettingsField f(std::move(key), std::move(label), Kind::Select);
        f.choices = std::move(choices);
        f.noneLabel.clear();
        return f;
    }

    QString key;
    QString label;
    Kind kind = Kind::Text;
    QString description; // under a check box, or under the label
    QString placeholder;
    // Shown when the record has no such field (a field left untouched is
    // not added to the record on save).
    QJsonValue defaultValue;
    // Number, Money, Percentage: the accepted range and decimals shown.
    double minimum = std::numeric_limits<double>::lowest();
    double maximum = std::numeric_limits<double>::max();
    int decimals = 2;
    // Select: entries from `data.{optionsField}` of the load answer, or fixed
    // choices; the first choice is `noneLabel` with the value 0 unless
    // `noneLabel` is empty.
    QString optionsField;
    QList<std::pair<QJsonValue, QString>> choices;
    QString noneLabel = QStringLiteral("Nenhum");
    // In a section of several columns: takes the whole width.
    bool wide = false;
    // Shown, but the operator cannot change it (its value goes back as
    // loaded).
    bool readOnly = false;
};

struct SettingsSection
{
    SettingsSection(QString key, QString title, QList<SettingsField> fields, bool collapsed = false)
        : key(std::move(key)), title(std::move(title)), fields(std::move(fields)), collapsed(collapsed)
    {
    }

    QString key;
    QString title; // empty: no header, the fields alone
    QList<SettingsField> fields;
    bool collapsed = false;
    // The tab the section sits on; a form whose sections name tabs shows
    // one tab per name, in the order they first appear.
    QString tab{};
    // The fields side by side in this many columns.
    int columns = 1;
    // A note under the fields: a title and a text (empty: none).
    QString noteTitle{};
    QString noteText{};
};

} // namespace orvala
