#pragma once

// The stock position report, computed here from the product list and their
// balances: a row per product with a balance other than 0, valued at its
// unit cost, largest value first, with the cumulative share of the total
// value and its ABC class (A up to 80 %, B up to 95 %, else C). Negative
// balances count by their absolute value in the shares and the total.

#include <QJsonArray>
#include <QJsonObject>

namespace orvala::inventory {

struct StockPosition
{
    // `codprd`, `nome`, `codbrras`, `saldo`, `vlrcusto`, `vlrtotal`,
    // `pctAcum` and `classe`.
    QJsonArray rows;
    double total = 0; // the sum of |vlrtotal|
    int classA = 0;
    int classB = 0;
    int classC = 0;
};

// `products`: rows of `produto.listar` (`cod`, `nome`, `codbrras`, the unit
// cost in `vlrcusto`, else `vlrcustounit`, else 0); `balances`: rows of
// `estoque.saldolista` (`codprd`, `saldo_total`); a product without one has
// balance 0.
StockPosition stockPosition(const QJsonArray &products, const QJsonArray &balances);

} // namespace orvala::inventory
