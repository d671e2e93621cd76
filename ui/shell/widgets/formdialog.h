#pragma once

// A dialog with a title, an optional subtitle, fields in sections, an error
// under each field, an inline red error box and the buttons "Cancelar" and a
// primary action. submit() sends a request with the primary button disabled
// and showing its busy text until the answer comes, so a double click never
// sends twice; while a request runs the dialog cannot be cancelled. A dialog
// whose record failed to load keeps only "Cancelar" enabled. While an amount
// field holds a text that is not an amount, the primary button does not
// submit: the field is focused and shows why.
//
// Fields added with addField() are watched: once the operator changes one,
// closing the dialog ("Cancelar", Esc, the window's close button) asks
// "Descartar as alterações não salvas?" first. Values the view sets are not
// the operator's changes (where a field can tell them apart; a date field
// cannot, so call markClean() after filling one).
//
// A form that calls keepDraft() also keeps a draft of those fields on disk
// while the operator types (see FormDraft): offered when the same form opens
// again, removed by a successful save or an explicit discard.

#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace orvala {

class FormDraft;

class FormDialog : public QDialog
{
    Q_OBJECT
public:
    FormDialog(const QString &title, const QString &subtitle, const QString &submitText, QWidget *parent);

    // Adds `field` under a caption (an empty caption adds the field alone),
    // with room for its error under it (an AmountField also gets its inline
    // message), and watches it for changes.
    void addField(const QString &caption, QWidget *field);
    // The same field, captioned and with its error line, in a box of its
    // own for the caller to place (a grid inside a section); watched alike.
    QWidget *fieldBox(const QString &caption, QWidget *field);
    // Adds a section heading ("Valores Iniciais (opcional)").
    void addSection(const QString &heading);
    QVBoxLayout *body() const { return m_body; }
    // Watches a field the form places itself (no caption, no error line).
    void track(QWidget *field);
    // The watched fields, in the order they were added.
    const QList<QPointer<QWidget>> &draftFields() const { return m_fields; }

    // Keeps a draft of the typed fields of this form (named `form`, else
    // its objectName) for `record`: the record's id, or "novo" for a new one.
    void keepDraft(const QString &record, const QString &form = {});
    FormDraft *draft() const { return m_draft; }
    // Keeps `field` (and what it holds) out of drafts: a certificate, a
    // secret. Password fields are always kept out.
    static void markSecret(QWidget *field);
    // What the form keeps outside its watched fields (rows of a table), for
    // its draft, and putting it back; nothing by default.
    virtual QJsonObject draftState() const;
    virtual void restoreDraft(const QJsonObject &state);

    // The red box under the fields (empty text hides it); plain text.
    void setError(const QString &text);
    QString errorText() const;
    // A button inside the error box (an empty text removes it).
    void setErrorAction(const QString &text, std::function<void()> action);
    QPushButton *errorActionButton() const { return m_errorAction; }

    // The error shown under `field` (empty text clears it); the field is
    // marked invalid until the operator changes it.
    void setFieldError(QWidget *field, const QString &text);
    QString fieldError(QWidget *field) const;
    void clearFieldErrors();

    // Unsaved changes: set when the operator changes a watched field.
    bool isDirty() const { return m_dirty; }
    void markDirty();
    void markClean();
    // Whether closing with unsaved changes asks first (on by default).
    void setAskBeforeDiscarding(bool ask) { m_askBeforeDiscarding = ask; }

    // Loads the record the form edits: "Carregando..." and saving off while
    // it loads; a failure shows its text with "Tentar novamente" and keeps
    // saving off; a success applies the answer and starts clean.
    void loadRecord(LoadSlot::Request request, LoadSlot::Apply apply);
    LoadSlot *recordSlot() const { return m_record; }

    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The record could not be loaded: shows `error` and keeps saving off.
    void setLoadFailed(const QString &error);
    bool loadFailed() const { return m_loadFailed; }

    // Marks the dialog busy: `button` (the primary one by default) reads
    // `busyText`; every button is disabled until setBusy(false).
    void setBusy(bool busy, const QString &busyText = {}, QPushButton *button = nullptr);
    bool isBusy() const { return m_busy; }
    // Whether the form has what the primary button needs (a dialog may keep
    // it off until then); on by default.
    void setSubmitAllowed(bool allowed);
    bool submitAllowed() const { return m_submitAllowed; }

    // Sends a request in the busy state; `callback` gets the result once,
    // while the dialog lives.
    template <typename Callback>
    void submit(CommandCatalogue::Reply reply, const QString &busyText, Callback &&callback,
                QPushButton *button = nullptr)
    {
        setBusy(true, busyText, button);
        whenReady(this, std::move(reply),
                  [this, cb = std::forward<Callback>(callback)](const Result<QJsonValue> &r) mutable {
                      setBusy(false);
                      cb(r);
                  });
    }

    // The usual save: sends `reply` busy with `busyText`. A refusal or a
    // failed call shows its text (or `fallback`) in the red box, also under
    // the field a refusal names in `data.campo`, keeps every field and hands
    // the answer to `refused` when one is given; success marks the form
    // clean, closes it and hands the answer to `saved`.
    using AnswerHandler = std::function<void(const ServerAnswer &)>;
    void save(CommandCatalogue::Reply reply, const QString &busyText, const QString &fallback, AnswerHandler saved,
              AnswerHandler refused = {}, QPushButton *button = nullptr);

    void reject() override;
    // An accepted form was saved: its draft goes.
    void done(int result) override;

    // The field that edits the record's `key` (for a refusal naming it);
    // none unless the form says.
    virtual QWidget *fieldFor(const QString &key) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

Q_SIGNALS:
    // The primary button was pressed while the dialog was ready for it.
    void submitted();

private Q_SLOTS:
    void fieldEdited();

private:
    // Ctrl+S presses the primary button (as a click: only when it is enabled).
    void installSaveKey();
    void updateButtons();
    // False, with the first offending field focused and showing why, while an
    // enabled amount field holds a text that is not an amount.
    bool amountsAreReadable();
    void watch(QWidget *field, QWidget *owner);
    void recordStateChanged();

    QVBoxLayout *m_body = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_errorAction = nullptr;
    std::function<void()> m_errorActionFn;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_busyButton = nullptr;
    QString m_idleText;
    bool m_busy = false;
    bool m_submitAllowed = true;
    bool m_loadFailed = false;
    bool m_dirty = false;
    bool m_askBeforeDiscarding = true;
    bool m_asking = false;
    QHash<QWidget *, QPointer<QLabel>> m_fieldErrors; // by field, and by each watched child
    QHash<QWidget *, QWidget *> m_ownerOf;            // watched widget → the field it belongs to
    LoadSlot *m_record = nullptr;
    QLabel *m_loading = nullptr;
    QList<QPointer<QWidget>> m_fields;
    FormDraft *m_draft = nullptr;
};

} // namespace orvala
