#pragma once

// A stored status code and how it is shown: "F" → "Finalizado", success.
// Every status column, badge and filter of a view reads its codes through
// one of these, so a label or a colour is declared once.

#include "ui/shell/widgets/tone.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace orvala {

class CodeTable
{
public:
    struct Entry
    {
        QString code;
        QString label;
        Tone tone = Tone::Neutral;
    };
    // How a stored value is matched against the codes.
    enum class Match {
        Exact,       // the whole value
        FirstLetter, // its first letter, upper-cased ("finalizado" → "F")
    };

    CodeTable() = default;
    CodeTable(std::initializer_list<Entry> entries, Match match = Match::Exact);

    // The label of a stored value; an unknown code is shown as stored, an
    // empty one as "—".
    QString label(const QString &stored) const;
    Tone tone(const QString &stored) const;
    bool contains(const QString &stored) const { return find(stored) != nullptr; }
    const QList<Entry> &entries() const { return m_entries; }

private:
    const Entry *find(const QString &stored) const;

    QList<Entry> m_entries;
    Match m_match = Match::Exact;
};

} // namespace orvala
