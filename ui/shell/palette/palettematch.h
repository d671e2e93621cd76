#pragma once

// How the command palette filters and orders its entries. Text is compared
// folded: case and accents ignored, hyphens and other punctuation taken as
// blanks ("NF-e de Entrada" → "nf e de entrada"). Every word of the query
// must be found in the entry's title or its context, as the start of a word
// (best), as the start of a run of words written together ("nfe" in
// "NF-e de Entrada"), or anywhere in the title.

#include "ui/shell/palette/paletteitem.h"

#include <QList>
#include <QString>

namespace orvala::palette {

QString fold(const QString &text);

// How well `query` matches an entry; 0: it does not. An empty query matches
// everything with score 1.
int score(const QString &query, const QString &title, const QString &context = {});

// The positions in `items` of the entries `query` matches, best first;
// entries of the same score keep their order.
QList<int> rank(const QString &query, const QList<PaletteItem> &items);

} // namespace orvala::palette
