/*
 * Builds a fixed dialog frame: a heading, a body layout for fields, a hidden error box with an
 * optional action button, and the Cancelar and submit buttons. Four flags (busy, load failed,
 * submit allowed, dirty) are turned into enabled buttons by updateButtons. Fields enter through
 * addField, fieldBox or track, and watch() then routes the operator's edits to fieldEdited, which
 * clears that field's error, marks the form dirty and feeds the draft when keepDraft made one.
 * loadRecord keeps saving off until the record arrives. save runs submit() and maps a refusal onto
 * the error box and the named field. reject() asks before discarding dirty work.
 */
#include "ui/shell/widgets/formdialog.h"

#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaProperty>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace orvala {

FormDialog::FormDialog(const QString &title, const QString &subtitle, const QString &submitText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *heading = plainLabel(title, this, QStringLiteral("dialogTitle"));
    heading->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *sub = plainLabel(subtitle, this, QStringLiteral("dialogSubtitle"));
        sub->setProperty("tone", QStringLiteral("secondary"));
        layout->addWidget(sub);
    }

    // Added fields go into this layout, which sits between the heading and the error box, so
    // fields always appear above the error and the buttons.
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    layout->addLayout(m_body);

    m_errorBox = new QFrame(this);
    m_errorBox->setObjectName(QStringLiteral("dialogErrorBox"));
    m_errorBox->setProperty("role", QStringLiteral("error"));
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(8, 6, 8, 6);
    m_errorLabel = plainLabel({}, m_errorBox, QStringLiteral("dialogError"));
    m_errorLabel->setProperty("tone", QStringLiteral("danger"));
    m_errorLabel->setWordWrap(true);
    errorLayout->addWidget(m_errorLabel);
    m_errorAction = new QPushButton(m_errorBox);
    m_errorAction->setObjectName(QStringLiteral("dialogErrorAction"));
    m_errorAction->setProperty("variant", QStringLiteral("danger"));
    m_errorAction->hide();
    errorLayout->addWidget(m_errorAction);
    // The action is ignored while busy, matching updateButtons, which also disables it. Its
    // function comes from setErrorAction.
    connect(m_errorAction, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_errorActionFn)
            m_errorActionFn();
    });
    m_errorBox->hide();
    layout->addWidget(m_errorBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    // Keeps Enter on the submit button, which setDefault makes the default.
    m_cancel->setAutoDefault(false);
    m_submit = new QPushButton(submitText, this);
    m_submit->setObjectName(QStringLiteral("dialogSubmit"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    m_submit->setDefault(true);
    m_idleText = submitText;
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &FormDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // amountsAreReadable runs only at click time, so an unreadable amount blocks submitted()
        // even while the button is enabled, and focuses that field.
        if (!m_busy && !m_loadFailed && amountsAreReadable())
            Q_EMIT submitted();
    });
    installSaveKey();
}

void FormDialog::installSaveKey()
{
    auto *save = new QShortcut(QKeySequence::Save, this);
    save->setObjectName(QStringLiteral("dialogSaveShortcut"));
    connect(save, &QShortcut::activated, this, [this] {
        // click() goes through the same clicked handler, so the busy, load-failure and amount
        // gates apply to the shortcut too.
        if (m_submit->isVisible())
            m_submit->click(); // a disabled button ignores it
    });
}

void FormDialog::addField(const QString &caption, QWidget *field)
{
    if (!caption.isEmpty()) {
        auto *label = plainLabel(caption, this);
        label->setProperty("tone", QStringLiteral("secondary"));
        label->setBuddy(field);
        m_body->addWidget(label);
    }
    m_body->addWidget(field);
    // An AmountField's own message line sits between the field and its error line.
    if (auto *amount = qobject_cast<AmountField *>(field))
        m_body->addWidget(amount->messageLabel());
    auto *error = plainLabel({}, this);
    error->setProperty("role", QStringLiteral("fieldError"));
    error->setWordWrap(true);
    error->hide();
    m_body->addWidget(error);
    // The error label is keyed by the field itself. watch() maps every watched descendant back to
    // this field, so an edit anywhere inside it clears this label.
    m_fieldErrors.insert(field, error);
    watch(field, field);
    m_fields.append(field);
}

