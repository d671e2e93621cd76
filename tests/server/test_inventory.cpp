// The product catalogue on the server: the seeded catalogue and ledger, the
// list's search and paging, the record's rules, the look-up lists, prices,
// balances by location and their adjustment, and the company boundary.

#include "tests/server/moduletestbase.h"

#include <QBuffer>
#include <QImage>

using namespace orvala;
using namespace orvala::test;

namespace {

using Catalogue = ModuleTest;

// Returns the array stored under `data.<key>` of a server answer, `items` by default. If either
// level is missing or has the wrong type, Qt's conversions yield an empty array, so a failed call
// reads as zero rows instead of crashing the test.
QJsonArray rowsOf(const QJsonObject &answer, const char *key = "items")
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toArray();
}

qint64 totalOf(const QJsonObject &answer)
{
    // Reads `data.total`, the row count the server reports before paging. `QJsonValue::toInteger`
    // gives 0 when the field is absent, so a refused call shows up as a total of 0.
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("total")).toInteger();
}

QString jpegUrl(int width, int height)
{
    // Draws a solid-colour picture of the given size so that the encoder has real pixels to
    // compress. The result is a real JPEG, which the server's image check is expected to accept.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 82 into an in-memory buffer. The bytes are then base64-encoded behind the
    // `data:image/jpeg;base64,` prefix, the only photo form the record tests accept; the PNG data
    // URL is refused.
    image.save(&buffer, "JPEG", 82);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

bool validEan13(const QString &code)
{
    // Only the length and the check digit are tested here, which is all the seed assertions below
    // need.
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The check digit brings the weighted sum up to a multiple of ten. With a sum of 89 the digit
    // must be (10 − 9) % 10 = 1. The outer `% 10` turns a sum that already ends in 0 into check
    // digit 0 rather than 10.
    return code.at(12).digitValue() == (10 - sum % 10) % 10;
}

// A first unit, category and manufacturer of company 1.
qint64 firstOf(const char *table)
{
    // The table name is spliced into the SQL text with `arg`, so only literal table names from
    // this file are passed. `scalar` returns a double, cast back here to the integer key. It is
    // also used for `produto_categoria` and `tabela_preco`.
    return static_cast<qint64>(
        ModuleTest::scalar(QStringLiteral("SELECT MIN(cod) FROM %1 WHERE empresa_cod = 1").arg(QLatin1String(table))));
}

QJsonObject newProduct(const QString &nome, const QJsonObject &extra = {})
{
    // Every new product needs a name and an output unit (`codund`), as the record-rules test
    // shows. Both are filled here, with the company's lowest-numbered unit.
    QJsonObject p{{QStringLiteral("nome"), nome}, {QStringLiteral("codund"), firstOf("unidade")}};
    // `insert` replaces an existing key, so an `extra` that carries its own `codund` overrides the
    // default unit. The "unknown unit" and "unit of another company" cases rely on this.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

TEST_F(Catalogue, SeedHasTheCatalogueAndALedgerThatKeepsTheCache)
{
    // The seed is generated, so the counts are checked within a margin (±5 products, ±8 inactive)
    // rather than exactly. Only the ten non-stock services are an exact figure.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1")), 600, 5);
    EXPECT_NEAR(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1 AND ativo = 0")), 40, 8);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1 AND tipitns = 'S' "
                                    "AND ctrlstq = 0")),
              10);
    const double withoutBarcode =
        scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE empresa_cod = 1 AND codbrras = ''"));
    EXPECT_GT(withoutBarcode, 60);
    EXPECT_LT(withoutBarcode, 120);
    // At least ten seeded photos must already be JPEG data URLs, the same form `jpegUrl` builds.
    // The very long names and the single name containing `<b>` exist for the search and display
    // cases below.
    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE img LIKE 'data:image/jpeg;base64,%'")), 10);
    EXPECT_GT(scalar(QStringLiteral("SELECT MAX(length(nome)) FROM produto")), 120);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE nome LIKE '%<b>%'")), 1);
    // Barcodes: valid EAN-13, unique.
    QSqlQuery q(s_db->handle());
    // Walks every non-empty barcode across all companies. Each one must pass the EAN-13 check
    // digit and appear only once; `seen` accumulates the codes already met to catch repeats.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT codbrras FROM produto WHERE codbrras <> ''")));
    QSet<QString> seen;
    while (q.next()) {
        const QString code = q.value(0).toString();
        EXPECT_TRUE(validEan13(code)) << qPrintable(code);
        EXPECT_FALSE(seen.contains(code)) << qPrintable(code);
        seen.insert(code);
    }
    // Each of the three seeded companies gets its own five locations and eight movement types,
    // plus at least ten units and twenty manufacturers. The boundary test relies on company 1 rows
    // existing to probe from company 2.
    for (int empresa = 1; empresa <= 3; ++empresa) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM local_estoque WHERE empresa_cod = ?"), {empresa}), 5);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tipo_movimento WHERE empresa_cod = ?"), {empresa}), 8);
        EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM unidade WHERE empresa_cod = ?"), {empresa}), 10);
        EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM fabricante WHERE empresa_cod = ?"), {empresa}), 20);
    }
    // Every product has its default price; about a third have table prices.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto p WHERE NOT EXISTS (SELECT 1 FROM produto_preco pp "
                                    "WHERE pp.codprd = p.cod AND pp.codtbprc IS NULL)")),
              0);
    // Counts products rather than price rows, via DISTINCT, since a product may hold prices in
    // several tables. Rows with a NULL `codtbprc` are the default price that every product must
    // have, per the assertion above.
    const double withTables = scalar(QStringLiteral("SELECT COUNT(DISTINCT codprd) FROM produto_preco "
                                                    "WHERE codtbprc IS NOT NULL AND empresa_cod = 1"));
    EXPECT_GT(withTables, 120);
    EXPECT_LT(withTables, 250);
    // The ledger: every movement has a location and type, sales exits
    // their order, and the cache is the sum.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE codlcstq IS NULL OR codtpmv IS "
                                    "NULL")),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE origem = 'VENDA' AND codvnd IS "
                                    "NULL")),
              0);
    // `estoque` on `produto` is a cached balance. It must match the ledger sum of entries minus
    // exits for the same product and company within 0.0001. COALESCE makes a product with no
    // movements expect 0 instead of comparing against NULL.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM produto p WHERE abs(p.estoque - COALESCE((SELECT SUM(qtdent - qtdesda) FROM "
                  "estoque_movimento m WHERE m.produto_cod = p.cod AND m.empresa_cod = p.empresa_cod), 0)) > 0.0001")),
              0);
    // Negative stock only where it is allowed; services hold none.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE estoque < 0")), 0);
    // A negative balance is allowed only when the product's `stqngtv` flag is 'S'. Products with
    // `ctrlstq = 0`, the services checked above, must hold exactly zero.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE estoque < 0 AND stqngtv <> 'S'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE ctrlstq = 0 AND estoque <> 0")), 0);
}

