/*
 * Keeps a settings form's declared fields, their editors and the loaded record in step. bind makes
 * one editor per field and files it under the field's key. load stores the record and the select
 * data, then discard fills every editor while m_filling mutes change tracking. Editor signals
 * reach changed, which marks the key touched and the binder dirty. record and validate read back
 * only touched fields, laid over the loaded record, and markSaved makes that merged record the new
 * baseline.
 */
#include "ui/shell/widgets/settingsbinder.h"

#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/typednumber.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>

namespace orvala {

namespace {

using Kind = SettingsField::Kind;

bool isNumeric(Kind kind)
{
    return kind == Kind::Number || kind == Kind::Money || kind == Kind::Percentage;
}

// Booleans and numbers count as themselves. Any other value is read as text, so "s", " 1 " or
// "true" check the box, while "N", "0", null or an absent value leave it unchecked.
bool truthy(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString s = value.toString().trimmed().toUpper();
    return s == u"S" || s == u"1" || s == u"TRUE" || s == u"T" || s == u"Y";
}

// A check box's value in the type the record used for that field.
QJsonValue checkValue(bool on, const QJsonValue &loaded)
{
    // Loaded 0 gives back 1 or 0, and loaded "n" gives "S" or "N". Loaded "false" gives "1" or
    // "0". An absent, null or boolean value gives a boolean.
    if (loaded.isDouble())
        return on ? 1 : 0;
    if (loaded.isString()) {
        const QString s = loaded.toString().trimmed().toUpper();
        if (s == u"S" || s == u"N")
            return on ? QStringLiteral("S") : QStringLiteral("N");
        return on ? QStringLiteral("1") : QStringLiteral("0");
    }
    return on;
}

QString rangeNumber(double value)
{
    // Formats the range limits in error texts with a decimal comma, no grouping and up to 15
    // significant digits, so 0.5 shows as "0,5" and 1000 as "1000".
    QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    ptBr.setNumberOptions(QLocale::OmitGroupSeparator);
    return ptBr.toString(value, 'g', 15);
}

} // namespace

SettingsBinder::SettingsBinder(QObject *parent) : QObject(parent) {}

// A linear search over the fields in bind order. When keys repeat, the first field bound with that
// key is returned.
const SettingsField *SettingsBinder::field(const QString &key) const
{
    for (const SettingsField &f : m_fields) {
        if (f.key == key)
            return &f;
    }
    return nullptr;
}

// Each kind gets one editor. Its change signal calls changed with the field's key, captured by
// value so the lambda still holds it later.
QWidget *SettingsBinder::bind(const SettingsField &field, QWidget *parent)
{
    QWidget *editor = nullptr;
    const QString key = field.key;
    switch (field.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Money:
    case Kind::Percentage: {
        auto *edit = new QLineEdit(parent);
        edit->setPlaceholderText(field.placeholder);
        if (isNumeric(field.kind))
            edit->setAlignment(Qt::AlignRight);
        connect(edit, &QLineEdit::textChanged, this, [this, key] { changed(key); });
        editor = edit;
        break;
    }
    case Kind::Check: {
        auto *check = new QCheckBox(field.label, parent);
        connect(check, &QCheckBox::toggled, this, [this, key] { changed(key); });
        editor = check;
        break;
    }
    case Kind::Select: {
        LookupSelect::Options options;
        options.hasNone = !field.noneLabel.isEmpty();
        options.noneLabel = field.noneLabel;
        auto *select = new LookupSelect(options, parent);
        // Fixed choices are set once here. Entries from the load data are set on every fill
        // instead, because they come with each load.
        if (!field.choices.isEmpty())
            select->setChoices(field.choices);
        connect(select, &LookupSelect::edited, this, [this, key] { changed(key); });
        editor = select;
        break;
    }
    case Kind::Date: {
        auto *date = new DateField(parent);
        connect(date, &DateField::isoChanged, this, [this, key] { changed(key); });
        editor = date;
        break;
    }
    }
    editor->setObjectName(key);
    // This stored copy of the field is what discard, record and validate walk, in bind order.
    m_fields.append(field);
    m_editors.insert(key, editor);
    return editor;
}

// Money always shows two decimals with pt-BR grouping, so 1234.5 gives "1.234,50". The other kinds
// drop grouping, round to `decimals` (a negative count counts as 0), then trim trailing zeros.
QString SettingsBinder::numberText(const SettingsField &field, double value)
{
    QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    if (field.kind == Kind::Money)
        return ptBr.toString(value, 'f', 2);
    ptBr.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = ptBr.toString(value, 'f', std::max(field.decimals, 0));
    // 5,50 → 5,5 and 2,00 → 2: the value as typed, not padded.
    if (text.contains(ptBr.decimalPoint())) {
        while (text.endsWith(u'0'))
            text.chop(1);
        // decimalPoint() is a string, so its whole size is chopped.
        if (text.endsWith(ptBr.decimalPoint()))
            text.chop(ptBr.decimalPoint().size());
    }
    return text;
}

void SettingsBinder::fill(const SettingsField &field, const QJsonValue &value)
{
    // The editor is cast by the field's kind. This relies on bind having made the widget of that
    // kind for the key.
    QWidget *editor = m_editors.value(field.key);
    switch (field.kind) {
    case Kind::Text:
        static_cast<QLineEdit *>(editor)->setText(json::text(value));
        break;
    case Kind::Number:
    case Kind::Money:
    case Kind::Percentage:
        static_cast<QLineEdit *>(editor)->setText(
            value.isUndefined() || value.isNull() ? QString() : numberText(field, fmt::number(value)));
        break;
    case Kind::Check:
        static_cast<QCheckBox *>(editor)->setChecked(truthy(value));
        break;
    case Kind::Select: {
        auto *select = static_cast<LookupSelect *>(editor);
        // On each fill the entries of this load are set first, then the value.
        if (!field.optionsField.isEmpty())
            select->setOptions(m_data.value(field.optionsField).toArray());
        select->setValue(value);
        break;
    }
    case Kind::Date:
        static_cast<DateField *>(editor)->setIso(json::text(value));
        break;
    }
}

void SettingsBinder::load(const QJsonObject &record, const QJsonObject &data)
{
    m_loaded = record;
    m_data = data;
    discard();
}

void SettingsBinder::discard()
{
    // m_filling makes changed() ignore the signals that filling raises, so a load does not mark
    // fields touched or dirty.
    m_filling = true;
    for (const SettingsField &f : std::as_const(m_fields))
        fill(f, m_loaded.contains(f.key) ? m_loaded.value(f.key) : f.defaultValue);
    m_filling = false;
    m_touched.clear();
    setDirty(false);
}

void SettingsBinder::markSaved()
{
    // record() is the loaded record with the touched fields laid over it. Untouched fields
    // therefore stay as they came into the next baseline.
    m_loaded = record();
    m_touched.clear();
    setDirty(false);
}

// Returns the editor's value in the JSON type to save. For bad number input it returns an
// undefined value and writes the message to `error` when one is given.
QJsonValue SettingsBinder::read(const SettingsField &field, QString *error) const
{
    QWidget *editor = m_editors.value(field.key);
    switch (field.kind) {
    case Kind::Text:
        return static_cast<QLineEdit *>(editor)->text();
    case Kind::Number:
    case Kind::Money:
    case Kind::Percentage: {
        const QString typed = static_cast<QLineEdit *>(editor)->text();
        // A blank number field reads as 0 without the range check.
        if (typed.trimmed().isEmpty())
            return 0.0; // an emptied number field stores 0
        const std::optional<double> number = readTypedNumber(typed);
        if (!number) {
            if (error)
                *error = QStringLiteral("Número inválido");
            return {};
        }
        // For example, with a range of 0 to 100, typing "150" gives "Informe um valor entre 0 e
        // 100".
        if (*number < field.minimum || *number > field.maximum) {
            if (error)
                *error = QStringLiteral("Informe um valor entre %1 e %2")
                             .arg(rangeNumber(field.minimum), rangeNumber(field.maximum));
            return {};
        }
        return *number;
    }
    case Kind::Check:
        // The loaded value is passed so the check box saves in the record's own type.
        return checkValue(static_cast<QCheckBox *>(editor)->isChecked(), m_loaded.value(field.key));
    case Kind::Select:
        return static_cast<LookupSelect *>(editor)->value();
    case Kind::Date:
        return static_cast<DateField *>(editor)->iso();
    }
    return {};
}

QJsonObject SettingsBinder::record() const
{
    QJsonObject out = m_loaded;
    for (const SettingsField &f : m_fields) {
        if (!m_touched.contains(f.key))
            continue;
        QString error;
        const QJsonValue value = read(f, &error);
        // A touched field that fails to read keeps its loaded value, or stays absent, instead of
        // being dropped. validate reports it.
        if (error.isEmpty())
            out.insert(f.key, value);
    }
    return out;
}

QHash<QString, QString> SettingsBinder::validate() const
{
    QHash<QString, QString> errors;
    // Only touched fields are checked, so a loaded value outside the range passes until the
    // operator edits it.
    for (const SettingsField &f : m_fields) {
        if (!m_touched.contains(f.key))
            continue;
        QString error;
        read(f, &error);
        if (!error.isEmpty())
            errors.insert(f.key, error);
    }
    return errors;
}

void SettingsBinder::changed(const QString &key)
{
    if (m_filling)
        return;
    // Any change counts, also one that is changed back.
    m_touched.insert(key);
    setDirty(true);
    Q_EMIT edited(key);
}

void SettingsBinder::setDirty(bool dirty)
{
    // Signals only a real change of the flag, so repeated edits emit dirtyChanged once.
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    Q_EMIT dirtyChanged(dirty);
}

} // namespace orvala
