// Stock movements and entry/exit documents on the server: the seeded
// history, the movement list's paging and dates, the rules of manual
// movements, the document statuses, posting once from two workstations,
// undoing, and products that may not go below zero.

#include "tests/server/moduletestbase.h"

using namespace orvala;
using namespace orvala::test;

namespace {

// A fixture whose helpers read the database directly, so each server answer can be checked against
// the tables it should have changed.
class StockMoves : public ModuleTest
{
protected:
    // Rows of list answers, found under data.items.
    static QJsonArray rowsOf(const QJsonObject &answer)
    {
        return dataOf(answer).value(QStringLiteral("items")).toArray();
    }
    // The lowest location key of company 1.
    static qint64 firstLocation()
    {
        return static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 1")));
    }
    // The next location key above the first. The tests that check exact balances post there, away
    // from the first location used by the others.
    static qint64 secondLocation()
    {
        return static_cast<qint64>(scalar(
            QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 1 AND cod > ?"), {firstLocation()}));
    }
    // An active product of company 1 with stock control and stqngtv `flag`.
    static qint64 product(const char *flag, int skip = 0)
    {
        // Picks an active stock-controlled product of company 1 by its `stqngtv` flag. `skip`
        // offsets into that ordered list, so product("N", 3), ("N", 4), ("N", 6) and ("N", 7) are
        // distinct products and different tests do not move one product's balance.
        return static_cast<qint64>(
            scalar(QStringLiteral("SELECT cod FROM produto WHERE empresa_cod = 1 AND ativo = 1 "
                                  "AND ctrlstq = 1 AND stqngtv = ? ORDER BY cod LIMIT 1 OFFSET ?"),
                   {QString::fromLatin1(flag), skip}));
    }
    static double balance(qint64 product, qint64 location)
    {
        // Entries minus exits of one product at one location, or 0 through COALESCE when it has no
        // movements there.
        return scalar(QStringLiteral("SELECT COALESCE(SUM(qtdent - qtdesda), 0) FROM estoque_movimento "
                                     "WHERE produto_cod = ? AND codlcstq = ? AND empresa_cod = 1"),
                      {product, location});
    }
    // The product's stored stock column, which the seed test requires to equal the sum of all its
    // movements.
    static double cache(qint64 product)
    {
        return scalar(QStringLiteral("SELECT estoque FROM produto WHERE cod = ?"), {product});
    }
    // Creates a document of `type` "E" or "S" at `location`. It returns its key, or 0 when
    // creation failed; that failure is already recorded by the EXPECT.
    static qint64 newDocument(const QString &type, qint64 location, const QString &number = {})
    {
        const QJsonObject a =
            run(QStringLiteral("estoque.doccriar"), {{QStringLiteral("staentsda"), type},
                                                     {QStringLiteral("codlcstq"), location},
                                                     {QStringLiteral("numdoc"), number},
                                                     {QStringLiteral("cmphist"), QStringLiteral("Teste")}});
        EXPECT_TRUE(isOk(a)) << qPrintable(messageOf(a));
        return dataOf(a).value(QStringLiteral("cod")).toInteger();
    }
    // Returns the raw answer so refusals can be checked. `quantity` is a QJsonValue so text, null
    // or negatives can be sent.
    static QJsonObject addItem(qint64 doc, qint64 product, const QJsonValue &quantity, const QString &lot = {})
    {
        return run(QStringLiteral("estoque.docitemadd"), {{QStringLiteral("codentsdaprd"), doc},
                                                          {QStringLiteral("codprd"), product},
                                                          {QStringLiteral("qtde"), quantity},
                                                          {QStringLiteral("lote"), lot}});
    }
    // Sends a command whose only parameter is `cod`.
    static QJsonObject byCod(const char *command, qint64 cod)
    {
        return run(QLatin1String(command), {{QStringLiteral("cod"), cod}});
    }
    static QString status(qint64 doc)
    {
        // Reads the status column straight from the table, bypassing the server; an empty string
        // means the document no longer exists.
        QSqlQuery q(s_db->handle());
        EXPECT_TRUE(s_db->run(q, QStringLiteral("SELECT staabrfch FROM estoque_documento WHERE cod = ?"), {doc}));
        return q.next() ? q.value(0).toString() : QString();
    }
    // Builds a manual movement at lot L1. Keys in `extra` add to or replace the defaults, e.g.
    // `cod` for a change, `idtpmv` for the type, or a text `qtdesda` in place of the number.
    static QJsonObject movement(qint64 product, qint64 location, double in, double out, const QJsonObject &extra = {})
    {
        QJsonObject m{{QStringLiteral("codprd"), product},
                      {QStringLiteral("codlcstq"), location},
                      {QStringLiteral("qtdent"), in},
                      {QStringLiteral("qtdesda"), out},
                      {QStringLiteral("histcmp"), QStringLiteral("teste")},
                      {QStringLiteral("lote"), QStringLiteral("L1")}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
};

TEST_F(StockMoves, SeedHasDocumentsInEveryStatusAndManualMovements)
{
    // Counts company 1 documents matching `where`. The alias d lets the conditions use correlated
    // subqueries, and "1" counts every document.
    const auto count = [](const char *where) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_documento d WHERE empresa_cod = 1 AND ")
                      + QLatin1String(where));
    };
    // The seed holds 60 documents. Counts of finalised and open ones vary within the tolerances,
    // while cancelled and the 'L' status are fixed.
    EXPECT_EQ(count("1"), 60);
    EXPECT_NEAR(count("staabrfch = 'F'"), 40, 4);
    EXPECT_NEAR(count("staabrfch = 'A'"), 12, 2);
    EXPECT_EQ(count("staabrfch = 'C'"), 3);
    EXPECT_EQ(count("staabrfch = 'L'"), 2);
    // Exactly two open documents have no items.
    EXPECT_EQ(count("staabrfch = 'A' AND NOT EXISTS (SELECT 1 FROM estoque_documento_item i "
                    "WHERE i.codentsdaprd = d.cod)"),
              2);
    // Most seeded document numbers follow the invoice-like NF-00 pattern.
    EXPECT_GT(count("numdoc LIKE 'NF-00%'"), 30);
    // Every finalised document posted one movement per item, and only those.
    EXPECT_EQ(count("staabrfch = 'F' AND (SELECT COUNT(*) FROM estoque_documento_item i WHERE i.codentsdaprd = d.cod) "
                    "<> (SELECT COUNT(*) FROM estoque_movimento m WHERE m.coddoc = d.cod)"),
              0);
    // No document outside status F has posted movements, and every finalised one has at least one
    // item.
    EXPECT_EQ(count("staabrfch <> 'F' AND EXISTS (SELECT 1 FROM estoque_movimento m WHERE m.coddoc = d.cod)"), 0);
    EXPECT_EQ(count("staabrfch = 'F' AND NOT EXISTS (SELECT 1 FROM estoque_documento_item i "
                    "WHERE i.codentsdaprd = d.cod)"),
              0);
    // Manual movements in the seed carry a lot and a type.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE origem = 'MANUAL' AND lote <> '' "
                                    "AND codtpmv IS NOT NULL")),
              10);
    // Every movement, manual or posted, has a movement type.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE codtpmv IS NULL")), 0);
    // The product cache still is the sum of the movements.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto p WHERE abs(p.estoque - COALESCE((SELECT "
                                    "SUM(qtdent - qtdesda) FROM estoque_movimento m WHERE m.produto_cod = p.cod "
                                    "AND m.empresa_cod = p.empresa_cod), 0)) > 0.0001")),
              0);
}

