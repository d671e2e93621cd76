/*
 * Implements the helpers the Finance commands share. They parse id lists and money from JSON,
 * format cents, check that a referenced record belongs to the session's company, check the user's
 * function permission, and guard a database transaction. Amounts are handled as integer cents and
 * become doubles only through toMoney. checkPartyAndAccounts chains partyName and owned in a fixed
 * order and returns the first refusal. A Transaction begins in its constructor, and its destructor
 * rolls back unless commit was called.
 */
#include "server/commands/ledger.h"

#include "server/database.h"
#include "server/period.h"
#include "server/serversettings.h"
#include "server/sessionstore.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server::ledger {

QString badIdsText()
{
    return QStringLiteral("Lista de ids inválida");
}

// A JSON number is accepted only if whole and between 1 and 9e15; it is turned into text so both
// forms share one parser. "3,1,2" gives [3,1,2], while "1,,2", "1,1", " 1" and "-4" each give
// nothing.
std::optional<QList<qint64>> parseIds(const QJsonValue &value)
{
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        if (d != std::floor(d) || d < 1 || d > 9e15)
            return std::nullopt;
        text = QString::number(static_cast<qint64>(d));
    } else {
        return std::nullopt;
    }
    // The length cap bounds the work done on a single request.
    if (text.isEmpty() || text.size() > 200000)
        return std::nullopt;
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QStringView part : QStringView(text).split(u',')) {
        // Limiting each part to 15 digits keeps every value below 10^15, so toLongLong cannot
        // overflow.
        if (part.isEmpty() || part.size() > 15)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const qint64 id = part.toLongLong();
        // id <= 0 rejects parts such as "0" or "000". The set rejects a repeated id, so the list
        // never holds duplicates.
        if (id <= 0 || seen.contains(id))
            return std::nullopt;
        seen.insert(id);
        ids.append(id);
    }
    return ids;
}

std::optional<qint64> positiveCents(const QJsonValue &value)
{
    double amount = 0;
    if (value.isDouble()) {
        amount = value.toDouble();
    } else if (value.isString()) {
        // Text allows up to 13 integer digits and at most two decimals after a point; no sign,
        // comma or exponent is accepted.
        static const QRegularExpression plain(QStringLiteral("^\\d{1,13}(\\.\\d{1,2})?$"));
        const QString text = value.toString().trimmed();
        if (!plain.match(text).hasMatch())
            return std::nullopt;
        amount = text.toDouble();
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(amount) || amount <= 0 || amount > 1e13)
        return std::nullopt;
    // Scales to cents and rounds, tolerating binary error. 12.34 * 100 is about
    // 1233.9999999999998, which rounds to 1234 within the tolerance. 0.005 gives 0.5 cents, which
    // is too far from any integer and is refused.
    const double cents = amount * 100;
    const qint64 rounded = std::llround(cents);
    if (std::fabs(cents - static_cast<double>(rounded)) > 1e-6 * std::max(1.0, std::fabs(cents)))
        return std::nullopt;
    // A value tiny enough to pass the tolerance still rounds to 0 cents, as 0.000000001 does, and
    // is refused here.
    if (rounded <= 0)
        return std::nullopt;
    return rounded;
}

