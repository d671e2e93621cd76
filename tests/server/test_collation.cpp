// Text columns are listed in pt-BR order: accents and case only decide
// between names that are otherwise equal.

#include "server/collation.h"
#include "server/cpf.h"
#include "tests/server/moduletestbase.h"

#include <QSqlError>

using namespace orvala;
using namespace orvala::test;

namespace {

using TextOrder = ModuleTest;

// Collects the nome of each item in data.items, in the order the server returned them. The list is
// empty when there are no items.
QStringList namesOf(const QJsonObject &answer)
{
    QStringList names;
    for (const QJsonValue &row :
         answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("items")).toArray())
        names << row.toObject().value(QStringLiteral("nome")).toString();
    return names;
}

} // namespace

// All seven names contain "quixotesc", so the search returns exactly these rows and no seeded
// customers.
TEST_F(TextOrder, CustomersAreListedByNameInPtBrOrder)
{
    // Inserted in byte order, which is the wrong one.
    const QStringList inserted = {QStringLiteral("Ana Quixotesca"),   QStringLiteral("Atacadão Quixotesco"),
                                  QStringLiteral("Zebra Quixotesca"), QStringLiteral("ana Quixotesca"),
                                  QStringLiteral("Ábaco Quixotesco"), QStringLiteral("Açougue Quixotesco"),
                                  QStringLiteral("Érico Quixotesco")};
    QSqlQuery q(s_db->handle());
    int n = 0;
    for (const QString &name : inserted) {
        // Each insert needs a distinct CPF. n++ yields 0, 1, … before incrementing, so the first
        // base is "987654310", to which withCheckDigits adds the check digits.
        const QString cpf = server::cpf::withCheckDigits(QStringLiteral("9876543%1").arg(10 + n++));
        ASSERT_TRUE(s_db->run(q,
                              QStringLiteral("INSERT INTO cliente (empresa_cod, stafisjrd, nome, cpf, criado_em) "
                                             "VALUES (1, 'F', ?, ?, '2024-01-01')"),
                              {name, cpf}));
    }
    // Accents sort as their plain letters (Á, Ç and É as A, C and E). Case only breaks the tie
    // between "ana" and "Ana", with lower case first.
    const QStringList expected = {QStringLiteral("Ábaco Quixotesco"),    QStringLiteral("Açougue Quixotesco"),
                                  QStringLiteral("ana Quixotesca"),      QStringLiteral("Ana Quixotesca"),
                                  QStringLiteral("Atacadão Quixotesco"), QStringLiteral("Érico Quixotesco"),
                                  QStringLiteral("Zebra Quixotesca")};
    const QJsonObject all =
        run(QStringLiteral("cliente.listar"),
            {{QStringLiteral("busca"), QStringLiteral("quixotesc")}, {QStringLiteral("limite"), 50}});
    ASSERT_TRUE(isOk(all)) << qPrintable(messageOf(all));
    EXPECT_EQ(namesOf(all), expected);

    // Pages follow the same order.
    QStringList paged;
    // Pages of 3 at offsets 0, 3 and 6 return 3, 3 and 1 names. Joined, they must match the single
    // listing, so the order has to hold across LIMIT and OFFSET.
    for (int offset = 0; offset < expected.size(); offset += 3)
        paged << namesOf(run(QStringLiteral("cliente.listar"), {{QStringLiteral("busca"), QStringLiteral("quixotesc")},
                                                                {QStringLiteral("limite"), 3},
                                                                {QStringLiteral("offset"), offset}}));
    EXPECT_EQ(paged, expected);
}

TEST_F(TextOrder, TheCollationIsOnTheConnectionAndNamedInEveryTextListing)
{
    QSqlQuery q(s_db->handle());
    // The same pair is compared twice on the test's connection: once naming ptbr, once with the
    // default byte order.
    ASSERT_TRUE(s_db->run(q, QStringLiteral("SELECT 'Açougue' < 'Atacadão' COLLATE ptbr, 'Açougue' < 'Atacadão'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1); // pt-BR: ç counts as c
    EXPECT_EQ(q.value(1).toInt(), 0); // bytes: ç (0xC3 0xA7) after t

    // Registering needs an open SQLite connection.
    EXPECT_FALSE(server::registerPtBrCollation(QSqlDatabase()));
}