TEST_F(StockMoves, MovementListPagesNewestFirstWithinDates)
{
    // Empty date strings set no bound, so the total covers every company 1 movement.
    const QJsonObject all = run(QStringLiteral("estoque.mvlistar"), {{QStringLiteral("pagina"), 1},
                                                                     {QStringLiteral("limite"), 50},
                                                                     {QStringLiteral("dtainicio"), QString()},
                                                                     {QStringLiteral("dtafim"), QString()}});
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    const qint64 total = dataOf(all).value(QStringLiteral("total")).toInteger();
    EXPECT_EQ(total, scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE empresa_cod = 1")));
    const QJsonArray rows = rowsOf(all);
    ASSERT_EQ(rows.size(), 50);
    // Rows are newest first. Comparing the ISO dtacad strings orders them as dates.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i - 1].toObject().value(QStringLiteral("dtacad")).toString(),
                  rows[i].toObject().value(QStringLiteral("dtacad")).toString());
    const QJsonObject row = rows.first().toObject();
    for (const char *key : {"cod", "dtacad", "codprd", "prodnome", "codlcstq", "locnome", "entsdanome", "qtdent",
                            "qtdesda", "histcmp", "lote", "codvnd"})
        EXPECT_TRUE(row.contains(QLatin1String(key))) << key;
    // dtacad is sent as a bare YYYY-MM-DD date, ten characters with no time part.
    EXPECT_EQ(row.value(QStringLiteral("dtacad")).toString().size(), 10);

    // A sale's movement carries its order; others carry null.
    const QJsonObject sale =
        run(QStringLiteral("estoque.mvlistar"), {{QStringLiteral("pagina"), 1}, {QStringLiteral("limite"), 500}});
    // Within the first 500 rows there must be a sale movement, whose codvnd is a number, and
    // another whose codvnd is JSON null rather than absent.
    bool sawSale = false;
    bool sawNull = false;
    for (const QJsonValue &v : rowsOf(sale)) {
        sawSale |= v.toObject().value(QStringLiteral("codvnd")).isDouble();
        sawNull |= v.toObject().value(QStringLiteral("codvnd")).isNull();
    }
    EXPECT_TRUE(sawSale);
    EXPECT_TRUE(sawNull);

    // Dates bound both ends, inclusive.
    const QString from = s_settings->today().addDays(-30).toString(Qt::ISODate);
    // The range uses the server settings' today, the same clock the server uses for movement
    // dates.
    const QString until = s_settings->today().addDays(-10).toString(Qt::ISODate);
    // Page 2 of a dated range: `total` still counts the whole range, and every row on the page
    // lies inside it.
    const QJsonObject ranged = run(QStringLiteral("estoque.mvlistar"), {{QStringLiteral("pagina"), 2},
                                                                        {QStringLiteral("limite"), 50},
                                                                        {QStringLiteral("dtainicio"), from},
                                                                        {QStringLiteral("dtafim"), until}});
    ASSERT_TRUE(isOk(ranged));
    // substr(data, 1, 10) compares only the date part, so a movement at any time on the end date
    // counts; that makes both ends inclusive.
    EXPECT_EQ(dataOf(ranged).value(QStringLiteral("total")).toInteger(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE empresa_cod = 1 AND "
                                    "substr(data, 1, 10) BETWEEN ? AND ?"),
                     {from, until}));
    for (const QJsonValue &v : rowsOf(ranged)) {
        EXPECT_GE(v.toObject().value(QStringLiteral("dtacad")).toString(), from);
        EXPECT_LE(v.toObject().value(QStringLiteral("dtacad")).toString(), until);
    }

    struct Bad
    {
        QJsonObject data;
        const char *message;
    };
    // Month 13, a day-first date, a number in place of a date string, a page number sent as text,
    // and a limit of 0. The last two only need the message to name the parameter.
    const Bad bad[] = {
        {{{QStringLiteral("dtainicio"), QStringLiteral("2024-13-01")}}, "Data inicial inválida"},
        {{{QStringLiteral("dtafim"), QStringLiteral("31/01/2024")}}, "Data final inválida"},
        {{{QStringLiteral("dtafim"), 20240101}}, "Data final inválida"},
        {{{QStringLiteral("pagina"), QStringLiteral("1")}}, "pagina"},
        {{{QStringLiteral("limite"), 0}}, "limite"},
    };
    for (const Bad &b : bad) {
        const QJsonObject a = run(QStringLiteral("estoque.mvlistar"), b.data);
        EXPECT_FALSE(isOk(a));
        EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(b.message))) << qPrintable(messageOf(a));
    }
}

