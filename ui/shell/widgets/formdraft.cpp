/*
 * Keeps what the operator typed into a form dialog as a draft in a DraftStore, and offers it back
 * when the form opens again. start() finds the store among the form's ancestors, builds the key
 * from the form name and record, and asks the store to read; found() then shows the offer with
 * Restaurar and Descartar. changed() restarts a single-shot timer whose timeout writes capture()
 * of the form, unless an offer is pending, the form is clean or no store was found. capture() and
 * apply() both go through walk(), which visits the watched fields in the same order, so position
 * keys written on capture match on restore.
 */
#include "ui/shell/widgets/formdraft.h"

#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/passwordfield.h"
#include "ui/shell/widgets/searchpicker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace orvala {

namespace {

// Delay in milliseconds given to the timer of each draft built afterwards; any negative value
// means kDelayMs. It is read only in the constructor, so changing it leaves existing drafts as
// they are.
int s_delayMs = -1;

// Top-level keys of a captured draft: fields holds one entry per widget key, and state holds the
// form's own draftState(), left out when that is empty.
const QString kFieldsKey = QStringLiteral("fields");
const QString kStateKey = QStringLiteral("state");

// How a widget takes part in a draft: Skip leaves it and its whole subtree out, Descend visits its
// direct children, and each other kind names the accessor that valueOf and applyValue use.
enum class Kind { Skip, Descend, Line, Date, Lookup, Combo, Spin, DoubleSpin, Plain, Rich, Check };

// Tests the widget and each ancestor up to, but not including, the form. The form's own property
// is never consulted, because the loop stops on reaching it.
bool isSecret(const QWidget *widget, const QWidget *form)
{
    for (const QWidget *w = widget; w && w != form; w = w->parentWidget()) {
        if (w->property(FormDraft::kSecretProperty).toBool() || qobject_cast<const PasswordField *>(w))
            return true;
    }
    return false;
}

// Order matters. Pickers and item views are tested first. Date edits come before the other spin
// boxes, since a QDateTimeEdit is also a QAbstractSpinBox, and any remaining spin box is skipped.
// Line edits that are read-only or not in Normal echo mode are skipped, so masked input never
// reaches a draft. Anything unmatched, such as a container, is descended into.
Kind kindOf(QWidget *w)
{
    if (qobject_cast<SearchPicker *>(w) || qobject_cast<QAbstractItemView *>(w))
        return Kind::Skip; // a search text is no value; rows come from the form's own state
    if (qobject_cast<LookupSelect *>(w))
        return Kind::Lookup;
    if (qobject_cast<QDateTimeEdit *>(w))
        return Kind::Date;
    if (qobject_cast<QComboBox *>(w))
        return Kind::Combo;
    if (qobject_cast<QSpinBox *>(w))
        return Kind::Spin;
    if (qobject_cast<QDoubleSpinBox *>(w))
        return Kind::DoubleSpin;
    if (qobject_cast<QAbstractSpinBox *>(w))
        return Kind::Skip;
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->isReadOnly() || line->echoMode() != QLineEdit::Normal ? Kind::Skip : Kind::Line;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->isReadOnly() ? Kind::Skip : Kind::Plain;
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return rich->isReadOnly() ? Kind::Skip : Kind::Rich;
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->isCheckable() ? Kind::Check : Kind::Skip;
    return Kind::Descend;
}

// Visits every value-holding widget of the form's watched fields, in order,
// with its key: its objectName, or its position when it has none (or shares
// it with an earlier one).
void walk(const FormDialog &form, const std::function<void(QWidget *, Kind, const QString &)> &visit)
{
    // seen holds the keys already handed out, so a repeated objectName falls back to a position
    // key. visited keeps a widget reached through two watched fields from being reported twice.
    QSet<QString> seen;
    QSet<const QWidget *> visited;
    // position counts only widgets that hold a value, so forms with the same structure produce the
    // same #n keys on capture and on apply.
    int position = 0;
    std::function<void(QWidget *)> step = [&](QWidget *w) {
        // A secret widget returns before being marked visited or counted, so its subtree is never
        // entered and it takes no position.
        if (visited.contains(w) || isSecret(w, &form))
            return;
        visited.insert(w);
        const Kind kind = kindOf(w);
        if (kind == Kind::Skip)
            return;
        if (kind == Kind::Descend) {
            for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                step(child);
            return;
        }
        // Example: three value widgets named "a", unnamed and "a" again get the keys "a", "#2" and
        // "#3".
        ++position;
        QString key = w->objectName();
        if (key.isEmpty() || seen.contains(key))
            key = QStringLiteral("#%1").arg(position);
        seen.insert(key);
        visit(w, kind, key);
    };
    // Watched fields are held as QPointer; a field destroyed since it was registered reads as null
    // and is passed over.
    for (const QPointer<QWidget> &field : form.draftFields()) {
        if (field)
            step(field);
    }
}

// Gives the JSON form of a widget's value by kind. A combo stores both its index under i and its
// text under t, so that applyValue can match by text first and fall back to the index. Skip and
// Descend give an undefined value.
QJsonValue valueOf(QWidget *w, Kind kind)
{
    switch (kind) {
    case Kind::Line:
        return static_cast<QLineEdit *>(w)->text();
    case Kind::Date:
        // A DateField supplies its own ISO text; any other date edit gives its date-time in
        // Qt::ISODate.
        if (auto *date = qobject_cast<DateField *>(w))
            return date->iso();
        return static_cast<QDateTimeEdit *>(w)->dateTime().toString(Qt::ISODate);
    case Kind::Lookup:
        return static_cast<LookupSelect *>(w)->value();
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(w);
        return QJsonObject{{QStringLiteral("i"), combo->currentIndex()}, {QStringLiteral("t"), combo->currentText()}};
    }
    case Kind::Spin:
        return static_cast<QSpinBox *>(w)->value();
    case Kind::DoubleSpin:
        return static_cast<QDoubleSpinBox *>(w)->value();
    case Kind::Plain:
        return static_cast<QPlainTextEdit *>(w)->toPlainText();
    case Kind::Rich:
        // A rich editor is kept as plain text, so on restore it comes back without formatting.
        return static_cast<QTextEdit *>(w)->toPlainText();
    case Kind::Check:
        return static_cast<QAbstractButton *>(w)->isChecked();
    case Kind::Skip:
    case Kind::Descend:
        break;
    }
    return {};
}

