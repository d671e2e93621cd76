#pragma once

// A code table built from its ReferenceTableSpec: the whole list at once,
// with "Novo" in the toolbar and an edit and a delete icon on every row
// (Enter edits, Delete deletes after the question naming the row).
//
// "Novo" and edit open one form dialog with the declared fields. Saving
// checks the required fields and the numbers at the fields, then sends; on
// success the dialog closes, "Registro salvo" is toasted and the list
// reloads; a refusal or a failed call is shown in the dialog, which keeps
// what was typed (and a refusal naming a field in data.campo marks it).
// Deleting sends after "Sim"; on success the list reloads; a refusal or a
// failed call shows its text (toasted, or in the error line when there is no
// toast host) and the row stays.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/referencetablespec.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLabel;

namespace orvala {

class FormDialog;
class PagedList;
class ToastHost;

class ReferenceTable : public QWidget
{
    Q_OBJECT
public:
    ReferenceTable(CommandCatalogue &catalogue, ReferenceTableSpec spec, ToastHost *toasts = nullptr,
                   QWidget *parent = nullptr);

    const ReferenceTableSpec &spec() const { return m_spec; }
    PagedList *list() const { return m_list; }
    // The form open now (none when closed).
    FormDialog *form() const { return m_form; }
    // The editor of field `key` in the open form.
    QWidget *editor(const QString &key) const;
    // The last delete error shown in the error line.
    QString errorText() const;

    // Loads the rows (the first show does).
    void reload();
    // Opens the form for a new row, or for `row`.
    void openCreate();
    void openEdit(const QJsonObject &row);
    // Sends the delete of `row` (the question has been answered).
    void remove(const QJsonObject &row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openForm(const QJsonObject *row);
    QWidget *makeEditor(const ReferenceField &field, const QJsonValue &value, bool editing);
    // The form's values; false, with the offending fields marked, when one
    // cannot be sent.
    bool readValues(QJsonObject &values);
    void save();
    void showDeleteError(const QString &text);

    CommandCatalogue &m_catalogue;
    ReferenceTableSpec m_spec;
    ToastHost *m_toasts = nullptr;
    PagedList *m_list = nullptr;
    QLabel *m_error = nullptr;
    QPointer<FormDialog> m_form;
    QList<QWidget *> m_editors; // of the open form, one per field
    bool m_loaded = false;
    bool m_editing = false;
    QJsonValue m_editId;
    QSet<QString> m_deleting; // ids whose delete is on its way
};

} // namespace orvala