TEST_F(Catalogue, ListSearchesNameBarcodeAndInternalCodeAndPages)
{
    // Page 1 with limit 500 and inactive products included. The catalogue has over 500 rows, so
    // this page is full and page 2 must hold exactly the rest.
    const QJsonObject first = run(
        QStringLiteral("produto.listar"),
        {{QStringLiteral("pagina"), 1}, {QStringLiteral("limite"), 500}, {QStringLiteral("somente_ativos"), false}});
    ASSERT_TRUE(isOk(first)) << qPrintable(messageOf(first));
    EXPECT_GT(totalOf(first), 500);
    EXPECT_EQ(rowsOf(first).size(), 500);
    const QJsonObject row = rowsOf(first).first().toObject();
    // Each list row carries the joined group and unit names, the location-wide balance, and the
    // price and cost fields, so the client needs no second call per row.
    for (const char *field : {"cod", "nome", "codbrras", "codint", "gruponome", "undnome", "saldo_total", "vlrvnd",
                              "vlrcustounit", "vlrcusto", "staprod"})
        EXPECT_TRUE(row.contains(QLatin1String(field))) << field;
    // `staprod` reaches the client as a JSON boolean, not as a stored letter or number.
    EXPECT_TRUE(row.value(QStringLiteral("staprod")).isBool());
    const QJsonObject second = run(
        QStringLiteral("produto.listar"),
        {{QStringLiteral("pagina"), 2}, {QStringLiteral("limite"), 500}, {QStringLiteral("somente_ativos"), false}});
    // For example, a total of 598 leaves 98 rows on page 2. This shows that pages are offset by
    // page number times limit and that nothing is repeated or skipped.
    EXPECT_EQ(rowsOf(second).size(), totalOf(first) - 500);

    // The default list shows the company's own active products plus active products any company
    // marked as shared (`multemp = 'T'`). This is the same visibility rule the boundary test
    // checks from the other side.
    const double active = scalar(QStringLiteral("SELECT COUNT(*) FROM produto p WHERE (p.empresa_cod = 1 OR "
                                                "p.multemp = 'T') AND p.ativo = 1"));
    EXPECT_EQ(totalOf(run(QStringLiteral("produto.listar"), {{QStringLiteral("somente_ativos"), true}})), active);

    QSqlQuery q(s_db->handle());
    // Picks the lowest-numbered active product of company 1 with a barcode. Its barcode and
    // internal code are then searched for exactly.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT codbrras, codint FROM produto WHERE empresa_cod = 1 AND codbrras <> '' "
                                      "AND ativo = 1 ORDER BY cod LIMIT 1")));
    ASSERT_TRUE(q.next());
    const QString code = q.value(0).toString();
    const QString internal = q.value(1).toString();
    struct Case
    {
        QString busca;
        int atLeast;
        int atMost;
    };
    // Each case gives the inclusive range of totals the search must return. A range of 0–0 means
    // the text must match nothing, and 1–1 means exactly the one product.
    const Case cases[] = {
        {QStringLiteral("acucar"), 1, 50},     // accents and case ignored
        {QStringLiteral("  AÇÚCAR  "), 1, 50}, // trimmed
        {code, 1, 1},                          // the whole barcode
        {code.left(8), 0, 0},                  // not a part of it
        {internal.toLower(), 1, 1},            // the internal code, case ignored
        {QStringLiteral("%"), 0, 0},           // wildcards are plain characters
        {QStringLiteral("_"), 0, 0},
        {QStringLiteral("<b>molho"), 1, 1},
    };
    // Searches run with default paging and only active products, so the expected ranges count
    // active matches only.
    for (const Case &c : cases) {
        const QJsonObject a = run(QStringLiteral("produto.listar"), {{QStringLiteral("busca"), c.busca}});
        ASSERT_TRUE(isOk(a)) << qPrintable(c.busca);
        EXPECT_GE(totalOf(a), c.atLeast) << qPrintable(c.busca);
        EXPECT_LE(totalOf(a), c.atMost) << qPrintable(c.busca);
    }
    // Wrong types are refused in Portuguese.
    for (const QJsonObject &bad :
         {QJsonObject{{QStringLiteral("pagina"), QStringLiteral("1")}}, QJsonObject{{QStringLiteral("limite"), 0}},
          QJsonObject{{QStringLiteral("busca"), 12}}}) {
        const QJsonObject a = run(QStringLiteral("produto.listar"), bad);
        EXPECT_FALSE(isOk(a));
        EXPECT_TRUE(messageOf(a).startsWith(QStringLiteral("Parâmetro"))) << qPrintable(messageOf(a));
    }
}

