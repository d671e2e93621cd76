#pragma once

// What the Finance lists and forms share: the status codes of titles and
// postings, the party kinds, the side texts and the overdue rule.

#include "ui/shell/widgets/codetable.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace orvala::finance {

// Title statuses: A "Pendente", F "Baixado", P "Parcial", R "Renegoc.",
// I "Cobrança", L "Lixeira".
const CodeTable &titleStatuses();
// Posting statuses: A "Pendente", F "Conciliado", C "Cancelado", L "Lixeira".
const CodeTable &postingStatuses();

// The party kinds of a title or posting (value, label).
QList<std::pair<QString, QString>> partyKinds();

// "Receber" for "C", "Pagar" otherwise.
QString sideVerb(const QString &side);
// "Contas a Receber" / "Contas a Pagar".
QString sideTitle(const QString &side);

// Whether the title is overdue against `todayIso`: status A or P with a due
// date (the part before any "T") earlier than today. Only an overdue "A" is
// marked in the list.
bool isOverdue(const QJsonObject &title, const QString &todayIso);
bool isMarkedOverdue(const QJsonObject &title, const QString &todayIso);

// A typed amount read the pt-BR way; unreadable or blank text counts as 0.
double typedAmount(const QString &text);
// A typed whole number; anything else gives `fallback`.
qint64 typedInteger(const QString &text, qint64 fallback);

} // namespace orvala::finance