TEST_F(StockMoves, ManualMovementRulesAndTypeKeptOnChange)
{
    const qint64 prod = product("S");
    const qint64 loc = firstLocation();
    // The seeded movement type used for the exit that later has its type kept.
    const qint64 type = static_cast<qint64>(
        scalar(QStringLiteral("SELECT id FROM tipo_movimento WHERE empresa_cod = 1 AND nome = 'Perda / Avaria'")));
    // Keys belonging to company 2, which company 1's session must not be able to use.
    const qint64 otherCompanyLoc =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 2")));
    const qint64 otherCompanyType =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM tipo_movimento WHERE empresa_cod = 2")));
    struct Case
    {
        QJsonObject data;
        const char *message;
    };
    // Both quantities zero, or both set, must be refused as ambiguous. A negative or text quantity
    // is invalid. Company 2's location and type are reported as not found. An unknown product is
    // named by its key, and a location key sent as text is refused by parameter name.
    const Case refused[] = {
        {movement(prod, loc, 0, 0), "entrada ou a de saída"},
        {movement(prod, loc, 2, 3), "entrada ou a de saída"},
        {movement(prod, loc, -3, 0), "Quantidade inválida"},
        {movement(prod, loc, 0, 0, {{QStringLiteral("qtdesda"), QStringLiteral("abc")}}), "Quantidade inválida"},
        {movement(prod, otherCompanyLoc, 1, 0), "não encontrado"},
        {movement(prod, loc, 1, 0, {{QStringLiteral("idtpmv"), otherCompanyType}}), "não encontrado"},
        {movement(999999, loc, 1, 0), "Produto 999999 não encontrado"},
        {movement(prod, loc, 1, 0, {{QStringLiteral("codlcstq"), QStringLiteral("1")}}), "codlcstq"},
    };
    // None of the refusals may have changed the product's cached stock.
    const double before = cache(prod);
    for (const Case &c : refused) {
        const QJsonObject a = run(QStringLiteral("estoque.mvnovo"), c.data);
        EXPECT_FALSE(isOk(a));
        EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(c.message))) << qPrintable(messageOf(a));
    }
    EXPECT_EQ(cache(prod), before);

    // A valid exit of 2.5 with a type lowers the cache by exactly 2.5.
    const QJsonObject made =
        run(QStringLiteral("estoque.mvnovo"), movement(prod, loc, 0, 2.5, {{QStringLiteral("idtpmv"), type}}));
    ASSERT_TRUE(isOk(made)) << qPrintable(messageOf(made));
    const qint64 cod = dataOf(made).value(QStringLiteral("cod")).toInteger();
    EXPECT_DOUBLE_EQ(cache(prod), before - 2.5);
    // Changed without `idtpmv`: the stored type stays; to an entry of 4.
    const QJsonObject changed =
        run(QStringLiteral("estoque.mvalterar"), movement(prod, loc, 4, 0, {{QStringLiteral("cod"), cod}}));
    // The change turns the exit of 2.5 into an entry of 4. The cache moves from before − 2.5 to
    // before + 4, a net +6.5, so the old effect is reversed rather than added to.
    ASSERT_TRUE(isOk(changed)) << qPrintable(messageOf(changed));
    EXPECT_EQ(scalar(QStringLiteral("SELECT codtpmv FROM estoque_movimento WHERE cod = ?"), {cod}), type);
    EXPECT_DOUBLE_EQ(cache(prod), before + 4);
    // `idtpmv` 0 keeps it too.
    ASSERT_TRUE(isOk(run(QStringLiteral("estoque.mvalterar"),
                         movement(prod, loc, 4, 0, {{QStringLiteral("cod"), cod}, {QStringLiteral("idtpmv"), 0}}))));
    // Sending `idtpmv` as 0 counts as not sending it, so the stored type remains.
    EXPECT_EQ(scalar(QStringLiteral("SELECT codtpmv FROM estoque_movimento WHERE cod = ?"), {cod}), type);
    // Deleting restores the cache, and deleting the same key again reports it as not found.
    ASSERT_TRUE(isOk(byCod("estoque.mvexcluir", cod)));
    EXPECT_DOUBLE_EQ(cache(prod), before);
    EXPECT_TRUE(messageOf(byCod("estoque.mvexcluir", cod)).contains(QStringLiteral("não encontrado")));
}