TEST_F(Catalogue, RecordRulesRefuseWhatCannotBeStored)
{
    // A unit that exists but belongs to company 2 must be reported exactly as if it did not exist,
    // with the same "não encontrada" wording as the unknown 999999.
    const double otherUnit = scalar(QStringLiteral("SELECT MIN(cod) FROM unidade WHERE empresa_cod = 2"));
    QSqlQuery q(s_db->handle());
    // Takes an existing barcode and its owner. The duplicate refusal must name the product that
    // already holds the barcode, as `#<cod>`.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT cod, codbrras FROM produto WHERE empresa_cod = 1 AND codbrras <> '' "
                                      "ORDER BY cod LIMIT 1")));
    ASSERT_TRUE(q.next());
    const qint64 holder = q.value(0).toLongLong();
    const QString usedBarcode = q.value(1).toString();
    // One megabyte plus ten bytes of 'x'. These bytes are not a JPEG, yet the expected message is
    // the size refusal, so the size limit is checked before the content.
    QByteArray big(1024 * 1024 + 10, 'x');
    struct Case
    {
        const char *what;
        QJsonObject product;
        QString message;
    };
    // Each case pairs a product that must be refused with the exact message text. The message is
    // compared in full, so wording changes on the server break these cases.
    const Case cases[] = {
        {"blank name", newProduct(QStringLiteral("   ")), QStringLiteral("Nome é obrigatório")},
        {"no unit", QJsonObject{{QStringLiteral("nome"), QStringLiteral("X")}},
         QStringLiteral("Unidade de saída é obrigatória")},
        {"unknown unit", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("codund"), 999999}}),
         QStringLiteral("Unidade 999999 não encontrada")},
        {"unit of another company", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("codund"), otherUnit}}),
         QStringLiteral("Unidade %1 não encontrada").arg(static_cast<qint64>(otherUnit))},
        {"unknown category", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("codctaprd"), 999999}}),
         QStringLiteral("Categoria 999999 não encontrada")},
        {"unknown manufacturer", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("codfbrcant"), 999999}}),
         QStringLiteral("Fabricante 999999 não encontrado")},
        {"unknown tax rule", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("codtrib"), 77}}),
         QStringLiteral("Tributação 77 não encontrada")},
        {"barcode in use", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("codbrras"), usedBarcode}}),
         QStringLiteral("Código de barras já usado no produto #%1").arg(holder)},
        {"price as text",
         newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("vlrvnd"), QStringLiteral("abc")}}),
         QStringLiteral("Parâmetro 'vlrvnd' deve ser um número não negativo")},
        {"flag as text", newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("staprod"), QStringLiteral("S")}}),
         QStringLiteral("Parâmetro 'staprod' deve ser verdadeiro ou falso")},
        {"photo not a data URL",
         newProduct(QStringLiteral("X"), QJsonObject{{QStringLiteral("img"), QStringLiteral("/etc/passwd")}}),
         QStringLiteral("Imagem inválida")},
        {"png data URL",
         newProduct(QStringLiteral("X"),
                    QJsonObject{{QStringLiteral("img"), QStringLiteral("data:image/png;base64,AAAA")}}),
         QStringLiteral("Imagem inválida")},
        {"not a JPEG",
         newProduct(QStringLiteral("X"),
                    QJsonObject{
                        {QStringLiteral("img"), QString(QStringLiteral("data:image/jpeg;base64,")
                                                        + QString::fromLatin1(QByteArray("hello world").toBase64()))}}),
         QStringLiteral("Imagem inválida")},
        {"photo over 1 MB",
         newProduct(QStringLiteral("X"),
                    QJsonObject{{QStringLiteral("img"), QString(QStringLiteral("data:image/jpeg;base64,")
                                                                + QString::fromLatin1(big.toBase64()))}}),
         QStringLiteral("Imagem muito grande (máx. 1 MB)")},
    };
    // The row count is taken before and after all refusals. No refused call may leave a partly
    // stored product behind.
    const double before = scalar(QStringLiteral("SELECT COUNT(*) FROM produto"));
    for (const Case &c : cases) {
        const QJsonObject a = run(QStringLiteral("produto.novo"), c.product);
        EXPECT_FALSE(isOk(a)) << c.what;
        EXPECT_EQ(messageOf(a), c.message) << c.what;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto")), before);
}