void FormDialog::track(QWidget *field)
{
    // No error label is created, so setFieldError on a tracked field finds no entry and does
    // nothing.
    watch(field, field);
    m_fields.append(field);
}

void FormDialog::keepDraft(const QString &record, const QString &form)
{
    // Only the first call creates a draft; later calls with another record or form name are
    // ignored.
    if (!m_draft)
        m_draft = new FormDraft(this, record, form);
}

void FormDialog::markSecret(QWidget *field)
{
    field->setProperty(FormDraft::kSecretProperty, true);
}

QJsonObject FormDialog::draftState() const
{
    return {};
}

void FormDialog::restoreDraft(const QJsonObject &) {}

void FormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so the draft starts only once the dialog is visible.
    if (m_draft)
        m_draft->start();
}

void FormDialog::hideEvent(QHideEvent *event)
{
    // Closing without saving (a form that does not ask, or the window going
    // away) keeps the last moment of typing too.
    if (m_draft)
        m_draft->flush();
    QDialog::hideEvent(event);
}

QWidget *FormDialog::fieldBox(const QString &caption, QWidget *field)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!caption.isEmpty()) {
        auto *label = plainLabel(caption, box);
        label->setProperty("tone", QStringLiteral("secondary"));
        label->setBuddy(field);
        layout->addWidget(label);
    }
    layout->addWidget(field);
    if (auto *amount = qobject_cast<AmountField *>(field))
        layout->addWidget(amount->messageLabel());
    auto *error = plainLabel({}, box);
    error->setProperty("role", QStringLiteral("fieldError"));
    error->setWordWrap(true);
    error->hide();
    layout->addWidget(error);
    // The stretch keeps caption, field and error packed at the top when a grid row makes the box
    // taller.
    layout->addStretch(1);
    m_fieldErrors.insert(field, error);
    watch(field, field);
    m_fields.append(field);
    return box;
}

bool FormDialog::amountsAreReadable()
{
    // Searches every descendant, including fields not added through addField. Disabled fields are
    // skipped, and the first failing one in child order is the one focused.
    for (AmountField *field : findChildren<AmountField *>()) {
        if (field->isEnabled() && !field->isAcceptable()) {
            field->showProblem();
            field->setFocus();
            return false;
        }
    }
    return true;
}

// Watches what the operator does to `widget`: the signal a widget sends
// only for the operator's own changes where it has one (a line edit's
// textEdited, a button's clicked, a combo box's activated, an `edited`
// signal of our own fields), else the change of its value (its user
// property); a container is watched through its children.
void FormDialog::watch(QWidget *widget, QWidget *owner)
{
    // The slot's meta method is looked up once and reused for every connection.
    static const QMetaMethod edited = staticMetaObject.method(staticMetaObject.indexOfSlot("fieldEdited()"));
    auto watchSignal = [&](const QMetaMethod &signal) {
        connect(widget, signal, this, edited);
        m_ownerOf.insert(widget, owner);
    };
    const QMetaObject *meta = widget->metaObject();
    // The list order sets priority, and the first match returns, so each widget gets exactly one
    // watched signal: a widget with both edited and textEdited is watched only through edited.
    for (const char *name : {"edited", "textEdited", "activated", "clicked"}) {
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.name() == name) {
                watchSignal(method);
                return;
            }
        }
    }
    const QMetaProperty user = meta->userProperty();
    // A user property's notify signal also fires for changes made in code, so such fields mark the
    // form dirty when the view fills them.
    if (user.isValid() && user.hasNotifySignal()) {
        watchSignal(user.notifySignal());
        return;
    }
    // A widget with none of these signals is treated as a container. Only its direct children are
    // watched, each recursing further, and all of them map to the same owner.
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        watch(child, owner);
}

