// estoque.saldolista: the balances of many products at once, for the
// session's company only, and its refusals of a list that is not one.

#include "tests/server/moduletestbase.h"

using namespace orvala;
using namespace orvala::test;

namespace {

using StockBalances = ModuleTest;

// Walks data, then saldos, down the answer; any missing or non-object level turns into an empty
// array, so a refused answer yields no rows here instead of failing.
QJsonArray balancesOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("saldos")).toArray();
}

TEST_F(StockBalances, BalancesOfTheListedProductsOfTheCompany)
{
    // `first` and `negative` come from company 1; `foreign` comes from any other company and is -1
    // when no other company has a product, since COALESCE then fills the empty MIN.
    const qint64 first =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM produto WHERE empresa_cod = 1")));
    const qint64 negative = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM produto WHERE empresa_cod = 1 AND estoque < 0")));
    const qint64 foreign = static_cast<qint64>(scalar(QStringLiteral("SELECT COALESCE(MIN(cod), -1) FROM produto "
                                                                     "WHERE empresa_cod <> 1")));
    ASSERT_GT(first, 0);
    ASSERT_GT(negative, 0);
    // The request lists `negative` before `first`, repeats `first`, and adds a key no seeded
    // product is expected to have. A reply in ascending key order without the duplicate therefore
    // shows the server sorts and collapses the list itself.
    QJsonArray asked{negative, first, 99999999, first};
    // Only a real foreign key is sent, because -1 would just be a second unknown key.
    if (foreign > 0)
        asked.append(foreign);
    const QJsonObject answer = run(QStringLiteral("estoque.saldolista"), {{QStringLiteral("produtos"), asked}});
    ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
    const QJsonArray saldos = balancesOf(answer);
    // Each product of the company once, in key order; unknown and foreign
    // keys are left out.
    ASSERT_EQ(saldos.size(), first == negative ? 1 : 2);
    for (const QJsonValue &v : saldos) {
        const QJsonObject row = v.toObject();
        const qint64 cod = row.value(QStringLiteral("codprd")).toInteger();
        EXPECT_TRUE(cod == first || cod == negative) << cod;
        // The expected balance is the product's stock column rounded to four decimals, so the
        // server must round the same way for the exact comparison to hold.
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("saldo_total")).toDouble(),
                         scalar(QStringLiteral("SELECT ROUND(estoque, 4) FROM produto WHERE cod = ?"), {cod}));
    }
    // The order can only be checked when `first` and `negative` are two different products, which
    // gives two rows.
    if (saldos.size() == 2) {
        EXPECT_LT(saldos.at(0).toObject().value(QStringLiteral("codprd")).toInteger(),
                  saldos.at(1).toObject().value(QStringLiteral("codprd")).toInteger());
    }

    // A thousand keys in one call.
    QJsonArray many;
    // Sends the 1000 consecutive keys from `first` to `first + 999`, the largest list accepted.
    // Gaps and other companies' keys fall in that range, so the expected row count comes from the
    // table.
    for (int i = 0; i < 1000; ++i)
        many.append(first + i);
    const QJsonObject full = run(QStringLiteral("estoque.saldolista"), {{QStringLiteral("produtos"), many}});
    ASSERT_TRUE(isOk(full)) << qPrintable(messageOf(full));
    EXPECT_EQ(balancesOf(full).size(),
              static_cast<int>(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1 AND cod "
                                                     "BETWEEN ? AND ?"),
                                      {first, first + 999})));
    // An empty array is a valid list and answers with an empty saldos array.
    EXPECT_TRUE(
        balancesOf(run(QStringLiteral("estoque.saldolista"), {{QStringLiteral("produtos"), QJsonArray()}})).isEmpty());
}

TEST_F(StockBalances, AListThatIsNotOneIsRefusedInPortuguese)
{
    QJsonArray tooMany;
    // Builds 1001 keys, one past the 1000 that the first test sends successfully.
    for (int i = 0; i < 1001; ++i)
        tooMany.append(i + 1);
    const QString notList = QStringLiteral("Parâmetro produtos deve ser uma lista de códigos de produto");
    const QString notKeys = QStringLiteral("Parâmetro produtos deve conter apenas códigos inteiros");
    // Each case pairs a request with its exact refusal. A missing key, a comma-separated text and
    // a bare number are not arrays. Arrays holding a numeric text, a fraction, SQL-shaped text or
    // null hold something other than whole numbers, so keys are never coerced from text.
    const std::pair<QJsonObject, QString> cases[] = {
        {{}, notList},
        {{{QStringLiteral("produtos"), QStringLiteral("1,2,3")}}, notList},
        {{{QStringLiteral("produtos"), 5}}, notList},
        {{{QStringLiteral("produtos"), QJsonArray{1, QStringLiteral("2")}}}, notKeys},
        {{{QStringLiteral("produtos"), QJsonArray{1, 2.5}}}, notKeys},
        {{{QStringLiteral("produtos"), QJsonArray{QStringLiteral("1) OR 1=1 --")}}}, notKeys},
        {{{QStringLiteral("produtos"), QJsonArray{QJsonValue::Null}}}, notKeys},
        {{{QStringLiteral("produtos"), tooMany}}, QStringLiteral("Informe no máximo 1000 produtos por consulta")},
    };
    // EXPECT rather than ASSERT lets every case run and report even after one of them fails.
    for (const auto &[data, message] : cases) {
        const QJsonObject answer = run(QStringLiteral("estoque.saldolista"), data);
        EXPECT_FALSE(isOk(answer));
        EXPECT_EQ(messageOf(answer), message);
    }
}

} // namespace