TEST_F(Catalogue, ProductIsCreatedChangedOnlyInTheFieldsSentAndDeactivated)
{
    // A real 40×30 JPEG, which must pass the image check and come back byte for byte from
    // `produto.obter`.
    const QString photo = jpegUrl(40, 30);
    const QJsonObject created =
        run(QStringLiteral("produto.novo"), newProduct(QStringLiteral("  Parafuso Sextavado  "),
                                                       {{QStringLiteral("vlrvnd"), 2.5},
                                                        {QStringLiteral("codctaprd"), firstOf("produto_categoria")},
                                                        {QStringLiteral("img"), photo}}));
    ASSERT_TRUE(isOk(created)) << qPrintable(messageOf(created));
    // `produto.novo` answers with the new key under `data.cod`, which the rest of the test uses to
    // read, change and delete the record.
    const qint64 cod = dataOf(created).value(QStringLiteral("cod")).toInteger();
    ASSERT_GT(cod, 0);

    QJsonObject record = dataOf(run(QStringLiteral("produto.obter"), {{QStringLiteral("cod"), cod}}))
                             .value(QStringLiteral("produto"))
                             .toObject();
    // The name is stored trimmed. The fields not sent take defaults: shared across companies
    // ('T'), stock controlled, active, and a unit conversion factor of 1.
    EXPECT_EQ(record.value(QStringLiteral("nome")).toString(), QStringLiteral("Parafuso Sextavado"));
    EXPECT_EQ(record.value(QStringLiteral("multemp")).toString(), QStringLiteral("T"));
    EXPECT_EQ(record.value(QStringLiteral("ctrlstq")), QJsonValue(true));
    EXPECT_EQ(record.value(QStringLiteral("staprod")), QJsonValue(true));
    EXPECT_EQ(record.value(QStringLiteral("undcnv")).toDouble(), 1.0);
    EXPECT_EQ(record.value(QStringLiteral("img")).toString(), photo);
    // `produto.obter` also returns the category and unit names joined from the lookup tables,
    // which the product record itself only holds as keys.
    EXPECT_FALSE(record.value(QStringLiteral("categoria")).toString().isEmpty());
    EXPECT_FALSE(record.value(QStringLiteral("undnome")).toString().isEmpty());

    // Sends only the key and the unit cost. The asserts below show the other fields, the sale
    // price 2.5 and the photo, keep their stored values instead of being cleared.
    const QJsonObject changed =
        run(QStringLiteral("produto.alterar"), {{QStringLiteral("cod"), cod}, {QStringLiteral("vlrcustounit"), 1.25}});
    ASSERT_TRUE(isOk(changed)) << qPrintable(messageOf(changed));
    record = dataOf(run(QStringLiteral("produto.obter"), {{QStringLiteral("cod"), cod}}))
                 .value(QStringLiteral("produto"))
                 .toObject();
    EXPECT_EQ(record.value(QStringLiteral("vlrcustounit")).toDouble(), 1.25);
    EXPECT_EQ(record.value(QStringLiteral("vlrvnd")).toDouble(), 2.5); // untouched
    EXPECT_EQ(record.value(QStringLiteral("img")).toString(), photo);

    // Photo removed, then deactivated; a product that something refers to
    // cannot be deleted for good, a fresh one can.
    EXPECT_TRUE(isOk(
        run(QStringLiteral("produto.salvarfoto"), {{QStringLiteral("cod"), cod}, {QStringLiteral("img"), QString()}})));
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(img) FROM produto WHERE cod = ?"), {cod}), 0);
    // `permanente = false` only sets `ativo` to 0; the row stays in place.
    EXPECT_TRUE(isOk(
        run(QStringLiteral("produto.excluir"), {{QStringLiteral("cod"), cod}, {QStringLiteral("permanente"), false}})));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ativo FROM produto WHERE cod = ?"), {cod}), 0);
    // The lowest product with ledger movements in company 1. Permanent deletion of it is refused,
    // and the message steers the user toward deactivating it instead.
    const double used = scalar(QStringLiteral("SELECT MIN(produto_cod) FROM estoque_movimento WHERE empresa_cod = 1"));
    const QJsonObject refused =
        run(QStringLiteral("produto.excluir"), {{QStringLiteral("cod"), used}, {QStringLiteral("permanente"), true}});
    EXPECT_FALSE(isOk(refused));
    EXPECT_TRUE(messageOf(refused).contains(QStringLiteral("desative"))) << qPrintable(messageOf(refused));
    // The product made here has no movements, so permanent deletion of it succeeds even though it
    // was deactivated first, and the row is gone afterwards.
    EXPECT_TRUE(isOk(
        run(QStringLiteral("produto.excluir"), {{QStringLiteral("cod"), cod}, {QStringLiteral("permanente"), true}})));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto WHERE cod = ?"), {cod}), 0);
}