void FormDialog::fieldEdited()
{
    auto *widget = qobject_cast<QWidget *>(sender());
    // Resolves a watched child to its field. Owners without an error label are ignored by
    // setFieldError.
    if (QWidget *owner = m_ownerOf.value(widget))
        setFieldError(owner, {});
    markDirty();
}

void FormDialog::setFieldError(QWidget *field, const QString &text)
{
    QLabel *label = m_fieldErrors.value(field);
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
    // The field's invalid flag follows the text, so clearing the text also clears the flag.
    setStyleProperty(field, "invalid", !text.isEmpty());
}

QString FormDialog::fieldError(QWidget *field) const
{
    QLabel *label = m_fieldErrors.value(field);
    return label ? label->text() : QString();
}

void FormDialog::clearFieldErrors()
{
    // setFieldError only changes labels, not the hash, so this iteration stays valid.
    for (auto it = m_fieldErrors.begin(); it != m_fieldErrors.end(); ++it)
        setFieldError(it.key(), {});
}

void FormDialog::markDirty()
{
    m_dirty = true;
    if (m_draft)
        m_draft->changed();
}

void FormDialog::markClean()
{
    m_dirty = false;
}

void FormDialog::loadRecord(LoadSlot::Request request, LoadSlot::Apply apply)
{
    // The slot and the "Carregando..." label are created on the first call only, the label at the
    // top of the body. Later calls reuse both.
    if (!m_record) {
        m_record = new LoadSlot(this);
        m_loading = plainLabel(QStringLiteral("Carregando..."), this, QStringLiteral("dialogLoading"));
        m_loading->setProperty("tone", QStringLiteral("muted"));
        m_body->insertWidget(0, m_loading);
        connect(m_record, &LoadSlot::stateChanged, this, &FormDialog::recordStateChanged);
    }
    // markClean runs after apply, so values the callback writes into fields do not count as the
    // operator's changes.
    m_record->load(std::move(request), [this, apply = std::move(apply)](const ServerAnswer &answer) {
        apply(answer);
        markClean();
    });
}

void FormDialog::recordStateChanged()
{
    m_loading->setVisible(m_record->isLoading());
    switch (m_record->state()) {
    case LoadSlot::State::Loading:
        // Loading reuses m_loadFailed to hold saving off; Loaded or Idle clears it again.
        m_loadFailed = true; // nothing to save until the record is here
        setError({});
        updateButtons();
        m_submit->setToolTip(QStringLiteral("Carregando..."));
        break;
    case LoadSlot::State::Failed:
        setLoadFailed(m_record->errorText());
        // Added after setLoadFailed, whose setError drops the action when the text is empty.
        setErrorAction(QStringLiteral("Tentar novamente"), [this] { m_record->retry(); });
        m_submit->setToolTip({});
        break;
    case LoadSlot::State::Loaded:
    case LoadSlot::State::Idle:
        m_loadFailed = false;
        setError({});
        m_submit->setToolTip({});
        updateButtons();
        break;
    }
}

void FormDialog::addSection(const QString &heading)
{
    auto *label = plainLabel(heading, this);
    label->setProperty("textSize", QStringLiteral("small"));
    label->setProperty("tone", QStringLiteral("muted"));
    m_body->addWidget(label);
}

void FormDialog::setError(const QString &text)
{
    m_errorLabel->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
    // Hiding the box also drops its action, so an old retry button does not come back with a later
    // error.
    if (text.isEmpty())
        setErrorAction({}, {});
}

QString FormDialog::errorText() const
{
    return m_errorLabel->text();
}

void FormDialog::setErrorAction(const QString &text, std::function<void()> action)
{
    m_errorActionFn = std::move(action);
    m_errorAction->setText(text);
    m_errorAction->setVisible(!text.isEmpty());
}

