#pragma once

// Sample bank statements written from a demo database, for trying the
// reconciliation by hand and for the end-to-end tests: last month's OFX
// (SGML, Windows-1252) statement of the account "Sicoob — C/C 33.210-0" of
// company 1, and a semicolon CSV of its "Itaú — C/C 98.765-4".
//
// The OFX holds 45 of the account's 50 postings of that month (some one or
// two days off, as banks post them), 10 lines the books lack (fees,
// interest, an unknown deposit) and leaves 5 postings out.

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace orvala::server {

inline constexpr int kFixtureMatching = 45;
inline constexpr int kFixtureBankOnly = 10;
inline constexpr int kFixtureBookOnly = 5;

// Writes "extrato-sicoob.ofx" and "extrato-itau.csv" into `dir`; the
// Portuguese error on failure.
std::optional<QString> writeStatementFixtures(QSqlDatabase db, const QString &dir);

} // namespace orvala::server
