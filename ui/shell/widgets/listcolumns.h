#pragma once

// The columns a list screen is declared with. Each factory fixes how the
// value is shown (pt-BR money, dd/mm/yyyy, CPF/CNPJ…), sorted (numbers and
// numeric codes by value, text by pt-BR collation), aligned, sized (names
// stretch, everything else fits its content) and exported (numbers as
// numbers, dates as dates). Absent values show "—".

#include "ui/shell/widgets/codetable.h"
#include "ui/shell/widgets/jsontablemodel.h"

namespace orvala::col {

// Identifying text (a name, a description): takes the free width.
JsonColumn name(const QString &header, const QString &field);
// Other text; fits its content.
JsonColumn text(const QString &header, const QString &field);
// A code or number typed as text ("10" after "9"); fits its content.
JsonColumn code(const QString &header, const QString &field);
JsonColumn money(const QString &header, const QString &field);
JsonColumn count(const QString &header, const QString &field);
JsonColumn number(const QString &header, const QString &field, int decimals = 2);
JsonColumn percentage(const QString &header, const QString &field, int decimals = 1);
JsonColumn date(const QString &header, const QString &field);
JsonColumn dateTime(const QString &header, const QString &field);
// CPF or CNPJ, formatted from the stored digits; `value` picks the field of
// a row (e.g. cgc for companies, cpf for persons).
JsonColumn document(const QString &header, const QString &field);
JsonColumn document(const QString &header, const QString &sortField, JsonColumn::Text value);
// A stored code shown as its label in its tone, as a pill.
JsonColumn status(const QString &header, const QString &field, const CodeTable &codes);
// A stored code shown as its label in its tone, as coloured text.
JsonColumn coded(const QString &header, const QString &field, const CodeTable &codes);
// The multi-select tick box.
JsonColumn check();
// A header-less column whose chevron turns while the row's detail is open.
JsonColumn chevron();
// The row's action icons (drawn by the list from its row actions).
JsonColumn actions();

// Any column with its own text (and, optionally, its tone).
JsonColumn computed(const QString &header, const QString &field, JsonColumn::Text text,
                    ColumnKind kind = ColumnKind::Text);

} // namespace orvala::col