// Sets a check as the operator would (so that what follows a click runs).
void setChecked(QAbstractButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    // Only an enabled button is clicked, so that its click handlers run just as they would for the
    // operator.
    if (button->isEnabled())
        button->click();
    // When the click did not reach the wanted state (the button is disabled, or an exclusive group
    // refused), the state is forced.
    if (button->isChecked() != checked)
        button->setChecked(checked);
}

// Writes one saved value back only when its JSON type fits the kind, so a mismatched entry leaves
// the widget as it is. unchecks collects buttons that are turned off only after every other value
// is set.
void applyValue(QWidget *w, Kind kind, const QJsonValue &v, QList<QAbstractButton *> &unchecks)
{
    switch (kind) {
    case Kind::Line: {
        auto *line = static_cast<QLineEdit *>(w);
        // The text is set only when it differs, so an unchanged field emits no change signals.
        if (v.isString() && line->text() != v.toString())
            line->setText(v.toString());
        break;
    }
    case Kind::Date:
        if (!v.isString())
            break;
        if (auto *date = qobject_cast<DateField *>(w))
            date->setIso(v.toString());
        else
            static_cast<QDateTimeEdit *>(w)->setDateTime(QDateTime::fromString(v.toString(), Qt::ISODate));
        break;
    case Kind::Lookup: {
        auto *select = static_cast<LookupSelect *>(w);
        // Values are compared through LookupSelect::key. edited is emitted after setValue, so that
        // whatever listens for operator edits also reacts to the restored value.
        if (LookupSelect::key(select->value()) != LookupSelect::key(v)) {
            select->setValue(v);
            Q_EMIT select->edited(v);
        }
        break;
    }
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(w);
        const QJsonObject choice = v.toObject();
        const QString text = choice.value(u"t").toString();
        // Non-editable combos match the saved text first and fall back to the saved index when the
        // text is no longer listed. Example: saved {i:2, t:"B"} with items A, B, C selects index
        // 1. Editable combos take the text as it was typed. activated is emitted so that handlers
        // bound to a choice run; nothing happens when the index is out of range or already
        // current.
        int index = combo->isEditable() ? -1 : combo->findText(text);
        if (index < 0 && !combo->isEditable())
            index = choice.value(u"i").toInt(-1);
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else if (index >= 0 && index < combo->count() && index != combo->currentIndex()) {
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
        }
        break;
    }
    case Kind::Spin:
        if (v.isDouble())
            static_cast<QSpinBox *>(w)->setValue(v.toInt());
        break;
    case Kind::DoubleSpin:
        if (v.isDouble())
            static_cast<QDoubleSpinBox *>(w)->setValue(v.toDouble());
        break;
    case Kind::Plain:
        if (v.isString())
            static_cast<QPlainTextEdit *>(w)->setPlainText(v.toString());
        break;
    case Kind::Rich:
        if (v.isString())
            static_cast<QTextEdit *>(w)->setPlainText(v.toString());
        break;
    case Kind::Check:
        if (!v.isBool())
            break;
        // Checks go on first and off afterwards: a button of an exclusive
        // group goes off only when another one goes on.
        if (v.toBool())
            setChecked(static_cast<QAbstractButton *>(w), true);
        else
            unchecks.append(static_cast<QAbstractButton *>(w));
        break;
    case Kind::Skip:
    case Kind::Descend:
        break;
    }
}

} // namespace

