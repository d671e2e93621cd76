/*
 * Computes the stock position in memory. Balances are indexed by product code, and each product
 * with a nonzero balance is valued at its cost. The rows are then sorted by value, and a second
 * pass accumulates each row's share of the total to assign and count its ABC class.
 */
#include "ui/inventory/stockposition.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvala::inventory {

namespace {

qint64 keyOf(const QJsonValue &value)
{
    // Codes are rounded to the nearest integer, so 12 and 12.0 give the same key, and 11.6 also
    // gives 12.
    return static_cast<qint64>(std::llround(fmt::number(value)));
}

} // namespace

StockPosition stockPosition(const QJsonArray &products, const QJsonArray &balances)
{
    QHash<qint64, double> balanceOf;
    for (const QJsonValue &v : balances) {
        const QJsonObject b = v.toObject();
        // A repeated codprd overwrites the earlier entry, so the last balance row for a product
        // wins.
        balanceOf.insert(keyOf(b.value(u"codprd")), fmt::number(b.value(u"saldo_total")));
    }
    struct Row
    {
        QJsonObject product;
        double saldo = 0;
        double cost = 0;
        double value = 0;
    };
    std::vector<Row> rows;
    rows.reserve(products.size());
    for (const QJsonValue &v : products) {
        const QJsonObject p = v.toObject();
        const double saldo = balanceOf.value(keyOf(p.value(u"cod")), 0.0);
        if (saldo == 0)
            continue;
        // vlrcusto is used whenever the key is present, even when its value is null; only
        // otherwise is vlrcustounit read.
        const QJsonValue costValue = p.contains(u"vlrcusto") ? p.value(u"vlrcusto") : p.value(u"vlrcustounit");
        const double cost = fmt::number(costValue);
        rows.push_back({p, saldo, cost, saldo * cost});
    }
    // The stable sort puts the largest value first. Equal values keep the product order, and
    // negative values end up last.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.value > b.value; });

    StockPosition result;
    for (const Row &r : rows)
        result.total += std::abs(r.value);
    double running = 0;
    for (const Row &r : rows) {
        running += std::abs(r.value);
        // Example: values 800, 150 and 50 give a total of 1000 and shares of 80, 95 and 100. A
        // zero total gives every row a share of 0.
        const double share = result.total > 0 ? running * 100 / result.total : 0;
        const QString curve = format::abcClassOf(share);
        (curve == u"A" ? result.classA : curve == u"B" ? result.classB : result.classC) += 1;
        result.rows.append(QJsonObject{{QStringLiteral("codprd"), r.product.value(u"cod")},
                                       {QStringLiteral("nome"), json::text(r.product.value(u"nome"))},
                                       {QStringLiteral("codbrras"), json::text(r.product.value(u"codbrras"))},
                                       {QStringLiteral("saldo"), r.saldo},
                                       {QStringLiteral("vlrcusto"), r.cost},
                                       {QStringLiteral("vlrtotal"), r.value},
                                       {QStringLiteral("pctAcum"), share},
                                       {QStringLiteral("classe"), curve}});
    }
    return result;
}

} // namespace orvala::inventory
