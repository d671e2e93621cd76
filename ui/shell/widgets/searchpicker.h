#pragma once

// A search field that picks one record from a server search: from the
// minimum number of characters on, the search is asked a while after the
// last keystroke (300 ms; a keystroke within that time restarts the wait),
// the newest answer's matches drop down under the field, and the operator
// picks one with the keyboard (arrows, Enter) or the mouse. A shorter text
// empties the matches and drops the answers on their way. Picking empties
// the text and the matches.

#include "ui/shell/widgets/jsonlistmodel.h"
#include "ui/shell/widgets/loadslot.h"

#include <QWidget>

#include <functional>

class QCompleter;
class QLineEdit;
class QTimer;

namespace orvala {

class SearchPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;

    struct Spec
    {
        // The request for a search text (as typed).
        std::function<CommandCatalogue::Reply(const QString &text)> search;
        QString rowsField = QStringLiteral("items");
        JsonListModel::Text label;
        int minimumLength = 2;
        int debounceMs = kDebounceMs;
        QString placeholder;
    };

    explicit SearchPicker(Spec spec, QWidget *parent = nullptr);

    // Tests of the views that hold a picker shorten the pause of every
    // picker made afterwards (-1: each spec's own).
    static void setDebounceForTesting(int ms);

    QLineEdit *edit() const { return m_edit; }
    JsonListModel *matches() const { return m_matches; }
    QCompleter *completer() const { return m_completer; }
    LoadSlot *slot() const { return m_slot; }
    // The last record picked (empty until one is).
    QJsonObject pickedRow() const { return m_picked; }
    // Picks match `row` as if the operator had chosen it.
    void pick(int row);
    void clear();

Q_SIGNALS:
    void picked(const QJsonObject &row);

private:
    void textEdited(const QString &text);
    void search();

    Spec m_spec;
    QLineEdit *m_edit = nullptr;
    JsonListModel *m_matches = nullptr;
    QCompleter *m_completer = nullptr;
    QTimer *m_debounce = nullptr;
    LoadSlot *m_slot = nullptr;
    QJsonObject m_picked;
};

} // namespace orvala
