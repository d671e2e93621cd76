#pragma once

// A dialog with a title, an optional subtitle, fields, an inline red error
// box and the buttons "Cancelar" and a primary action. submit() sends a
// request with the primary button disabled and showing its busy text until
// the answer comes, so a double click never sends twice; while a request
// runs the dialog cannot be cancelled. A dialog whose record failed to load
// keeps only "Cancelar" enabled. While an amount field holds a text that is
// not an amount, the primary button does not submit: the field is focused
// and shows why.

#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"

#include <QDialog>

#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace orvala {

class FormDialog : public QDialog
{
    Q_OBJECT
public:
    FormDialog(const QString &title, const QString &subtitle, const QString &submitText, QWidget *parent);

    // Adds `field` under a caption (an empty caption adds the field alone);
    // an AmountField gets its inline message under it.
    void addField(const QString &caption, QWidget *field);
    // Adds a section heading ("Valores Iniciais (opcional)").
    void addSection(const QString &heading);
    QVBoxLayout *body() const { return m_body; }

    // The red box under the fields (empty text hides it); plain text.
    void setError(const QString &text);
    QString errorText() const;
    // A button inside the error box (an empty text removes it).
    void setErrorAction(const QString &text, std::function<void()> action);
    QPushButton *errorActionButton() const { return m_errorAction; }

    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The record could not be loaded: shows `error` and keeps saving off.
    void setLoadFailed(const QString &error);
    bool loadFailed() const { return m_loadFailed; }

    // Marks the dialog busy: `button` (the primary one by default) reads
    // `busyText`; every button is disabled until setBusy(false).
    void setBusy(bool busy, const QString &busyText = {}, QPushButton *button = nullptr);
    bool isBusy() const { return m_busy; }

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

    void reject() override;

Q_SIGNALS:
    // The primary button was pressed while the dialog was ready for it.
    void submitted();

private:
    void updateButtons();
    // False, with the first offending field focused and showing why, while an
    // enabled amount field holds a text that is not an amount.
    bool amountsAreReadable();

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
    bool m_loadFailed = false;
};

} // namespace orvala
