#pragma once

// Text order for the demo server's listings: pt-BR collation, so that accents
// and case decide only between texts that are otherwise equal ("Açougue"
// before "Atacadão", "ana" beside "Ana"), where SQLite's own order compares
// bytes. Registered on the connection under kPtBrCollation and named in the
// ORDER BY of every listing of a text column: "ORDER BY c.nome COLLATE ptbr".

#include <QSqlDatabase>

namespace orvala::server {

inline constexpr char kPtBrCollation[] = "ptbr";

// Registers the collation on `db`'s SQLite connection; false when `db` is not
// an open SQLite connection or SQLite refuses.
bool registerPtBrCollation(const QSqlDatabase &db);

// A text without case and accents ("Açúcar" → "acucar"), for searches that
// ignore both.
QString foldText(const QString &text);

// Registers the SQL function fold(text) (foldText) on `db`'s SQLite
// connection; false as for the collation.
bool registerFoldFunction(const QSqlDatabase &db);

} // namespace orvala::server
