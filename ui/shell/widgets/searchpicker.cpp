/*
 * Turns typing into debounced server searches. An edit of enough length restarts a single-shot
 * timer, and its timeout sends the search through a LoadSlot. The answer's rows fill a
 * JsonListModel that a QCompleter popup shows. Choosing a popup entry calls pick, which stores the
 * row, clears the field and the matches, then emits picked. The test pause is read only when a
 * picker is built, so it applies to pickers made after it is set.
 */
#include "ui/shell/widgets/searchpicker.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

namespace orvala {

namespace {
// Shared by every picker in the process.
int s_testDebounceMs = -1;
} // namespace

void SearchPicker::setDebounceForTesting(int ms)
{
    s_testDebounceMs = ms;
}

SearchPicker::SearchPicker(Spec spec, QWidget *parent) : QWidget(parent), m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("searchPicker"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("pickerSearch"));
    m_edit->setPlaceholderText(m_spec.placeholder);
    m_edit->setClearButtonEnabled(true);
    layout->addWidget(m_edit);

    m_matches = new JsonListModel(m_spec.label, this);
    m_slot = new LoadSlot(this);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    // For example, after setDebounceForTesting(0) a new picker searches on the next pass of the
    // event loop.
    m_debounce->setInterval(s_testDebounceMs >= 0 ? s_testDebounceMs : m_spec.debounceMs);
    connect(m_debounce, &QTimer::timeout, this, &SearchPicker::search);

    // The completer only shows the matches and reports the one chosen: the
    // text is not replaced by it (it is not installed on the field).
    m_completer = new QCompleter(m_matches, this);
    // Unfiltered, so the popup lists every row the server returned without matching them again
    // against the typed text.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWidget(m_edit);
    m_completer->popup()->setObjectName(QStringLiteral("pickerMatches"));
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { pick(index.row()); });
    connect(m_edit, &QLineEdit::textEdited, this, &SearchPicker::textEdited);
    // The clear button empties the text without an edit.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            textEdited(text);
    });
}

void SearchPicker::textEdited(const QString &text)
{
    // The length is counted after trimming. With minimumLength 2, typing "a " counts as one
    // character and clears instead of searching.
    if (text.trimmed().size() < m_spec.minimumLength) {
        m_debounce->stop();
        // Cancelling the slot drops an answer still on its way, so an old search cannot refill the
        // matches after the text became too short.
        m_slot->cancel();
        m_matches->clear();
        m_completer->popup()->hide();
        return;
    }
    m_debounce->start(); // restarts the wait on every keystroke
}

void SearchPicker::search()
{
    // The text is read when the timer fires, so only the last edit is searched, untrimmed.
    const QString text = m_edit->text();
    m_slot->load([this, text] { return m_spec.search(text); },
                 [this](const ServerAnswer &answer) {
                     m_matches->setRows(answer.list(m_spec.rowsField));
                     // The popup opens only when there are matches and the field is on screen.
                     // Otherwise a popup left open by an earlier search is closed.
                     if (m_matches->rowCount() > 0 && m_edit->isVisible())
                         m_completer->complete();
                     else
                         m_completer->popup()->hide();
                 });
}

void SearchPicker::pick(int row)
{
    if (row < 0 || row >= m_matches->rowCount())
        return;
    m_picked = m_matches->rowAt(row);
    const QJsonObject chosen = m_picked;
    // Clearing happens before the signal, so receivers see an empty field and no matches. m_picked
    // survives the clearing.
    clear();
    Q_EMIT picked(chosen);
}

void SearchPicker::clear()
{
    m_debounce->stop();
    m_slot->cancel();
    m_completer->popup()->hide();
    // Emptying the field emits textChanged with empty text, which runs textEdited's short-text
    // branch through the constructor's connection.
    m_edit->clear();
    m_matches->clear();
}

} // namespace orvala