TEST_F(Catalogue, OtherCompaniesSeeOnlySharedProductsAndTheirOwnRows)
{
    // Signs in as admin of company 2. `call` sends each request with this token, so the following
    // requests are made as that company.
    const QString other = token(QStringLiteral("admin"), 2);
    const double privateProduct =
        scalar(QStringLiteral("SELECT MIN(cod) FROM produto WHERE empresa_cod = 1 AND multemp = 'F'"));
    const double sharedProduct =
        scalar(QStringLiteral("SELECT MIN(cod) FROM produto WHERE empresa_cod = 1 AND multemp = 'T'"));
    ASSERT_GT(sharedProduct, 0);
    // A private product of company 1 gets the same "não encontrado" answer as a key that does not
    // exist. Company 2 cannot tell the two apart.
    const QJsonObject hidden = call(QStringLiteral("produto.obter"), {{QStringLiteral("cod"), privateProduct}}, other);
    EXPECT_EQ(messageOf(hidden), QStringLiteral("Produto %1 não encontrado").arg(static_cast<qint64>(privateProduct)));
    // A shared product (`multemp = 'T'`) is readable by company 2, but the next call shows that
    // changing it is refused.
    EXPECT_TRUE(isOk(call(QStringLiteral("produto.obter"), {{QStringLiteral("cod"), sharedProduct}}, other)));
    // A shared product is read, not changed, by the others.
    EXPECT_FALSE(
        isOk(call(QStringLiteral("produto.alterar"),
                  {{QStringLiteral("cod"), sharedProduct}, {QStringLiteral("nome"), QStringLiteral("X")}}, other)));
    // Locations, prices and types of company 1 are not company 2's.
    const double location = scalar(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 1"));
    EXPECT_EQ(messageOf(call(QStringLiteral("estoque.locexcluir"), {{QStringLiteral("cod"), location}}, other)),
              QStringLiteral("Local %1 não encontrado").arg(static_cast<qint64>(location)));
    const double type = scalar(QStringLiteral("SELECT MIN(id) FROM tipo_movimento WHERE empresa_cod = 1"));
    EXPECT_EQ(messageOf(call(QStringLiteral("tpmv.alterar"),
                             {{QStringLiteral("id"), type}, {QStringLiteral("nome"), QStringLiteral("Y")}}, other)),
              QStringLiteral("Tipo %1 não encontrado").arg(static_cast<qint64>(type)));
    const double price = scalar(QStringLiteral("SELECT MIN(cod) FROM produto_preco WHERE empresa_cod = 1"));
    EXPECT_EQ(messageOf(call(QStringLiteral("produto.excluirpreco"), {{QStringLiteral("cod"), price}}, other)),
              QStringLiteral("Preço %1 não encontrado").arg(static_cast<qint64>(price)));
    const double unit = scalar(QStringLiteral("SELECT MIN(cod) FROM unidade WHERE empresa_cod = 1"));
    EXPECT_EQ(messageOf(call(QStringLiteral("und.excluir"), {{QStringLiteral("cod"), unit}}, other)),
              QStringLiteral("Unidade %1 não encontrada").arg(static_cast<qint64>(unit)));
}

TEST_F(Catalogue, NameListsRefuseBlankDuplicateAndInUseRows)
{
    // Describes one lookup list through its create, remove and list actions and the name of its
    // key field. The movement types use `id`; the others use `cod`.
    struct ListCase
    {
        const char *create;
        const char *remove;
        const char *list;
        const char *key;
        // `inUse` is SQL that finds a key still referenced by products or ledger movements.
        // `inUseText` is the start of the refusal for removing it.
        QString inUse; // a row in use and the refusal's start
        QString inUseText;
    };
    const ListCase lists[] = {
        {"und.novo", "und.excluir", "und.listar", "cod",
         QStringLiteral("SELECT MIN(codund) FROM produto WHERE empresa_cod = 1"),
         QStringLiteral("Unidade em uso por ")},
        {"produto.novacategoria", "produto.excluircategoria", "produto.listarcategorias", "cod",
         QStringLiteral("SELECT MIN(codctaprd) FROM produto WHERE empresa_cod = 1 AND codctaprd > 0"),
         QStringLiteral("Categoria em uso por ")},
        {"produto.novofabricante", "produto.excluirfabricante", "produto.listarfabricantes", "cod",
         QStringLiteral("SELECT MIN(codfbrcant) FROM produto WHERE empresa_cod = 1 AND codfbrcant > 0"),
         QStringLiteral("Fabricante em uso por ")},
        {"estoque.locnovo", "estoque.locexcluir", "estoque.loclistar", "cod",
         QStringLiteral("SELECT MIN(codlcstq) FROM estoque_movimento WHERE empresa_cod = 1"),
         QStringLiteral("Local possui ")},
        {"tpmv.novo", "tpmv.excluir", "tpmv.listar", "id",
         QStringLiteral("SELECT MIN(codtpmv) FROM estoque_movimento WHERE empresa_cod = 1"),
         QStringLiteral("Tipo possui ")},
    };
    // The same checks run for every list: a blank name is refused, a name is created and trimmed,
    // and a case- and accent-different duplicate is refused. The row is then listed, a referenced
    // row refuses removal, and the new row is removed again.
    for (const ListCase &l : lists) {
        const QString create = QString::fromLatin1(l.create);
        const QString key = QString::fromLatin1(l.key);
        EXPECT_EQ(messageOf(run(create, {{QStringLiteral("nome"), QStringLiteral("   ")}})),
                  QStringLiteral("Nome é obrigatório"))
            << l.create;
        const QJsonObject made = run(create, {{QStringLiteral("nome"), QStringLiteral(" Água Teste ")}});
        ASSERT_TRUE(isOk(made)) << l.create << qPrintable(messageOf(made));
        const qint64 cod = dataOf(made).value(key).toInteger();
        // "ÁGUA TESTE" counts as the same name as " Água Teste ", so the uniqueness check ignores
        // case and surrounding spaces.
        const QJsonObject dup = run(create, {{QStringLiteral("nome"), QStringLiteral("ÁGUA TESTE")}});
        EXPECT_FALSE(isOk(dup)) << l.create;
        EXPECT_TRUE(messageOf(dup).startsWith(QStringLiteral("Já existe"))) << qPrintable(messageOf(dup));
        // Listed by name with the key.
        bool listed = false;
        // The list is searched for the new key with its trimmed name, "Água Teste", which confirms
        // the name is stored without the spaces sent.
        for (const QJsonValue &v : rowsOf(run(QString::fromLatin1(l.list), {})))
            listed |= v.toObject().value(key).toInteger() == cod
                      && v.toObject().value(QStringLiteral("nome")).toString() == u"Água Teste";
        EXPECT_TRUE(listed) << l.list;
        const qint64 inUse = static_cast<qint64>(scalar(l.inUse));
        const QJsonObject refused = run(QString::fromLatin1(l.remove), {{key, inUse}});
        EXPECT_FALSE(isOk(refused)) << l.remove;
        EXPECT_TRUE(messageOf(refused).startsWith(l.inUseText)) << qPrintable(messageOf(refused));
        // Removing the row created here succeeds. This leaves each list as seeded, which the
        // location count of 5 below depends on.
        EXPECT_TRUE(isOk(run(QString::fromLatin1(l.remove), {{key, cod}}))) << l.remove;
    }
    // Locations carry their movements and balance.
    const QJsonArray locations = rowsOf(
        run(QStringLiteral("estoque.loclistar"), {{QStringLiteral("pagina"), 1}, {QStringLiteral("limite"), 500}}));
    // Five seeded locations of company 1, since the test location was removed inside the loop.
    ASSERT_EQ(locations.size(), 5);
    double movements = 0;
    for (const QJsonValue &v : locations) {
        EXPECT_TRUE(v.toObject().contains(QStringLiteral("saldo_geral")));
        // Each location reports how many ledger movements it holds. Summed over all of them, the
        // count must equal the company's whole ledger, so every movement has exactly one location.
        movements += v.toObject().value(QStringLiteral("total_movimentos")).toDouble();
    }
    EXPECT_EQ(movements, scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE empresa_cod = 1")));
}

TEST_F(Catalogue, PricesKeepOnePerTableAndRecomputeTheNetCost)
{
    const QJsonObject created = run(QStringLiteral("produto.novo"), newProduct(QStringLiteral("Preço Teste")));
    ASSERT_TRUE(isOk(created));
    const qint64 product = dataOf(created).value(QStringLiteral("cod")).toInteger();
    const qint64 table = firstOf("tabela_preco");
    // Cost parts that add up to a known net cost. The sent `vlrcustoliquido` of 99 is deliberately
    // wrong, to show the server ignores it.
    const QJsonObject base{{QStringLiteral("codprd"), product},  {QStringLiteral("vlrprc"), 18.2},
                           {QStringLiteral("vlrcustounit"), 10}, {QStringLiteral("vlripi"), 1.5},
                           {QStringLiteral("vlricms"), 1.8},     {QStringLiteral("vlrfrete"), 0.7},
                           {QStringLiteral("vlroutros"), 0},     {QStringLiteral("vlrcustoliquido"), 99},
                           {QStringLiteral("marckp"), 30},       {QStringLiteral("descprc"), 0}};
    // Copies `base` and overrides or adds the given keys, because `insert` replaces existing ones.
    // Every refusal below differs from a valid price in one field only.
    auto with = [&base](const QJsonObject &extra) {
        QJsonObject o = base;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    // `forceinsert` without `codtbprc` stores the product's default price. The second call stores
    // one in the first price table of company 1.
    ASSERT_TRUE(isOk(run(QStringLiteral("produto.salvarpreco"), with({{QStringLiteral("forceinsert"), true}}))));
    const QJsonObject inTable = run(QStringLiteral("produto.salvarpreco"),
                                    with({{QStringLiteral("forceinsert"), true}, {QStringLiteral("codtbprc"), table}}));
    ASSERT_TRUE(isOk(inTable));
    struct Case
    {
        const char *what;
        QJsonObject params;
        QString message;
    };
    // A price row of some other product of company 1. Sending its `cod` together with this
    // product's `codprd` must be treated as not found.
    const double otherPrice =
        scalar(QStringLiteral("SELECT MIN(cod) FROM produto_preco WHERE empresa_cod = 1 AND codprd <> ?"), {product});
    // Each case is refused with the exact message. "10" as text is refused even though it reads as
    // a number, and a second default or a second row in the same table breaks the
    // one-price-per-table rule.
    const Case refusals[] = {
        {"zero price", with({{QStringLiteral("vlrprc"), 0}}), QStringLiteral("Valor de venda deve ser maior que zero")},
        {"price as text", with({{QStringLiteral("vlrprc"), QStringLiteral("10")}}),
         QStringLiteral("Parâmetro 'vlrprc' deve ser um número")},
        {"second default", with({{QStringLiteral("forceinsert"), true}}),
         QStringLiteral("O produto já possui preço padrão")},
        {"second in table", with({{QStringLiteral("forceinsert"), true}, {QStringLiteral("codtbprc"), table}}),
         QStringLiteral("O produto já possui preço nesta tabela")},
        {"unknown table", with({{QStringLiteral("codtbprc"), 999999}}),
         QStringLiteral("Tabela de preço 999999 não encontrada")},
        {"price of another product", with({{QStringLiteral("cod"), otherPrice}}),
         QStringLiteral("Preço %1 não encontrado").arg(static_cast<qint64>(otherPrice))},
    };
    for (const Case &c : refusals)
        EXPECT_EQ(messageOf(run(QStringLiteral("produto.salvarpreco"), c.params)), c.message) << c.what;

    // Only the two stored prices come back, so none of the refusals above wrote a row.
    const QJsonArray rows = rowsOf(run(QStringLiteral("produto.listarprecos"), {{QStringLiteral("codprd"), product}}));
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows.first().toObject();
    // The default price sorts first, with a NULL table and the fixed name "Padrão (sem tabela)".
    // The table price comes last.
    EXPECT_TRUE(first.value(QStringLiteral("codtbprc")).isNull());
    EXPECT_EQ(first.value(QStringLiteral("nometbprc")).toString(), QStringLiteral("Padrão (sem tabela)"));
    // 10 unit cost + 1.5 IPI + 1.8 ICMS + 0.7 freight + 0 others = 14.0. The markup and discount
    // do not enter this sum.
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("vlrcustoliquido")).toDouble(), 14.0); // from the parts, not 99
    EXPECT_EQ(rows.last().toObject().value(QStringLiteral("codtbprc")).toInteger(), table);

    const qint64 priceCod = rows.last().toObject().value(QStringLiteral("cod")).toInteger();
    // With `cod` given and no `forceinsert`, the existing row is updated in place. The value
    // becomes 20, and the row count stays at two until the delete.
    EXPECT_TRUE(isOk(run(QStringLiteral("produto.salvarpreco"), with({{QStringLiteral("cod"), priceCod},
                                                                      {QStringLiteral("codtbprc"), table},
                                                                      {QStringLiteral("vlrprc"), 20}}))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT vlrprc FROM produto_preco WHERE cod = ?"), {priceCod}), 20);
    EXPECT_TRUE(isOk(run(QStringLiteral("produto.excluirpreco"), {{QStringLiteral("cod"), priceCod}})));
    EXPECT_EQ(rowsOf(run(QStringLiteral("produto.listarprecos"), {{QStringLiteral("codprd"), product}})).size(), 1);
}

TEST_F(Catalogue, AdjustmentMovesTheDifferenceAndKeepsTheCache)
{
    const QJsonObject created = run(QStringLiteral("produto.novo"), newProduct(QStringLiteral("Ajuste Teste")));
    ASSERT_TRUE(isOk(created));
    const qint64 product = dataOf(created).value(QStringLiteral("cod")).toInteger();
    // Calls the adjustment with the wanted final balance, not a difference. `motivo` is sent only
    // when non-empty, so the bare calls test the default history text.
    auto adjust = [product](const QJsonValue &wanted, const QString &motivo = {}) {
        QJsonObject p{{QStringLiteral("codprd"), product}, {QStringLiteral("slddesejado"), wanted}};
        if (!motivo.isEmpty())
            p.insert(QStringLiteral("motivo"), motivo);
        return run(QStringLiteral("estoque.ajustarsaldo"), p);
    };
    // `codlcstq = 0` asks for the balance over all locations. The answer carries a total and a
    // per-location array.
    auto balance = [product] {
        return dataOf(run(QStringLiteral("estoque.saldo"),
                          {{QStringLiteral("codprd"), product}, {QStringLiteral("codlcstq"), 0}}));
    };
    // The lowest location key is where a plain adjustment posts; the next key up serves as a
    // second location.
    const double main = scalar(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 1"));
    const double second =
        scalar(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 1 AND cod > ?"), {main});

    // From 0 to 12.5 the whole difference is posted to the main location as a single "Ajuste de
    // Inventário" movement. Its history text is "Ajuste de saldo - " followed by the reason.
    ASSERT_TRUE(isOk(adjust(12.5, QStringLiteral("Inventário físico"))));
    QJsonObject b = balance();
    EXPECT_DOUBLE_EQ(b.value(QStringLiteral("saldo_total")).toDouble(), 12.5);
    ASSERT_EQ(b.value(QStringLiteral("por_local")).toArray().size(), 1);
    const QJsonObject at = b.value(QStringLiteral("por_local")).toArray().first().toObject();
    EXPECT_EQ(at.value(QStringLiteral("codlcstq")).toDouble(), main);
    EXPECT_EQ(at.value(QStringLiteral("locnome")).toString(), QStringLiteral("Depósito Central"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento m JOIN tipo_movimento t ON t.id = m.codtpmv "
                              "WHERE m.produto_cod = ? AND t.nome = 'Ajuste de Inventário' "
                              "AND m.histcmp = 'Ajuste de saldo - Inventário físico'"),
               {product}),
        1);

    // A decrease beyond what the main location holds takes from another.
    QSqlQuery q(s_db->handle());
    // Puts 10 units straight into the second location through the database, bypassing the service,
    // so the product's stock now spans two locations.
    ASSERT_TRUE(s_db->run(q,
                          QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, "
                                         "custo_unit, origem, codlcstq) VALUES (1, ?, '2024-01-01', 'E', 10, 1, "
                                         "'AJUSTE', ?)"),
                          {product, second}));
    // The wanted 5 is below what the main location holds. With 12.5 in main and 10 in the second
    // location, the test expects main to go to 0 and the second to drop from 10 to 5.
    ASSERT_TRUE(isOk(adjust(5)));
    b = balance();
    EXPECT_DOUBLE_EQ(b.value(QStringLiteral("saldo_total")).toDouble(), 5);
    for (const QJsonValue &v : b.value(QStringLiteral("por_local")).toArray()) {
        const QJsonObject row = v.toObject();
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("saldo")).toDouble(),
                         row.value(QStringLiteral("codlcstq")).toDouble() == main ? 0 : 5);
    }
    // The cached `estoque` on the product follows the adjustment to 5, the same rule the seed test
    // checks on every product.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT estoque FROM produto WHERE cod = ?"), {product}), 5);
    // Asking for one location returns a single `saldo` instead of the per-location array.
    const QJsonObject one = dataOf(run(QStringLiteral("estoque.saldo"),
                                       {{QStringLiteral("codprd"), product}, {QStringLiteral("codlcstq"), second}}));
    EXPECT_DOUBLE_EQ(one.value(QStringLiteral("saldo")).toDouble(), 5);

    const double movements =
        scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE produto_cod = ?"), {product});
    // 5.00001 counts as equal to the current 5, so no movement is written and the call succeeds
    // with "Saldo já está correto".
    const QJsonObject same = adjust(5.00001);
    EXPECT_TRUE(isOk(same));
    EXPECT_EQ(messageOf(same), QStringLiteral("Saldo já está correto"));
    // Non-numeric text and a negative target on a product without negative stock are both refused.
    // The movement count taken before these calls must be unchanged after them.
    EXPECT_EQ(messageOf(adjust(QStringLiteral("12abc"))), QStringLiteral("Informe um valor numérico válido"));
    EXPECT_EQ(messageOf(adjust(-1)), QStringLiteral("Este produto não permite estoque negativo"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE produto_cod = ?"), {product}),
              movements);
    // Setting `stqngtv` to 'S' allows negative stock, after which −2 is accepted and cached on the
    // product.
    ASSERT_TRUE(isOk(run(QStringLiteral("produto.alterar"),
                         {{QStringLiteral("cod"), product}, {QStringLiteral("stqngtv"), QStringLiteral("S")}})));
    EXPECT_TRUE(isOk(adjust(-2)));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT estoque FROM produto WHERE cod = ?"), {product}), -2);
    // An unknown location key on `estoque.saldo` gets the same not-found message as the location
    // endpoints.
    EXPECT_EQ(messageOf(run(QStringLiteral("estoque.saldo"),
                            {{QStringLiteral("codprd"), product}, {QStringLiteral("codlcstq"), 999999}})),
              QStringLiteral("Local 999999 não encontrado"));
}

} // namespace
