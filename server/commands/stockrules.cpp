/*
 * Checks stock changes against the balances they would leave, writes quantities in Brazilian style
 * and builds the stamp for a new movement. shortage nets the changes per product and location,
 * then, for each pair that goes down, reads the product's stqngtv flag. Only when that flag is 'N'
 * does it sum the location's balance from estoque_movimento. The refusal message shows the amount
 * still available, written through quantityText.
 */
#include "server/commands/stockrules.h"

#include "server/commands/ledger.h"
#include "server/database.h"

#include <QMap>
#include <QTime>

#include <cmath>

namespace orvala::server::stock {

std::optional<QString> shortage(CommandContext &ctx, const QList<BalanceChange> &changes)
{
    // Netting first means −5 and +3 on the same pair are checked once as −2. QMap keeps the pairs
    // ordered, so the first pair reported is the one with the lowest product, then the lowest
    // location.
    QMap<std::pair<qint64, qint64>, double> byPair;
    for (const BalanceChange &c : changes)
        byPair[{c.product, c.location}] += c.delta;
    Database &db = ctx.services.db;
    for (auto it = byPair.cbegin(); it != byPair.cend(); ++it) {
        if (it.value() > -1e-9)
            continue;
        const auto [product, location] = it.key();
        QSqlQuery *q = db.cached(QStringLiteral("SELECT stqngtv FROM produto WHERE cod = ?"), {product});
        if (!q)
            return Database::internalError();
        // Products that are not found, or whose stqngtv is anything other than "N", may go
        // negative and are skipped.
        if (!q->next() || q->value(0).toString() != u"N")
            continue;
        q = db.cached(QStringLiteral("SELECT COALESCE(SUM(qtdent - qtdesda), 0), "
                                     "(SELECT nome FROM local_estoque WHERE cod = ?) FROM estoque_movimento "
                                     "WHERE produto_cod = ? AND empresa_cod = ? AND codlcstq = ?"),
                      {location, product, ctx.empresaCod(), location});
        if (!q || !q->next())
            return Database::internalError();
        const double balance = q->value(0).toDouble();
        // E.g. balance 3 and net change −5 leave −2, so the change is refused with "disponível 3";
        // a negative balance is shown as 0.
        if (balance + it.value() < -1e-9)
            return QStringLiteral("Saldo insuficiente em %1: disponível %2")
                .arg(q->value(1).toString(), quantityText(std::max(0.0, balance)));
    }
    return std::nullopt;
}

QString quantityText(double value)
{
    const bool negative = value < 0;
    // E.g. 1234.5 → 1234500 thousandths → units "1.234", decimals "500" trimmed to "5" →
    // "1.234,5".
    const qint64 thousandths = std::llround(std::fabs(value) * 1000);
    QString units = QString::number(thousandths / 1000);
    for (int i = static_cast<int>(units.size()) - 3; i > 0; i -= 3)
        units.insert(i, u'.');
    QString decimals = QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    // The minus sign is dropped when the value rounds to zero thousandths, so −0.0004 prints "0".
    return (negative && thousandths ? QStringLiteral("-") : QString()) + units
           + (decimals.isEmpty() ? QString() : QStringLiteral(",") + decimals);
}

QString movementStamp(CommandContext &ctx)
{
    // The date comes from ledger::today; the time of day comes from the system clock.
    return ledger::today(ctx).toString(Qt::ISODate) + u'T' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace orvala::server::stock