double toMoney(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

// Formats -123456 as "-R$ 1.234,56". Thousands points are inserted from the right, so earlier
// insert positions stay valid: "1234567" becomes "1234.567" and then "1.234.567".
QString brl(qint64 cents)
{
    const bool negative = cents < 0;
    const qint64 abs = negative ? -cents : cents;
    QString units = QString::number(abs / 100);
    for (int i = static_cast<int>(units.size()) - 3; i > 0; i -= 3)
        units.insert(i, u'.');
    return QStringLiteral("%1R$ %2,%3")
        .arg(negative ? QStringLiteral("-") : QString(), units)
        .arg(abs % 100, 2, 10, QLatin1Char('0'));
}

// Any non-string value gives an invalid QDate; the check of the text itself is left to isoDate.
QDate realDate(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    return isoDate(value.toString());
}

bool owned(CommandContext &ctx, const QString &table, const QString &key, qint64 id)
{
    // A non-positive id is rejected without a query, so an unset reference of 0 reads as not owned
    // and the callers refuse it.
    if (id <= 0)
        return false;
    // Table and key names are fixed by the callers, never taken from a request.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND empresa_cod = ?").arg(table, key), {id, ctx.empresaCod()});
    return q && q->next();
}

// The kind selects the table. Employees are keyed by id, customers and suppliers by cod. An
// unknown kind, a non-positive id or a missing row gives nothing.
std::optional<QString> partyName(CommandContext &ctx, const QString &kind, qint64 id)
{
    QString table;
    QString key = QStringLiteral("cod");
    if (kind == u"C") {
        table = QStringLiteral("cliente");
    } else if (kind == u"F") {
        table = QStringLiteral("fornecedor");
    } else if (kind == u"L") {
        table = QStringLiteral("funcionario");
        key = QStringLiteral("id");
    } else {
        return std::nullopt;
    }
    if (id <= 0)
        return std::nullopt;
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT nome FROM %1 WHERE %2 = ? AND empresa_cod = ?").arg(table, key), {id, ctx.empresaCod()});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toString();
}

// Checks run in order: kind, id, the party's existence, history, payment form, account. The first
// failure is returned. `nomefav` is filled once the party is found and keeps that value even if a
// later check fails.
std::optional<QString> checkPartyAndAccounts(CommandContext &ctx, const QString &tipfav, qint64 idfav, QString &nomefav,
                                             qint64 idhistp, qint64 idfrmpgto, qint64 idcnt)
{
    if (tipfav != u"C" && tipfav != u"F" && tipfav != u"L")
        return QStringLiteral("Tipo de favorecido inválido (use C, F ou L)");
    if (idfav <= 0)
        return QStringLiteral("Informe o favorecido");
    const std::optional<QString> party = partyName(ctx, tipfav, idfav);
    if (!party)
        return QStringLiteral("Favorecido %1 não encontrado").arg(idfav);
    if (nomefav.isEmpty())
        nomefav = *party;
    if (!owned(ctx, QStringLiteral("histpad"), QStringLiteral("cod"), idhistp))
        return QStringLiteral("Informe o histórico padrão");
    if (!owned(ctx, QStringLiteral("forma_pagamento"), QStringLiteral("id"), idfrmpgto))
        return QStringLiteral("Informe a forma de pagamento");
    if (!owned(ctx, QStringLiteral("cntfin"), QStringLiteral("id"), idcnt))
        return QStringLiteral("Informe a conta caixa/banco");
    return std::nullopt;
}

// The user's profile must be linked to `function` in perfil_funcao. A failed query returns the
// internal-error text, so it too acts as a refusal.
std::optional<QString> requireFunction(CommandContext &ctx, const QString &function)
{
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT 1 FROM usuario u JOIN perfil_funcao pf ON "
                                                         "pf.perfil_cod = u.perfil_cod WHERE u.cod = ? AND "
                                                         "pf.funcao_cod = ?"),
                                          {ctx.usuarioCod(), function});
    if (!q)
        return Database::internalError();
    if (!q->next())
        return QStringLiteral("Usuário sem permissão para esta função (%1)").arg(function);
    return std::nullopt;
}

QDate today(CommandContext &ctx)
{
    return ctx.services.settings.today();
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    // Begins the transaction at once; started() reports whether that succeeded.
    m_started = m_db.transaction();
}

Transaction::~Transaction()
{
    // Rolls back only a transaction that began and saw no commit attempt.
    if (m_started && !m_done)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_started || m_done)
        return false;
    // Marked done before committing, so a failed commit is rolled back here and not again by the
    // destructor. A second commit call returns false.
    m_done = true;
    if (m_db.commit())
        return true;
    m_db.rollback();
    return false;
}

} // namespace orvala::server::ledger
