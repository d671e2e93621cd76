#pragma once

// The draft of a form dialog: what the operator typed, kept on disk a moment
// after the last keystroke (kDelayMs) so that an expired session, a crash or
// a stray close never costs more than that moment of typing.
//
// Opening the form again offers the draft ("Rascunho de {dd/MM HH:mm}
// encontrado", "Restaurar", "Descartar"); a successful save or an explicit
// discard removes it. Values are read from the form's watched fields by
// their kind (texts, amounts, dates, choices, checks, numbers, notes), each
// under its objectName; password fields and fields marked secret never reach
// the draft. What a form keeps outside its fields (rows of a table) comes
// from its draftState()/restoreDraft().
//
// Drafts work where the dialog sits under a widget that owns a DraftStore
// (the root view); elsewhere the form works as before, without drafts.

#include "ui/services/draftstore.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

namespace orvala {

class Callout;
class FormDialog;

class FormDraft : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 1000;
    // Tests shorten the delay of every draft made afterwards (-1: kDelayMs).
    static void setDelayForTesting(int ms);
    // The dynamic property that keeps a widget (and what it holds) out of drafts.
    static constexpr const char *kSecretProperty = "draftSecret";
    // The record of a form that makes a new one.
    static inline const QString kNewRecord = QStringLiteral("novo");
    // A record id as the draft names it: kNewRecord for none (absent, null,
    // 0 or empty).
    static QString recordOf(const QJsonValue &id);

    // `name` names the form in the draft's key (empty: its objectName).
    FormDraft(FormDialog *form, QString record, QString name = {});

    QString record() const { return m_record; }
    // The store the form found above it (none: drafts are off).
    DraftStore *store() const { return m_store; }
    DraftKey key() const { return m_key; }

    // The form was shown: finds the store and offers a saved draft.
    void start();
    // The operator changed something: the draft is written kDelayMs later.
    void changed();
    // Writes a pending change now (the form is closing).
    void flush();
    // The draft is no longer wanted (saved, or discarded by the operator on
    // closing): removed, and later changes are not kept.
    void drop();

    // The offer of a saved draft (hidden when there is none).
    Callout *offer() const { return m_offer; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *discardButton() const { return m_discard; }
    // Shown once when the draft cannot be written.
    QLabel *warning() const { return m_warning; }

    // The form's values as a draft keeps them, and back.
    static QJsonObject capture(const FormDialog &form);
    static void apply(FormDialog &form, const QJsonObject &values);

Q_SIGNALS:
    // The offer's state changed (a draft was found, restored or discarded).
    void offerChanged();

private:
    void found(const std::optional<Draft> &draft);
    void restoreDraft();
    void discardDraft();
    void closeOffer();
    void writeNow();
    void updateRestore();

    FormDialog *m_form = nullptr;
    QString m_record;
    QString m_name;
    QPointer<DraftStore> m_store;
    DraftKey m_key;
    bool m_started = false;
    bool m_dropped = false;
    bool m_offering = false; // a saved draft waits for the operator's answer
    QJsonObject m_saved;
    QTimer *m_timer = nullptr;
    Callout *m_offer = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_discard = nullptr;
    QLabel *m_warning = nullptr;
};

} // namespace orvala