TEST_F(StockMoves, SaleAndDocumentMovementsAreReadOnly)
{
    // The first movement posted by a sale, the first posted by a document, and the first of
    // company 2.
    const qint64 saleMove = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_movimento WHERE empresa_cod = 1 AND codvnd IS NOT NULL")));
    const qint64 docMove = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_movimento WHERE empresa_cod = 1 AND coddoc IS NOT NULL")));
    const qint64 otherCompanyMove =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_movimento WHERE empresa_cod = 2")));
    ASSERT_GT(saleMove, 0);
    ASSERT_GT(docMove, 0);
    const qint64 sale =
        static_cast<qint64>(scalar(QStringLiteral("SELECT codvnd FROM estoque_movimento WHERE cod = ?"), {saleMove}));
    const qint64 doc =
        static_cast<qint64>(scalar(QStringLiteral("SELECT coddoc FROM estoque_movimento WHERE cod = ?"), {docMove}));
    const qint64 prod = product("S");
    struct Case
    {
        qint64 cod;
        QString message;
    };
    // The refusal names the sale or document that owns the movement. Company 2's movement is
    // reported as not found, by its key.
    const Case cases[] = {
        {saleMove, QStringLiteral("venda #%1").arg(sale)},
        {docMove, QStringLiteral("documento #%1").arg(doc)},
        {otherCompanyMove, QStringLiteral("Movimento %1 não encontrado").arg(otherCompanyMove)},
    };
    for (const Case &c : cases) {
        // The row count is taken before each case; after both refused calls it must match, so
        // nothing was deleted or added.
        const double rows = scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento"));
        const QJsonObject change = run(QStringLiteral("estoque.mvalterar"),
                                       movement(prod, firstLocation(), 1, 0, {{QStringLiteral("cod"), c.cod}}));
        EXPECT_FALSE(isOk(change));
        EXPECT_TRUE(messageOf(change).contains(c.message)) << qPrintable(messageOf(change));
        const QJsonObject del = byCod("estoque.mvexcluir", c.cod);
        EXPECT_FALSE(isOk(del));
        EXPECT_TRUE(messageOf(del).contains(c.message)) << qPrintable(messageOf(del));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento")), rows);
    }
}