// Numbers are written with 17 significant digits so that a large id keeps its digits. Example: 42
// gives "42", while 0, "0", an empty string and null or absent values, whose toString is empty,
// all give kNewRecord.
QString FormDraft::recordOf(const QJsonValue &id)
{
    const QString text = id.isDouble() ? QString::number(id.toDouble(), 'g', 17) : id.toString();
    return text.isEmpty() || text == u"0" ? kNewRecord : text;
}

void FormDraft::setDelayForTesting(int ms)
{
    s_delayMs = ms;
}

// Builds the timer and the hidden offer and warning widgets, and puts both at the top of the
// form's body. Both are inserted at index 0 and the offer goes in last, so it ends up above the
// warning. The draft is parented to the form, and nothing is read or written until start().
FormDraft::FormDraft(FormDialog *form, QString record, QString name)
    : QObject(form), m_form(form), m_record(std::move(record)), m_name(std::move(name))
{
    setObjectName(QStringLiteral("formDraft"));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(s_delayMs >= 0 ? s_delayMs : kDelayMs);
    connect(m_timer, &QTimer::timeout, this, &FormDraft::writeNow);

    m_offer = new Callout(form);
    m_offer->setObjectName(QStringLiteral("draftOffer"));
    m_offer->setTone(Tone::Info);
    // The static_cast relies on the Callout's layout being a QVBoxLayout; the button row is added
    // beneath its contents.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_discard = new QPushButton(QStringLiteral("Descartar"), m_offer);
    m_discard->setObjectName(QStringLiteral("draftDiscard"));
    // With autoDefault off, neither button becomes the dialog's default, so Enter typed in a field
    // does not press it.
    m_discard->setAutoDefault(false);
    m_restore = new QPushButton(QStringLiteral("Restaurar"), m_offer);
    m_restore->setObjectName(QStringLiteral("draftRestore"));
    m_restore->setAutoDefault(false);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_restore);
    static_cast<QVBoxLayout *>(m_offer->layout())->addLayout(buttons);
    m_offer->hide();
    connect(m_restore, &QPushButton::clicked, this, &FormDraft::restoreDraft);
    connect(m_discard, &QPushButton::clicked, this, &FormDraft::discardDraft);

    m_warning = plainLabel({}, "draftWarning", form, "warning");
    m_warning->setWordWrap(true);
    m_warning->hide();

    form->body()->insertWidget(0, m_warning);
    form->body()->insertWidget(0, m_offer);
}

// Runs only once. With no DraftStore found, m_store stays null and changed(), flush() and
// writeNow() all do nothing, so the form works without drafts.
void FormDraft::start()
{
    if (m_started)
        return;
    m_started = true;
    // The store is owned by a widget the form sits under.
    for (QObject *o = m_form->parent(); o && !m_store; o = o->parent())
        m_store = o->findChild<DraftStore *>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_store)
        return;
    // The key combines the given name, or the form's objectName when none was given, with the
    // record. A new-record form and each existing record therefore keep separate drafts.
    m_key = m_store->keyFor(m_name.isEmpty() ? m_form->objectName() : m_name, m_record);
    // The warning reacts only to failures of this draft's own file and is not re-shown while
    // already visible; a later successful write of the same file hides it.
    connect(m_store, &DraftStore::writeFailed, this, [this](const QString &name, const QString &) {
        if (name != m_key.fileName() || m_warning->isVisible())
            return;
        m_warning->setText(QStringLiteral("Não foi possível guardar o rascunho deste formulário; o que for digitado "
                                          "só fica salvo ao salvar o formulário."));
        m_warning->show();
    });
    connect(m_store, &DraftStore::written, this, [this](const QString &name) {
        if (name == m_key.fileName())
            m_warning->hide();
    });
    // Restaurar is re-enabled or disabled each time the record slot starts or stops loading.
    if (LoadSlot *slot = m_form->recordSlot())
        connect(slot, &LoadSlot::stateChanged, this, &FormDraft::updateRestore);
    // found() receives the answer; an empty optional means no draft was stored.
    m_store->read(m_key, this, [this](const std::optional<Draft> &draft) { found(draft); });
    // Anything typed before the store was found is written as usual.
    if (m_form->isDirty())
        changed();
}

