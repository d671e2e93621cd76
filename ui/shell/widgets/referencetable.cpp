/*
 * Wraps a PagedList for a small reference table and adds a create/edit dialog and row deletion,
 * all driven by a ReferenceTableSpec. The constructor copies the spec's listing settings into an
 * unpaged ListSpec and wires the Editar and Excluir row actions plus the new-item action.
 * openForm() builds one editor per spec field, in field order, into m_editors. readValues() reads
 * them back by the same index into a JSON object, and save() sends that object to the spec's
 * create or edit command. The list loads on first show and again after each successful save or
 * delete.
 */
#include "ui/shell/widgets/referencetable.h"

#include "ptbr/amountreader.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace orvala {

namespace {

const QString kRequired = QStringLiteral("Campo obrigatório.");
const QString kWholeNumber = QStringLiteral("Informe um número inteiro.");

// A stored value as text, to match it whatever its JSON type (5102 and "5102").
QString valueKey(const QJsonValue &value)
{
    // Numbers are formatted in 'g' form with 17 significant digits, so 5102.0 gives "5102" and
    // matches the string "5102"; other types use their QVariant text.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return value.toVariant().toString();
}

// A number as the operator types it: a comma for decimals, no grouping.
QString numberText(double value, int decimals)
{
    // With decimals 2, 3.5 becomes "3,50"; a negative decimal count is treated as 0.
    return QString::number(value, 'f', std::max(decimals, 0)).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString editorName(const ReferenceField &field)
{
    return QStringLiteral("field_") + field.key;
}

} // namespace

ReferenceTable::ReferenceTable(CommandCatalogue &catalogue, ReferenceTableSpec spec, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_spec(std::move(spec)), m_toasts(toasts)
{
    setObjectName(QStringLiteral("referenceTable"));

    ListSpec list;
    list.title = m_spec.title;
    list.noneText = m_spec.noneText;
    list.emptyText = m_spec.emptyText;
    list.errorFallback = m_spec.errorFallback;
    list.fetch = m_spec.list;
    list.rowsField = m_spec.rowsField;
    list.paging = ListSpec::Paging::Unpaged;
    list.search = m_spec.search;
    list.searchOnKeystroke = m_spec.searchOnKeystroke;
    list.searchPlaceholder = m_spec.searchPlaceholder;
    list.clientFilter = m_spec.clientFilter;
    list.idField = m_spec.idField;
    list.columns = m_spec.columns;
    // The actions column always comes last, after the spec's own columns.
    list.columns.append(col::actions());

    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    edit.run = [this](const QJsonObject &row) { openEdit(row); };
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    remove.run = [this](const QJsonObject &row) { this->remove(row); };
    // remove() asks no question of its own; any confirmation is the one set here.
    remove.confirmation = m_spec.confirmation;
    list.rowActions = {edit, remove};
    list.actionText = m_spec.newText;
    list.action = [this] { openCreate(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_error = plainLabel({}, "referenceError", this, "danger");
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    m_list = new PagedList(m_catalogue, std::move(list), this);
    layout->addWidget(m_list, 1);
}

QWidget *ReferenceTable::editor(const QString &key) const
{
    if (!m_form)
        return nullptr;
    for (int i = 0; i < m_editors.size() && i < m_spec.fields.size(); ++i) {
        if (m_spec.fields.at(i).key == key)
            return m_editors.at(i);
    }
    return nullptr;
}

QString ReferenceTable::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void ReferenceTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show triggers the first load; later shows do not reload.
    if (!m_loaded)
        reload();
}

void ReferenceTable::reload()
{
    m_loaded = true;
    m_list->reload();
}

void ReferenceTable::openCreate()
{
    openForm(nullptr);
}

void ReferenceTable::openEdit(const QJsonObject &row)
{
    openForm(&row);
}

void ReferenceTable::openForm(const QJsonObject *row)
{
    if (m_form) { // one form at a time
        m_form->raise();
        m_form->activateWindow();
        return;
    }
    // m_editing and m_editId are set before the editors are built, and they stay in force until
    // the next form opens, because save() reads them.
    m_editing = row != nullptr;
    m_editId = row ? row->value(m_spec.idField) : QJsonValue();
    auto *dialog =
        new FormDialog(m_editing ? m_spec.editTitle : m_spec.createTitle, {}, QStringLiteral("Salvar"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // m_form must be set before makeEditor runs, because makeEditor parents each new editor to it.
    m_form = dialog;
    m_editors.clear();
    for (const ReferenceField &field : std::as_const(m_spec.fields)) {
        const QJsonValue value = row ? row->value(field.key) : field.defaultValue;
        QWidget *editor = makeEditor(field, value, m_editing);
        m_editors.append(editor);
        // A check box carries its own text, so its row label is left empty.
        dialog->addField(field.kind == ReferenceField::Kind::Check ? QString() : field.label, editor);
    }
    // The form is marked clean after filling, so the loaded values are not taken as edits. Drafts
    // are kept per record id, or under one key for new records, and scoped by the table title.
    dialog->markClean();
    dialog->keepDraft(m_editing ? FormDraft::recordOf(m_editId) : FormDraft::kNewRecord,
                      QStringLiteral("referenceTable/") + m_spec.title);
    connect(dialog, &FormDialog::submitted, this, &ReferenceTable::save);
    dialog->open();
    for (QWidget *editor : std::as_const(m_editors)) { // the first field that can change
        if (editor->isEnabled()) {
            editor->setFocus();
            break;
        }
    }
}

QWidget *ReferenceTable::makeEditor(const ReferenceField &field, const QJsonValue &value, bool editing)
{
    QWidget *editor = nullptr;
    switch (field.kind) {
    case ReferenceField::Kind::Text: {
        auto *edit = new QLineEdit(m_form);
        if (field.maxLength > 0)
            edit->setMaxLength(field.maxLength);
        edit->setPlaceholderText(field.placeholder);
        // Null and missing values leave the field empty; non-string values are shown as their
        // valueKey text.
        if (!value.isNull() && !value.isUndefined())
            edit->setText(value.isString() ? value.toString() : valueKey(value));
        editor = edit;
        break;
    }
    case ReferenceField::Kind::Number: {
        auto *edit = new QLineEdit(m_form);
        edit->setPlaceholderText(field.placeholder);
        if (value.isDouble()) {
            edit->setText(numberText(value.toDouble(), field.decimals));
        } else if (value.isString() && !value.toString().isEmpty()) {
            const ptbr::AmountReading reading = ptbr::readAmount(value.toString());
            // A stored string is normalised to the typed form when it reads as a number, and is
            // shown unchanged when it does not.
            edit->setText(reading.ok() ? numberText(*reading.value, field.decimals) : value.toString());
        }
        editor = edit;
        break;
    }
    case ReferenceField::Kind::Select: {
        auto *combo = new QComboBox(m_form);
        int current = -1;
        for (const auto &[optionValue, optionLabel] : field.options) {
            combo->addItem(optionLabel, QVariant::fromValue(optionValue));
            // The first option whose valueKey equals that of the stored value is selected, so 5102
            // matches "5102".
            if (current < 0 && !value.isUndefined() && !value.isNull() && valueKey(optionValue) == valueKey(value))
                current = combo->count() - 1;
        }
        // A stored code that is no longer offered is kept, not replaced.
        if (current < 0 && !value.isUndefined() && !value.isNull()) {
            combo->addItem(QStringLiteral("%1 (não listado)").arg(valueKey(value)), QVariant::fromValue(value));
            current = combo->count() - 1;
        }
        // With no stored value, the first option is selected.
        combo->setCurrentIndex(std::max(current, 0));
        editor = combo;
        break;
    }
    case ReferenceField::Kind::Check: {
        auto *check = new QCheckBox(field.label, m_form);
        // A non-bool value counts as checked when its number is non-zero; null and missing values
        // read as 0, which is unchecked.
        check->setChecked(value.isBool() ? value.toBool() : value.toDouble() != 0);
        editor = check;
        break;
    }
    }
    editor->setObjectName(editorName(field));
    // Fields marked fixedOnEdit are disabled only when editing, so they can still be set when
    // creating.
    editor->setEnabled(!(editing && field.fixedOnEdit));
    return editor;
}

bool ReferenceTable::readValues(QJsonObject &values)
{
    QWidget *firstBad = nullptr;
    // Every bad field gets its own message, but only the first one receives focus.
    auto refuse = [&](QWidget *editor, const QString &why) {
        m_form->setFieldError(editor, why);
        if (!firstBad)
            firstBad = editor;
    };
    for (int i = 0; i < m_spec.fields.size(); ++i) {
        const ReferenceField &field = m_spec.fields.at(i);
        QWidget *editor = m_editors.at(i);
        switch (field.kind) {
        case ReferenceField::Kind::Text: {
            // The casts rely on makeEditor having built, at the same index, an editor of the kind
            // this field declares.
            const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
            if (text.isEmpty() && field.required)
                refuse(editor, kRequired);
            // The trimmed text is stored even when it is empty.
            values.insert(field.key, text);
            break;
        }
        case ReferenceField::Kind::Number: {
            const QString text = static_cast<QLineEdit *>(editor)->text();
            if (text.trimmed().isEmpty()) {
                if (field.required)
                    refuse(editor, kRequired);
                // An empty number is sent as null rather than 0.
                values.insert(field.key, QJsonValue::Null);
                break;
            }
            const ptbr::AmountReading reading = ptbr::readAmount(text);
            if (!reading.ok()) {
                refuse(editor, reading.error);
            } else if (field.nonZero && *reading.value == 0) {
                refuse(editor, kRequired);
            } else if (field.decimals <= 0) {
                if (*reading.value != std::trunc(*reading.value))
                    refuse(editor, kWholeNumber);
                else
                    values.insert(field.key, qint64(*reading.value));
            } else {
                values.insert(field.key, *reading.value);
            }
            break;
        }
        case ReferenceField::Kind::Select:
            // This returns the QJsonValue stored with the option, including an unlisted stored
            // code.
            values.insert(field.key, static_cast<QComboBox *>(editor)->currentData().value<QJsonValue>());
            break;
        case ReferenceField::Kind::Check:
            values.insert(field.key, static_cast<QCheckBox *>(editor)->isChecked());
            break;
        }
    }
    if (firstBad)
        firstBad->setFocus();
    return !firstBad;
}

void ReferenceTable::save()
{
    FormDialog *dialog = m_form;
    // A save made while the dialog is already sending is ignored.
    if (!dialog || dialog->isBusy())
        return;
    dialog->setError({});
    dialog->clearFieldErrors();
    QJsonObject values;
    if (!readValues(values)) {
        // When the spec's summary text is set, it appears both in the dialog and as a toast.
        if (!m_spec.requiredText.isEmpty()) {
            dialog->setError(m_spec.requiredText);
            if (m_toasts)
                m_toasts->error(m_spec.requiredText);
        }
        return;
    }
    CommandCatalogue::Reply reply =
        m_editing ? m_spec.edit(m_catalogue, m_editId, values) : m_spec.create(m_catalogue, values);
    dialog->save(
        std::move(reply), QStringLiteral("Salvando..."), m_spec.saveFallback,
        [this](const ServerAnswer &) {
            if (m_toasts)
                m_toasts->success(m_editing && !m_spec.updatedText.isEmpty() ? m_spec.updatedText : m_spec.savedText);
            reload();
        },
        [this, dialog](const ServerAnswer &answer) {
            // Only a refusal is matched to a field. The answer's campo names the field key, and
            // the dialog's error text is repeated under that editor.
            if (!answer.refused())
                return;
            if (QWidget *field = editor(answer.data().value(u"campo").toString()))
                dialog->setFieldError(field, dialog->errorText());
        });
}

void ReferenceTable::remove(const QJsonObject &row)
{
    const QJsonValue id = row.value(m_spec.idField);
    // Ids are compared by their valueKey text, so a numeric id and a string id with the same
    // digits count as one.
    const QString key = valueKey(id);
    if (m_deleting.contains(key)) // a second click while the first is on its way
        return;
    m_deleting.insert(key);
    // Any earlier delete error is hidden as soon as another delete starts.
    m_error->hide();
    whenReady(this, m_spec.remove(m_catalogue, id), [this, key](const Result<QJsonValue> &r) {
        m_deleting.remove(key);
        const ServerAnswer answer = ServerAnswer::from(r, m_spec.deleteFallback);
        if (answer.ok()) {
            if (m_toasts)
                m_toasts->success(m_spec.deletedText);
            reload();
            return;
        }
        // An empty error text falls back to deleteFallback.
        showDeleteError(answer.errorText().isEmpty() ? m_spec.deleteFallback : answer.errorText());
    });
}

void ReferenceTable::showDeleteError(const QString &text)
{
    // With a toast host, the error goes only to the toast; without one, it shows in the red line
    // above the list.
    if (m_toasts) {
        m_toasts->error(text);
        return;
    }
    m_error->setText(text);
    m_error->show();
}

} // namespace orvala