void FormDialog::setLoadFailed(const QString &error)
{
    m_loadFailed = true;
    setError(error);
    updateButtons();
}

void FormDialog::setBusy(bool busy, const QString &busyText, QPushButton *button)
{
    if (busy) {
        m_busyButton = button ? button : m_submit;
        if (m_busyButton == m_submit)
            m_idleText = m_submit->text();
        // The button's own text is stored on it, so setBusy(false) restores whatever it showed:
        // "Salvar" reads the busy text, then "Salvar" again.
        m_busyButton->setProperty("idleText", m_busyButton->text());
        if (!busyText.isEmpty())
            m_busyButton->setText(busyText);
    } else if (m_busyButton) {
        m_busyButton->setText(m_busyButton->property("idleText").toString());
        m_busyButton = nullptr;
    }
    m_busy = busy;
    updateButtons();
}

void FormDialog::setSubmitAllowed(bool allowed)
{
    m_submitAllowed = allowed;
    updateButtons();
}

void FormDialog::updateButtons()
{
    // Submit needs all three conditions; Cancel and the error action depend only on busy.
    m_submit->setEnabled(!m_busy && !m_loadFailed && m_submitAllowed);
    m_cancel->setEnabled(!m_busy);
    m_errorAction->setEnabled(!m_busy);
}

void FormDialog::save(CommandCatalogue::Reply reply, const QString &busyText, const QString &fallback,
                      AnswerHandler saved, AnswerHandler refused, QPushButton *button)
{
    // Clears any earlier error before the new request is sent.
    setError({});
    submit(
        std::move(reply), busyText,
        [this, fallback, saved = std::move(saved), refused = std::move(refused)](const Result<QJsonValue> &r) {
            const ServerAnswer answer = ServerAnswer::from(r, fallback);
            if (!answer.ok()) {
                const QString text = answer.errorText().isEmpty() ? fallback : answer.errorText();
                setError(text);
                if (answer.refused()) {
                    // `campo` names a record key that fieldFor maps to a widget. The base version
                    // returns null, so only a form that overrides it gets an error under a field.
                    if (QWidget *field = fieldFor(answer.data().value(u"campo").toString()))
                        setFieldError(field, text);
                }
                if (refused)
                    refused(answer);
                return;
            }
            // accept() ends in done(Accepted), which drops the draft. `saved` runs after the
            // dialog has closed.
            markClean();
            accept();
            if (saved)
                saved(answer);
        },
        button);
}

QWidget *FormDialog::fieldFor(const QString &) const
{
    return nullptr;
}

void FormDialog::done(int result)
{
    // Only an accepted result drops the draft; a plain rejection keeps it on disk.
    if (result == QDialog::Accepted && m_draft)
        m_draft->drop();
    QDialog::done(result);
}

void FormDialog::reject()
{
    // m_asking stops a second Esc or Cancel from opening a second question while the first is
    // open.
    if (m_busy || m_asking)
        return; // the answer decides what happens next
    if (m_dirty && m_askBeforeDiscarding) {
        m_asking = true;
        // On "yes", the flag is cleared and the draft dropped, then QDialog::reject is called
        // directly so this override does not ask again.
        Confirmation::ask(this, QStringLiteral("Descartar as alterações não salvas?"), [this] {
            m_dirty = false;
            if (m_draft)
                m_draft->drop();
            QDialog::reject();
        });
        // The question closes whatever the answer; "Não" keeps the dialog.
        // (Its end, not its destruction: a question still open when the form
        // goes is destroyed with it, after the form's own parts.)
        if (auto *box = findChild<QDialog *>(QStringLiteral("confirmDialog")))
            connect(box, &QDialog::finished, this, [this] { m_asking = false; });
        return;
    }
    QDialog::reject();
}

} // namespace orvala