TEST_F(StockMoves, ProductsThatMayNotGoNegativeNeverDo)
{
    // A product with `stqngtv` 'N', taken at the second location.
    const qint64 prod = product("N", 3);
    const qint64 loc = secondLocation();
    // A known balance here: whatever it was, plus 5.
    ASSERT_TRUE(isOk(run(QStringLiteral("estoque.mvnovo"), movement(prod, loc, 5, 0))));
    // The product may already hold stock there, so the balance is read back rather than assumed to
    // be 5.
    const double held = balance(prod, loc);
    ASSERT_GE(held, 5);
    // Despite its name, this is the prefix every refusal for lack of balance starts with.
    const QString locName = QString::fromUtf8("Saldo insuficiente em ");

    // A manual exit beyond it.
    QJsonObject a = run(QStringLiteral("estoque.mvnovo"), movement(prod, loc, 0, held + 1));
    // An exit of held + 1 would leave −1.
    EXPECT_FALSE(isOk(a));
    EXPECT_TRUE(messageOf(a).startsWith(locName)) << qPrintable(messageOf(a));
    EXPECT_TRUE(messageOf(a).contains(QStringLiteral("disponível"))) << qPrintable(messageOf(a));
    // Exactly all of it is fine; then deleting the entry that fed it is not.
    a = run(QStringLiteral("estoque.mvnovo"), movement(prod, loc, 0, held));
    // An exit of exactly `held` leaves 0 and is allowed.
    ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
    const qint64 exitCod = dataOf(a).value(QStringLiteral("cod")).toInteger();
    EXPECT_NEAR(balance(prod, loc), 0, 1e-9);
    // The latest manual entry of this product at this location, the +5 made above. Deleting it
    // would leave −5.
    const qint64 entryCod = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MAX(cod) FROM estoque_movimento WHERE produto_cod = ? AND codlcstq = ? "
                              "AND tipo = 'E' AND origem = 'MANUAL'"),
               {prod, loc}));
    a = byCod("estoque.mvexcluir", entryCod);
    EXPECT_FALSE(isOk(a));
    EXPECT_TRUE(messageOf(a).startsWith(locName)) << qPrintable(messageOf(a));
    // Nor may an exit grow by a change.
    a = run(QStringLiteral("estoque.mvalterar"),
            movement(prod, loc, 0, held + 0.5, {{QStringLiteral("cod"), exitCod}}));
    // Raising the exit to held + 0.5 would leave −0.5, so it is refused and the balance stays 0.
    EXPECT_FALSE(isOk(a));
    EXPECT_NEAR(balance(prod, loc), 0, 1e-9);

    // An exit document with one item too many refuses the whole document.
    const qint64 other = product("N", 4);
    // `other` gets 3 units, so its item of 1 fits while `prod`'s 0.5 does not. The whole
    // finalisation fails: the status stays A, `other` is unchanged and no movement is posted.
    ASSERT_TRUE(isOk(run(QStringLiteral("estoque.mvnovo"), movement(other, loc, 3, 0))));
    const double otherBefore = balance(other, loc);
    const qint64 doc = newDocument(QStringLiteral("S"), loc);
    ASSERT_TRUE(isOk(addItem(doc, other, 1)));
    ASSERT_TRUE(isOk(addItem(doc, prod, 0.5)));
    a = byCod("estoque.docfinalizar", doc);
    EXPECT_FALSE(isOk(a));
    EXPECT_TRUE(messageOf(a).startsWith(locName)) << qPrintable(messageOf(a));
    EXPECT_EQ(status(doc), QStringLiteral("A"));
    EXPECT_EQ(balance(other, loc), otherBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE coddoc = ?"), {doc}), 0);

    // An entry document whose stock has been taken cannot be undone.
    const qint64 in = newDocument(QStringLiteral("E"), loc);
    // Two units enter through a finalised document, and a manual exit then takes them. Undoing the
    // entry would leave −2, so the undo is refused and the document stays finalised.
    ASSERT_TRUE(isOk(addItem(in, prod, 2)));
    ASSERT_TRUE(isOk(byCod("estoque.docfinalizar", in)));
    ASSERT_TRUE(isOk(run(QStringLiteral("estoque.mvnovo"), movement(prod, loc, 0, 2))));
    a = byCod("estoque.docdesfin", in);
    EXPECT_FALSE(isOk(a));
    EXPECT_TRUE(messageOf(a).startsWith(locName)) << qPrintable(messageOf(a));
    EXPECT_EQ(status(in), QStringLiteral("F"));
    EXPECT_NEAR(balance(prod, loc), 0, 1e-9);
}

