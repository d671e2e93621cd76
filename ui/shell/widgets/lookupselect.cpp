/*
 * Keeps a chosen JSON value and the combo box's rows in step. Each rebuild reselects the held
 * value by its key, so 3, 3.0 and "3" pick the same entry, and a value no row holds gets an extra
 * "(não listado)" row instead of being lost. The m_setting flag marks changes made by code, so
 * edited() carries only the operator's own picks. A typed search that ends on no entry falls back
 * to the chosen entry's text.
 */
#include "ui/shell/widgets/lookupselect.h"

#include "ui/shell/widgets/jsontext.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

namespace orvala {

namespace {

// Item data role holding each row's JSON value; the display text stays in the ordinary role.
constexpr int kValueRole = Qt::UserRole + 1;
// Marks the row added by setValue() for a value the entries lack, so the next setValue() can
// remove it.
constexpr int kUnlistedRole = Qt::UserRole + 2;

} // namespace

LookupSelect::LookupSelect(QWidget *parent) : LookupSelect(Options(), parent) {}

LookupSelect::LookupSelect(Options options, QWidget *parent) : QComboBox(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("lookupSelect"));
    if (!m_options.label)
        m_options.label = &LookupSelect::defaultLabel;
    // With the none row the widget starts on noneValue; without it, on null, which selects no row.
    m_value = m_options.hasNone ? m_options.noneValue : QJsonValue();
    m_slot = new LoadSlot(this);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Sized by a typical entry, not by measuring every one of a long list
    // (three lists of 500 codes cost a form most of its opening time).
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    lineEdit()->setObjectName(QStringLiteral("lookupSearch"));
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // An empty rebuild still makes the none row, so "Nenhum" shows before any entries arrive.
    rebuild({});

    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Model resets and setValue() move the index too; m_setting keeps those from reaching
        // edited(), and -1 (no row) is ignored.
        if (m_setting || index < 0)
            return;
        m_value = itemData(index, kValueRole).toJsonValue();
        Q_EMIT edited(m_value);
    });
    // A search that matched nothing goes back to the chosen entry's text.
    connect(lineEdit(), &QLineEdit::editingFinished, this, &LookupSelect::restoreText);
}

QString LookupSelect::defaultLabel(const QJsonObject &entry)
{
    const QString name = json::text(entry, "nome");
    const QString code = json::text(entry, "sigla").trimmed();
    // Only the code is trimmed: sigla " TB " and nome "Tabela" give "TB — Tabela", and a blank
    // sigla gives "Tabela" alone.
    return code.isEmpty() ? name : code + QStringLiteral(" — ") + name;
}

QString LookupSelect::key(const QJsonValue &value)
{
    // 'g' with 15 digits writes 3 and 3.0 both as "3", so numbers compare by value, not by
    // spelling.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isString()) {
        bool isNumber = false;
        const double n = value.toString().trimmed().toDouble(&isNumber);
        return isNumber ? QString::number(n, 'g', 15) : value.toString().trimmed();
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

void LookupSelect::setOptions(const QJsonArray &entries)
{
    QList<std::pair<QJsonValue, QString>> choices;
    for (const QJsonValue &v : entries) {
        const QJsonObject entry = v.toObject();
        QJsonValue code = entry.value(m_options.valueField);
        // Converted here as well as compared in key(), so the value stored in the row, and later
        // sent by edited(), is a number.
        if (m_options.numericValues && code.isString()) {
            bool isNumber = false;
            const double n = code.toString().trimmed().toDouble(&isNumber);
            if (isNumber)
                code = n;
        }
        choices.append({code, m_options.label(entry)});
    }
    rebuild(choices);
}

void LookupSelect::setChoices(const QList<std::pair<QJsonValue, QString>> &choices)
{
    rebuild(choices);
}

void LookupSelect::load(LoadSlot::Request request, const QString &rowsField)
{
    m_slot->load(std::move(request),
                 [this, rowsField](const ServerAnswer &answer) { setOptions(answer.list(rowsField)); });
}

void LookupSelect::rebuild(const QList<std::pair<QJsonValue, QString>> &entries)
{
    // Held through setModel(), whose index changes would otherwise emit edited() for a value
    // nobody picked.
    m_setting = true;
    // The rows are made before the model meets the combo box and its
    // completer: one reset instead of two signals per entry.
    QList<QStandardItem *> items;
    items.reserve(entries.size() + 1);
    const auto item = [](const QString &text, const QJsonValue &value) {
        auto *it = new QStandardItem(text);
        it->setData(QVariant::fromValue(value), kValueRole);
        return it;
    };
    if (m_options.hasNone)
        items.append(item(m_options.noneLabel, m_options.noneValue));
    for (const auto &[value, text] : entries)
        items.append(item(text, value));
    auto *rows = new QStandardItemModel(this);
    rows->invisibleRootItem()->appendRows(items);
    setModel(rows); // the combo box deletes the model it owned before
    m_setting = false;
    setValue(m_value);
}

void LookupSelect::setValue(const QJsonValue &value)
{
    m_setting = true;
    m_value = value;
    // Drop a previous "(não listado)" entry; it is made again when needed.
    for (int i = count() - 1; i >= 0; --i) {
        if (itemData(i, kUnlistedRole).toBool())
            removeItem(i);
    }
    const QString wanted = key(value);
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        if (key(itemData(i, kValueRole).toJsonValue()) == wanted)
            found = i;
    }
    const bool empty = value.isNull() || value.isUndefined() || wanted.isEmpty();
    // With no match, an empty value falls back to the none row at index 0, e.g. null when
    // noneValue is 0.
    if (found < 0 && m_options.hasNone && empty)
        found = 0;
    if (found < 0 && !empty) {
        // A value 77 missing from the entries shows as "77 (não listado)" and keeps 77 as the
        // row's value.
        addItem(QStringLiteral("%1 (não listado)").arg(json::text(value)));
        found = count() - 1;
        setItemData(found, value, kValueRole);
        setItemData(found, true, kUnlistedRole);
    }
    // found stays -1 only for an empty value without a none row; the box then shows no entry.
    setCurrentIndex(found);
    // A long entry shows its start, not its end.
    if (lineEdit())
        lineEdit()->setCursorPosition(0);
    m_setting = false;
}

QJsonValue LookupSelect::value() const
{
    return m_value;
}

bool LookupSelect::isUnlisted() const
{
    return currentIndex() >= 0 && itemData(currentIndex(), kUnlistedRole).toBool();
}

void LookupSelect::restoreText()
{
    // MatchFixedString compares whole texts ignoring case, so typing an entry's full text in any
    // case and leaving picks it, and edited() is emitted.
    const int exact = findText(lineEdit()->text(), Qt::MatchFixedString);
    if (exact >= 0 && exact != currentIndex()) {
        setCurrentIndex(exact);
        return;
    }
    if (currentIndex() >= 0)
        lineEdit()->setText(itemText(currentIndex()));
}

} // namespace orvala
