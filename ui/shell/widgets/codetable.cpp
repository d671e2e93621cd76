/*
 * Finds a stored value by a linear scan of the entries, matching either the whole value or its
 * trimmed, upper-cased first letter. It returns the entry's label and tone, with fallbacks for
 * unknown or empty codes.
 */
#include "ui/shell/widgets/codetable.h"

namespace orvala {

CodeTable::CodeTable(std::initializer_list<Entry> entries, Match match) : m_entries(entries), m_match(match) {}

const CodeTable::Entry *CodeTable::find(const QString &stored) const
{
    // In FirstLetter mode "  aberto" becomes "A". Exact mode compares the value untrimmed, so " F"
    // does not match "F".
    const QString key = m_match == Match::FirstLetter ? stored.trimmed().left(1).toUpper() : stored;
    // With duplicate codes the first entry wins.
    for (const Entry &e : m_entries) {
        if (e.code == key)
            return &e;
    }
    return nullptr;
}

QString CodeTable::label(const QString &stored) const
{
    if (const Entry *e = find(stored))
        return e->label;
    // An unknown code is returned untrimmed; a blank or whitespace-only one gives the dash.
    return stored.trimmed().isEmpty() ? QStringLiteral("—") : stored;
}

Tone CodeTable::tone(const QString &stored) const
{
    const Entry *e = find(stored);
    return e ? e->tone : Tone::Neutral;
}

} // namespace orvala