TEST_F(StockMoves, DocumentStatusRulesAndBadInput)
{
    const qint64 loc = firstLocation();
    const qint64 prod = product("S");
    const qint64 open = newDocument(QStringLiteral("E"), loc);
    EXPECT_EQ(status(open), QStringLiteral("A"));
    // A new document is dated with the server settings' today; the comparison yields 1 when they
    // match.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dtacad = ? FROM estoque_documento WHERE cod = ?"),
                     {s_settings->today().toString(Qt::ISODate), open}),
              1);
    struct Bad
    {
        QJsonValue quantity;
        const char *message;
    };
    // Zero, negative, text, a comma decimal and null are all refused; null is reported as not
    // greater than zero.
    const Bad bad[] = {{0, "Quantidade deve ser maior que zero"},
                       {-3, "Quantidade deve ser maior que zero"},
                       {QStringLiteral("abc"), "Quantidade inválida"},
                       {QStringLiteral("2,5"), "Quantidade inválida"},
                       {QJsonValue(), "Quantidade deve ser maior que zero"}};
    for (const Bad &b : bad) {
        const QJsonObject a = addItem(open, prod, b.quantity);
        EXPECT_FALSE(isOk(a));
        EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(b.message))) << qPrintable(messageOf(a));
    }
    // All items were refused, so the document is empty and cannot be finalised.
    EXPECT_EQ(messageOf(byCod("estoque.docfinalizar", open)), QStringLiteral("Documento sem itens"));
    EXPECT_EQ(status(open), QStringLiteral("A"));

    // Creating: type, location, the company boundary.
    const qint64 otherLoc =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 2")));
    // An unknown type, location 0, and a company 2 location are refused at creation.
    const struct
    {
        QJsonObject data;
        const char *message;
    } badCreate[] = {
        {{{QStringLiteral("staentsda"), QStringLiteral("X")}, {QStringLiteral("codlcstq"), loc}}, "Tipo de documento"},
        {{{QStringLiteral("staentsda"), QStringLiteral("E")}, {QStringLiteral("codlcstq"), 0}}, "Selecione o local"},
        {{{QStringLiteral("staentsda"), QStringLiteral("E")}, {QStringLiteral("codlcstq"), otherLoc}},
         "não encontrado"},
    };
    for (const auto &b : badCreate) {
        const QJsonObject a = run(QStringLiteral("estoque.doccriar"), b.data);
        EXPECT_FALSE(isOk(a));
        EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(b.message))) << qPrintable(messageOf(a));
    }

    // What each status allows.
    const qint64 finalised = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_documento WHERE empresa_cod = 1 AND staabrfch = 'F'")));
    const qint64 cancelled = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_documento WHERE empresa_cod = 1 AND staabrfch = 'C'")));
    // The first item of the finalised document. otherDoc falls back to 999999 when no other
    // company has a document, a key expected to be missing as well.
    const qint64 finalisedItem = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_documento_item WHERE codentsdaprd = ?"), {finalised}));
    const qint64 otherDoc = static_cast<qint64>(
        scalar(QStringLiteral("SELECT COALESCE(MIN(cod), 999999) FROM estoque_documento WHERE empresa_cod <> 1")));
    const QString notOpen = QStringLiteral("Documento não está aberto");
    // Only an open document can be deleted, gain or lose items, or be finalised; a cancelled one
    // cannot be finalised. Only a finalised one can be undone.
    EXPECT_EQ(messageOf(byCod("estoque.docexcluir", finalised)), notOpen);
    EXPECT_EQ(messageOf(addItem(finalised, prod, 1)), notOpen);
    EXPECT_EQ(messageOf(byCod("estoque.docitemdel", finalisedItem)), notOpen);
    EXPECT_EQ(messageOf(byCod("estoque.docfinalizar", finalised)), notOpen);
    EXPECT_EQ(messageOf(byCod("estoque.docfinalizar", cancelled)), notOpen);
    EXPECT_EQ(messageOf(byCod("estoque.docdesfin", cancelled)), QStringLiteral("Documento não está finalizado"));
    EXPECT_EQ(messageOf(byCod("estoque.docdesfin", open)), QStringLiteral("Documento não está finalizado"));
    EXPECT_TRUE(messageOf(byCod("estoque.docitens", otherDoc)).contains(QStringLiteral("não encontrado")));

    // The open one: an item with a pt-BR unit, removed, then the document deleted.
    const QJsonObject item = addItem(open, prod, 1234.5, QStringLiteral("L9"));
    // 1234.5 is exactly representable, so the exact equality on qtde below holds.
    ASSERT_TRUE(isOk(item)) << qPrintable(messageOf(item));
    const QJsonArray items = rowsOf(byCod("estoque.docitens", open));
    ASSERT_EQ(items.size(), 1);
    const QJsonObject row = items.first().toObject();
    EXPECT_EQ(row.value(QStringLiteral("qtde")).toDouble(), 1234.5);
    EXPECT_EQ(row.value(QStringLiteral("lote")).toString(), QStringLiteral("L9"));
    EXPECT_FALSE(row.value(QStringLiteral("nome")).toString().isEmpty());
    // The unit key must be present, whatever its value.
    EXPECT_TRUE(row.contains(QStringLiteral("und")));
    // Removing the item leaves the document empty; deleting the document then makes its items not
    // found.
    EXPECT_TRUE(isOk(byCod("estoque.docitemdel", dataOf(item).value(QStringLiteral("cod")).toInteger())));
    EXPECT_TRUE(isOk(byCod("estoque.docexcluir", open)));
    EXPECT_TRUE(messageOf(byCod("estoque.docitens", open)).contains(QStringLiteral("não encontrado")));
}

