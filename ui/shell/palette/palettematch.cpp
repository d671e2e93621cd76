/*
 * Scores palette entries against a query, word by word, on folded text. fold strips accents, case
 * and punctuation, and Folded splits a text into words plus a joined form. wordScore rates one
 * query word against one text. score sums the words and rejects the entry when any word misses,
 * and rank keeps the matching entries sorted best first.
 */
#include "ui/shell/palette/palettematch.h"

#include <algorithm>

namespace orvala::palette {

namespace {

// Weights of one query word's best match.
constexpr int kWholeWord = 6;
// Each query word counts only its best kind of match; a match on the title's first word earns
// kFirstWordBonus more.
constexpr int kWordStart = 4;
constexpr int kFirstWordBonus = 1;
constexpr int kJoinedWords = 3;
constexpr int kInside = 2;
constexpr int kContext = 1;
// The whole title typed, or its start.
constexpr int kWholeTitle = 20;
constexpr int kTitleStart = 3;

// Both forms are kept because a query word can span word boundaries: "nfe" is found only in the
// joined "nfedeentrada".
struct Folded
{
    explicit Folded(const QString &text) : text(fold(text))
    {
        words = this->text.split(u' ', Qt::SkipEmptyParts);
        for (const QString &w : std::as_const(words)) {
            // These are offsets into joined: for "nf e de entrada" the words nf, e, de and entrada
            // start at 0, 2, 3 and 5.
            starts.append(static_cast<int>(joined.size()));
            joined += w;
        }
    }

    QString text;
    QStringList words;
    QString joined;    // the words written together
    QList<int> starts; // where each word starts in `joined`
};

int wordScore(const QString &word, const Folded &title)
{
    int best = 0;
    for (int i = 0; i < title.words.size(); ++i) {
        const QString &w = title.words.at(i);
        const int bonus = i == 0 ? kFirstWordBonus : 0;
        if (w == word)
            best = std::max(best, kWholeWord + bonus);
        else if (w.startsWith(word))
            best = std::max(best, kWordStart + bonus);
        else if (QStringView(title.joined).mid(title.starts.at(i)).startsWith(word))
            best = std::max(best, kJoinedWords + bonus);
    }
    // A match inside a word counts only when no word start matched at all.
    if (best == 0 && title.joined.contains(word))
        best = kInside;
    return best;
}

} // namespace

QString fold(const QString &text)
{
    // NFKD splits accented letters into a base letter and non-spacing marks, which the loop drops,
    // so "Ação" becomes "acao".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c.isLetterOrNumber() ? c.toCaseFolded() : QChar(u' ');
    }
    // simplified() trims the text and collapses the blanks left by punctuation into single spaces.
    return out.simplified();
}

int score(const QString &query, const QString &title, const QString &context)
{
    const Folded q(query);
    if (q.words.isEmpty())
        return 1;
    const Folded t(title);
    const Folded c(context);
    int total = 0;
    for (const QString &word : std::as_const(q.words)) {
        int s = wordScore(word, t);
        // The context is tried only when the title misses, and it then counts kContext, whatever
        // kind of match it was.
        if (s == 0 && wordScore(word, c) > 0)
            s = kContext;
        // Every query word must match somewhere, so one missing word rejects the entry.
        if (s == 0)
            return 0;
        total += s;
    }
    // Example: "nfe entrada" against "NF-e de Entrada": nfe is a joined match on the first word (3
    // + 1) and entrada a whole word (6), totalling 10. The folded texts differ, so there is no
    // title bonus.
    if (t.text == q.text)
        total += kWholeTitle;
    else if (t.text.startsWith(q.text))
        total += kTitleStart;
    return total;
}

QList<int> rank(const QString &query, const QList<PaletteItem> &items)
{
    QList<std::pair<int, int>> scored; // score, position
    for (int i = 0; i < items.size(); ++i) {
        const int s = score(query, items.at(i).title, items.at(i).context);
        if (s > 0)
            scored.append({s, i});
    }
    // stable_sort keeps entries of equal score in the order of `items`.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> order;
    order.reserve(scored.size());
    for (const auto &[s, i] : std::as_const(scored))
        order.append(i);
    return order;
}

} // namespace orvala::palette