void FormDraft::found(const std::optional<Draft> &draft)
{
    if (!draft)
        return;
    // The values wait here until the operator answers; while m_offering is set, writeNow writes
    // nothing.
    m_saved = draft->values;
    m_offering = true;
    m_offer->setTitle(QStringLiteral("Rascunho de %1 encontrado")
                          .arg(draft->savedAt.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"))));
    m_offer->show();
    updateRestore();
    Q_EMIT offerChanged();
}

void FormDraft::updateRestore()
{
    // A record still loading would overwrite the restored values.
    LoadSlot *slot = m_form->recordSlot();
    // With no record slot, the button is always enabled.
    m_restore->setEnabled(!slot || !slot->isLoading());
}

void FormDraft::restoreDraft()
{
    if (!m_offering)
        return;
    // m_saved is taken out first, because closeOffer clears it. The form is then marked dirty,
    // since writeNow skips a clean form.
    const QJsonObject saved = std::exchange(m_saved, {});
    closeOffer();
    apply(*m_form, saved);
    m_form->markDirty();
}

void FormDraft::discardDraft()
{
    if (!m_offering)
        return;
    closeOffer();
    // The stored file is removed before any new typing is queued, so the old draft cannot come
    // back.
    if (m_store)
        m_store->remove(m_key);
    // What the operator typed meanwhile is the draft from now on.
    if (m_form->isDirty())
        changed();
}

void FormDraft::closeOffer()
{
    m_offering = false;
    m_saved = {};
    m_offer->hide();
    Q_EMIT offerChanged();
}

// Restarting the single-shot timer means that only the last of rapid changes is written, kDelayMs
// after it. After drop(), this does nothing for good.
void FormDraft::changed()
{
    if (m_store && !m_dropped)
        m_timer->start();
}

void FormDraft::flush()
{
    // Writes only when a write is pending; an idle timer means there is nothing new to keep.
    if (m_timer->isActive()) {
        m_timer->stop();
        writeNow();
    }
}

void FormDraft::drop()
{
    // m_dropped is set first so that no later changed() restarts the timer; any pending write is
    // stopped and the stored file is removed.
    m_dropped = true;
    m_timer->stop();
    if (m_offering)
        closeOffer();
    if (m_store)
        m_store->remove(m_key);
}

void FormDraft::writeNow()
{
    // A saved draft the operator has not answered yet is not overwritten;
    // the answer writes what was typed meanwhile.
    if (!m_store || m_offering || !m_form->isDirty())
        return;
    m_store->write(m_key, capture(*m_form));
}

// Each entry stores the widget's class name under t and its value under v. apply skips an entry
// whose class differs; for example, a #3 saved from a QLineEdit is ignored if #3 is now a
// QComboBox.
QJsonObject FormDraft::capture(const FormDialog &form)
{
    QJsonObject fields;
    walk(form, [&](QWidget *w, Kind kind, const QString &key) {
        fields.insert(key, QJsonObject{{QStringLiteral("t"), QString::fromLatin1(w->metaObject()->className())},
                                       {QStringLiteral("v"), valueOf(w, kind)}});
    });
    QJsonObject values{{kFieldsKey, fields}};
    const QJsonObject state = form.draftState();
    if (!state.isEmpty())
        values.insert(kStateKey, state);
    return values;
}

// Values are applied in walk order, then the queued unchecks, then the form's own state; field
// errors are cleared last, after every value is in place.
void FormDraft::apply(FormDialog &form, const QJsonObject &values)
{
    const QJsonObject fields = values.value(kFieldsKey).toObject();
    QList<QAbstractButton *> unchecks;
    walk(form, [&](QWidget *w, Kind kind, const QString &key) {
        const QJsonObject entry = fields.value(key).toObject();
        if (entry.value(u"t").toString() != QLatin1StringView(w->metaObject()->className()))
            return; // another form's layout: left as it is
        applyValue(w, kind, entry.value(u"v"), unchecks);
    });
    // Unchecks run after every check, so that within an exclusive group the button meant to be on
    // is already on.
    for (QAbstractButton *button : unchecks)
        setChecked(button, false);
    if (values.contains(kStateKey))
        form.restoreDraft(values.value(kStateKey).toObject());
    form.clearFieldErrors();
}

} // namespace orvala