TEST_F(StockMoves, DocumentListFiltersAndPages)
{
    struct Case
    {
        QJsonObject filter;
        const char *where;
    };
    // The date filter starts 60 days before the server settings' today.
    const QString first = s_settings->today().addDays(-60).toString(Qt::ISODate);
    // Each filter is paired with the WHERE clause that should count the same documents. An empty
    // `staentsda` applies no type filter, and `:first` is replaced by ? and bound to the date.
    const Case cases[] = {
        {{}, "1"},
        {{{QStringLiteral("staentsda"), QStringLiteral("S")}, {QStringLiteral("staabrfch"), QStringLiteral("F")}},
         "staentsda = 'S' AND staabrfch = 'F'"},
        {{{QStringLiteral("staentsda"), QString()}, {QStringLiteral("staabrfch"), QStringLiteral("A")}},
         "staabrfch = 'A'"},
        {{{QStringLiteral("dtaini"), first}, {QStringLiteral("dtafim"), QString()}}, "dtacad >= :first"},
    };
    // Every filter is asked for its first page of 50.
    for (const Case &c : cases) {
        QJsonObject data = c.filter;
        data.insert(QStringLiteral("limite"), 50);
        data.insert(QStringLiteral("offset"), 0);
        const QJsonObject a = run(QStringLiteral("estoque.doclistar"), data);
        ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
        QString where = QString::fromUtf8(c.where);
        QVariantList values;
        if (where.contains(QStringLiteral(":first"))) {
            where.replace(QStringLiteral(":first"), QStringLiteral("?"));
            values.append(first);
        }
        EXPECT_EQ(
            dataOf(a).value(QStringLiteral("total")).toInteger(),
            scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_documento WHERE empresa_cod = 1 AND ") + where, values))
            << c.where;
        const QJsonArray rows = rowsOf(a);
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_GE(rows[i - 1].toObject().value(QStringLiteral("dtacad")).toString(),
                      rows[i].toObject().value(QStringLiteral("dtacad")).toString());
    }
    const QJsonObject second =
        run(QStringLiteral("estoque.doclistar"), {{QStringLiteral("limite"), 50}, {QStringLiteral("offset"), 50}});
    // The second page holds total − 50 rows, so this holds only while company 1 has between 50 and
    // 100 documents; the seed has 60.
    EXPECT_EQ(rowsOf(second).size(), dataOf(second).value(QStringLiteral("total")).toInteger() - 50);
    // The listing without paging returns every document, as many as the paged list's total.
    const QJsonObject all = run(QStringLiteral("estoque.entsdalistar"));
    EXPECT_EQ(rowsOf(all).size(), dataOf(second).value(QStringLiteral("total")).toInteger());
    // An unknown type, the impossible 30 February, and a negative offset are each refused.
    for (const QJsonObject &bad : {QJsonObject{{QStringLiteral("staentsda"), QStringLiteral("X")}},
                                   QJsonObject{{QStringLiteral("dtaini"), QStringLiteral("2024-02-30")}},
                                   QJsonObject{{QStringLiteral("offset"), -50}}})
        EXPECT_FALSE(isOk(run(QStringLiteral("estoque.doclistar"), bad)));
}

// A second workstation: its own database connection and dispatcher.
struct Workstation
{
    // The second workstation's own database object, opened on the same data file as the fixture's.
    server::Database db;
    // Created only after `db` opens, since it is built from the settings and this database.
    std::unique_ptr<server::CommandDispatcher> dispatcher;
    // The session token for company 1, set by open().
    QString token;

    QJsonObject call(const QString &command, const QJsonObject &data, const QString &tok)
    {
        // Builds the request as one compact JSON line, so it goes through the same line handling a
        // client's request does.
        server::Dispatch d = dispatcher->handleLine(wire::toCompactJson(QJsonObject{
            {QStringLiteral("command"), command}, {QStringLiteral("data"), data}, {QStringLiteral("token"), tok}}));
        QJsonValue v;
        // The resolved reply is encoded with its request id and parsed back, so the answer is seen
        // as a client would see it; a parse failure is recorded and yields an empty object.
        EXPECT_TRUE(wire::parseJson(server::CommandDispatcher::encode(d.reply.resolve(), d.requestId), v));
        return v.toObject();
    }
    bool open(const server::ServerSettings &settings)
    {
        if (db.open(settings.dataFile, settings))
            return false;
        // The first step of a two-step login: a connection token for the demo database comes
        // first.
        dispatcher = std::make_unique<server::CommandDispatcher>(settings, db);
        const QString connection = ModuleTest::dataOf(call(QStringLiteral("auth"),
                                                           {{QStringLiteral("database"), QStringLiteral("orvala_demo")},
                                                            {QStringLiteral("username"), QStringLiteral("orvala")},
                                                            {QStringLiteral("password"), QStringLiteral("orvala")}},
                                                           {}))
                                       .value(QStringLiteral("token"))
                                       .toString();
        // The connection token then logs in the admin of company 1; the session token it returns
        // is used for every call.
        token = ModuleTest::dataOf(call(QStringLiteral("auth.login"),
                                        {{QStringLiteral("login"), QStringLiteral("admin")},
                                         {QStringLiteral("senha"), settings.adminPassword},
                                         {QStringLiteral("empresa_cod"), 1}},
                                        connection))
                    .value(QStringLiteral("token"))
                    .toString();
        // open() succeeds only when a session token came back.
        return !token.isEmpty();
    }
};

TEST_F(StockMoves, FinalisedFromTwoWorkstationsPostsOnceAndUndoRestoresEachBalance)
{
    // Distinct products at the second location. `c` first receives 10 units so it can later supply
    // an exit document of 2.
    const qint64 loc = secondLocation();
    const qint64 a = product("N", 6);
    const qint64 b = product("S", 2);
    const qint64 c = product("N", 7);
    ASSERT_TRUE(isOk(run(QStringLiteral("estoque.mvnovo"), movement(c, loc, 10, 0))));
    // Item quantities, one fractional, for the entry document.
    const std::pair<qint64, double> lines[] = {{a, 3}, {b, 1.25}, {c, 4}};
    const double beforeIn[] = {balance(a, loc), balance(b, loc), balance(c, loc)};
    const double cacheBefore[] = {cache(a), cache(b), cache(c)};

    // The document number becomes the history text "Doc. NF-777001" of each posted movement.
    const qint64 doc = newDocument(QStringLiteral("E"), loc, QStringLiteral("NF-777001"));
    for (const auto &[prod, qty] : lines)
        ASSERT_TRUE(isOk(addItem(doc, prod, qty, QStringLiteral("LX"))));

    Workstation other;
    ASSERT_TRUE(other.open(*s_settings));
    // Both workstations finalise the same document in turn. The second sees the status written
    // through the other connection and is refused, so posting happens once.
    const QJsonObject first = run(QStringLiteral("estoque.docfinalizar"), {{QStringLiteral("cod"), doc}});
    const QJsonObject second =
        other.call(QStringLiteral("estoque.docfinalizar"), {{QStringLiteral("cod"), doc}}, other.token);
    EXPECT_TRUE(isOk(first)) << qPrintable(messageOf(first));
    EXPECT_FALSE(isOk(second));
    EXPECT_EQ(messageOf(second), QStringLiteral("Documento não está aberto"));
    EXPECT_EQ(status(doc), QStringLiteral("F"));
    // Exactly one movement per item, carrying the number's history, the lot LX, the location and
    // type E.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE coddoc = ? AND histcmp = "
                                    "'Doc. NF-777001' AND lote = 'LX' AND codlcstq = ? AND tipo = 'E'"),
                     {doc, loc}),
              3);
    // Each balance rose by exactly its item's quantity.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(balance(lines[i].first, loc), beforeIn[i] + lines[i].second, 1e-9);

    // Undone from the other workstation: every balance as it was; open again.
    const QJsonObject undo =
        other.call(QStringLiteral("estoque.docdesfin"), {{QStringLiteral("cod"), doc}}, other.token);
    // Undone from the other connection. A second undo from here is refused, and the document is
    // open again.
    EXPECT_TRUE(isOk(undo)) << qPrintable(messageOf(undo));
    EXPECT_FALSE(isOk(run(QStringLiteral("estoque.docdesfin"), {{QStringLiteral("cod"), doc}})));
    EXPECT_EQ(status(doc), QStringLiteral("A"));
    // Both the per-location balances and the cached totals return to their earlier values, and
    // every posted movement is removed.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(balance(lines[i].first, loc), beforeIn[i], 1e-9);
        EXPECT_NEAR(cache(lines[i].first), cacheBefore[i], 1e-9);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE coddoc = ?"), {doc}), 0);

    // Without a number, the history names the document's key; an exit.
    const qint64 out = newDocument(QStringLiteral("S"), loc);
    // `c` still holds its 10 units, so the exit of 2 fits. Without a number, the history falls
    // back to "Doc. #" plus the document's key.
    ASSERT_TRUE(isOk(addItem(out, c, 2)));
    ASSERT_TRUE(isOk(byCod("estoque.docfinalizar", out)));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE coddoc = ? AND tipo = 'S' AND "
                                    "histcmp = ?"),
                     {out, QStringLiteral("Doc. #%1").arg(out)}),
              1);
}

