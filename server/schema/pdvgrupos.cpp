// Which product groups the point of sale shows: a flag per category,
// visible by default. The demo company gets a few more groups, some hidden,
// one with no products and one whose products are all inactive.

#include "server/schemapart.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

bool seed(SeedContext &s)
{
    QSqlQuery q(s.db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM produto_categoria WHERE empresa_cod = 1"));
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
        return true; // no demo company: nothing to add
    SeedStatement category(s, QStringLiteral("INSERT INTO produto_categoria (empresa_cod, nome, pdvfood) "
                                             "VALUES (1, ?, ?)"));
    if (!category.run({QStringLiteral("Açougue"), 1}) || !category.run({QStringLiteral("Sazonais"), 0}))
        return false;
    const qint64 seasonal = category.lastId();
    // Two inactive hardware products become the seasonal group's only ones.
    return s.exec(QStringLiteral("UPDATE produto SET codctaprd = ?, categoria = 'Sazonais' WHERE cod IN "
                                 "(SELECT p.cod FROM produto p JOIN produto_categoria c ON c.cod = p.codctaprd "
                                 "WHERE p.empresa_cod = 1 AND p.ativo = 0 AND c.nome = 'Ferragens' "
                                 "ORDER BY p.cod LIMIT 2)"),
                  {seasonal})
           && s.exec(QStringLiteral("UPDATE produto_categoria SET pdvfood = 0 WHERE empresa_cod = 1 "
                                    "AND nome IN ('Serviços', 'Utilidades')"));
}

const SchemaPart kPart{
    "pdvgrupos",
    25,
    {{
        QStringLiteral("ALTER TABLE produto_categoria ADD COLUMN pdvfood INTEGER NOT NULL DEFAULT 1"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