TEST_F(StockMoves, AnotherCompanysRecordsAreNotFound)
{
    // A session for the admin of company 2.
    const QString token2 = token(QStringLiteral("admin"), 2);
    const qint64 doc1 = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_documento WHERE empresa_cod = 1 AND staabrfch = 'A'")));
    const qint64 move1 = static_cast<qint64>(
        scalar(QStringLiteral("SELECT MIN(cod) FROM estoque_movimento WHERE empresa_cod = 1 AND origem = 'MANUAL'")));
    // Each document command on a company 1 document answers not found with that key, the same as
    // for a key that does not exist.
    for (const char *command :
         {"estoque.docitens", "estoque.docexcluir", "estoque.docfinalizar", "estoque.docdesfin"}) {
        const QJsonObject a = call(QLatin1String(command), {{QStringLiteral("cod"), doc1}}, token2);
        EXPECT_EQ(messageOf(a), QStringLiteral("Documento %1 não encontrado").arg(doc1)) << command;
    }
    EXPECT_EQ(messageOf(call(QStringLiteral("estoque.mvexcluir"), {{QStringLiteral("cod"), move1}}, token2)),
              QStringLiteral("Movimento %1 não encontrado").arg(move1));
    // The refused commands left the company 1 document open.
    EXPECT_EQ(status(doc1), QStringLiteral("A"));
    // Company 2's list total counts only company 2's documents.
    const QJsonObject list2 = call(QStringLiteral("estoque.doclistar"), {}, token2);
    EXPECT_EQ(dataOf(list2).value(QStringLiteral("total")).toInteger(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_documento WHERE empresa_cod = 2")));
}

} // namespace
