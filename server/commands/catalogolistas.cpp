// The catalogue's name lists, each of the session's company: units,
// categories and manufacturers of products, stock locations and movement
// types. Names are unique in a list (case and accents ignored); a row in use
// cannot be deleted.

#include "server/collation.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"
#include "server/productaccess.h"

#include <QSqlQuery>

#include <limits>

namespace orvala::server {

namespace {

// One entry per name list; listRows, readName, readKey, create, rename and remove build their SQL
// by putting its table and key text straight into the statement, so these fields must be plain
// column and table names.
struct NameList
{
    // Every helper filters this table by empresa_cod and reads or writes nome, so each listed
    // table needs both columns.
    const char *table;
    const char *key;       // key column, and the key's name on the wire
    const char *notFound;  // "Unidade %1 não encontrada"
    const char *duplicate; // "Unidade já cadastrada"
    // A COUNT query whose placeholders all take the same key; remove refuses the deletion when it
    // returns more than zero.
    const char *usedBy;    // how many rows use a key (bound `uses` times)
    // Number of placeholders in usedBy, and so how many times remove binds the key; it must match
    // the query, e.g. 2 for units.
    int uses;
    const char *inUse; // "Unidade em uso por %1 produto(s)"
};

// A unit is in use when any product names it in either codund or codundent, which is why its query
// has two placeholders and uses is 2.
const NameList kUnits{"unidade",
                      "cod",
                      "Unidade %1 não encontrada",
                      "Já existe uma unidade com este nome",
                      "SELECT COUNT(*) FROM produto WHERE codund = ? OR codundent = ?",
                      2,
                      "Unidade em uso por %1 produto(s)"};
const NameList kCategories{"produto_categoria",
                           "cod",
                           "Categoria %1 não encontrada",
                           "Já existe uma categoria com este nome",
                           "SELECT COUNT(*) FROM produto WHERE codctaprd = ?",
                           1,
                           "Categoria em uso por %1 produto(s)"};
const NameList kMakers{"fabricante",
                       "cod",
                       "Fabricante %1 não encontrado",
                       "Já existe um fabricante com este nome",
                       "SELECT COUNT(*) FROM produto WHERE codfbrcant = ?",
                       1,
                       "Fabricante em uso por %1 produto(s)"};
// Locations and types count stock movements rather than products, so one with any movement history
// can never be deleted.
const NameList kLocations{"local_estoque",
                          "cod",
                          "Local %1 não encontrado",
                          "Já existe um local com este nome",
                          "SELECT COUNT(*) FROM estoque_movimento WHERE codlcstq = ?",
                          1,
                          "Local possui %1 movimento(s)"};
// Types key on id rather than cod; since the key text is also the request and reply field name,
// clients send and receive id for this list.
const NameList kTypes{"tipo_movimento",
                      "id",
                      "Tipo %1 não encontrado",
                      "Já existe um tipo com este nome",
                      "SELECT COUNT(*) FROM estoque_movimento WHERE codtpmv = ?",
                      1,
                      "Tipo possui %1 movimento(s)"};

// Maximum name length in characters, checked after trimming; newUnit cuts its description to this
// length instead of refusing it.
constexpr int kMaxName = 100;

// The list's rows of the company, by name, with `columns`.
Reply listRows(CommandContext &ctx, const NameList &list, const QString &columns)
{
    // Ordering by nome under the ptbr collation, then by key, keeps rows whose names collate equal
    // in a fixed order; the columns text always comes from the callers below, never from the
    // request.
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT %1 FROM %2 WHERE empresa_cod = ? "
                                                         "ORDER BY nome COLLATE ptbr, %3")
                                              .arg(columns, QLatin1String(list.table), QLatin1String(list.key)),
                                          {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    // Every row of the company is returned at once, with no paging, under "items".
    return Envelope::success(QJsonObject(), QStringLiteral("items"), Database::rowsJson(*q));
}

// The trimmed `nome` of the request, refused when blank, too long or taken
// by another row (`self`) of the list.
std::optional<Envelope> readName(CommandContext &ctx, const NameList &list, qint64 self, QString &name)
{
    Params p(ctx.data);
    // Trimming happens before the checks, so "  Caixa  " is stored as "Caixa" and a name of only
    // spaces counts as blank.
    name = p.text(QStringLiteral("nome")).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (name.isEmpty())
        return Envelope::failure(QStringLiteral("Nome é obrigatório"));
    if (name.size() > kMaxName)
        return Envelope::failure(QStringLiteral("Nome muito longo (máx. %1 caracteres)").arg(kMaxName));
    // The clash test compares fold(nome) in SQL with foldText(name) here, so both folds must
    // produce the same text; the key <> self condition skips the row being renamed, so renaming
    // row 5 to "CAIXA" when it is already "Caixa" passes.
    QSqlQuery *q =
        ctx.services.db.cached(QStringLiteral("SELECT 1 FROM %1 WHERE empresa_cod = ? AND fold(nome) = ? AND %2 <> ?")
                                   .arg(QLatin1String(list.table), QLatin1String(list.key)),
                               {ctx.empresaCod(), foldText(name), self});
    if (!q)
        return Envelope::failure(Database::internalError());
    // Any matching row means another row of the company already holds the name.
    if (q->next())
        return Envelope::failure(QString::fromUtf8(list.duplicate));
    return std::nullopt;
}

// The key of the request when its row is the company's.
std::optional<Envelope> readKey(CommandContext &ctx, const NameList &list, qint64 &key)
{
    Params p(ctx.data);
    // The key must lie between 1 and half of qint64's maximum; a missing or out-of-range key fails
    // in Params before any query runs.
    key = p.integer(QLatin1String(list.key), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    // An empty answer means the lookup itself failed; false covers both a key that does not exist
    // and one owned by another company, and both get the same notFound message.
    const std::optional<bool> found = belongsToCompany(ctx, QLatin1String(list.table), QLatin1String(list.key), key);
    if (!found)
        return Envelope::failure(Database::internalError());
    if (!*found)
        return Envelope::failure(QString::fromUtf8(list.notFound).arg(key));
    return std::nullopt;
}

// Creates a row with the request's name (and `extra` columns); answers its key.
Reply create(CommandContext &ctx, const NameList &list, const QStringList &extraColumns = {},
             const QVariantList &extraValues = {})
{
    QString name;
    // self is 0, which readKey never accepts as a key, so every existing row of the company counts
    // when looking for a clash.
    if (auto refused = readName(ctx, list, 0, name))
        return *refused;
    // empresa_cod and nome always come first, so extraValues must follow extraColumns in the same
    // order; one "?" is generated per column, e.g. four for units.
    QStringList columns{QStringLiteral("empresa_cod"), QStringLiteral("nome")};
    columns << extraColumns;
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q,
                             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(QLatin1String(list.table), columns.join(QStringLiteral(", ")),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                             QVariantList{ctx.empresaCod(), name} + extraValues))
        return Envelope::failure(Database::internalError());
    // The new row's key is taken from lastInsertId and returned under the list's key name.
    return Envelope::success(QJsonObject{{QLatin1String(list.key), q.lastInsertId().toLongLong()}},
                             QStringLiteral("Cadastrado com sucesso"));
}

Reply rename(CommandContext &ctx, const NameList &list)
{
    // The key is read first so that readName can exclude this row from the clash check; the UPDATE
    // then filters by key alone, since readKey has already tied it to the company.
    qint64 key = 0;
    if (auto refused = readKey(ctx, list, key))
        return *refused;
    QString name;
    if (auto refused = readName(ctx, list, key, name))
        return *refused;
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q,
                             QStringLiteral("UPDATE %1 SET nome = ? WHERE %2 = ?")
                                 .arg(QLatin1String(list.table), QLatin1String(list.key)),
                             {name, key}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QLatin1String(list.key), key}}, QStringLiteral("Alterado com sucesso"));
}

Reply remove(CommandContext &ctx, const NameList &list)
{
    qint64 key = 0;
    if (auto refused = readKey(ctx, list, key))
        return *refused;
    // One copy of the key for each placeholder of usedBy.
    QVariantList uses;
    for (int i = 0; i < list.uses; ++i)
        uses << key;
    Database &db = ctx.services.db;
    QSqlQuery *count = db.cached(QString::fromLatin1(list.usedBy), uses);
    if (!count || !count->next())
        return Envelope::failure(Database::internalError());
    const qint64 used = count->value(0).toLongLong();
    // A category used by 3 products, for example, is refused with "Categoria em uso por 3
    // produto(s)".
    if (used > 0)
        return Envelope::failure(QString::fromUtf8(list.inUse).arg(used));
    QSqlQuery q(db.handle());
    if (!db.run(q,
                QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(list.table), QLatin1String(list.key)),
                {key}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QLatin1String(list.key), key}}, QStringLiteral("Excluído com sucesso"));
}

Reply listUnits(CommandContext &ctx)
{
    // Units also return their description and tipn, which the other lists do not have.
    return listRows(ctx, kUnits, QStringLiteral("cod, nome, nomedsc, tipn"));
}

// und.novo: `nome`, `nomedsc` (optional), `tipn` (optional, "I").
Reply newUnit(CommandContext &ctx)
{
    Params p(ctx.data);
    // Optional and never refused: a missing description becomes empty, and a long one is cut to
    // 100 characters.
    const QString description = p.text(QStringLiteral("nomedsc"), QString()).trimmed().left(kMaxName);
    // Trimmed, upper-cased and cut to one character, so " e " becomes "E"; a blank value becomes
    // empty here and falls back to "I" below.
    const QString kind = p.text(QStringLiteral("tipn"), QStringLiteral("I")).trimmed().toUpper().left(1);
    if (!p.ok())
        return Envelope::failure(p.error());
    // These two columns follow empresa_cod and nome in the INSERT that create builds.
    return create(ctx, kUnits, {QStringLiteral("nomedsc"), QStringLiteral("tipn")},
                  {description, kind.isEmpty() ? QStringLiteral("I") : kind});
}

Reply deleteUnit(CommandContext &ctx)
{
    return remove(ctx, kUnits);
}

Reply listCategories(CommandContext &ctx)
{
    // Categories and makers have no rename command; a name can only be added or, when unused,
    // deleted.
    return listRows(ctx, kCategories, QStringLiteral("cod, nome"));
}

Reply newCategory(CommandContext &ctx)
{
    return create(ctx, kCategories);
}

Reply deleteCategory(CommandContext &ctx)
{
    return remove(ctx, kCategories);
}

Reply listMakers(CommandContext &ctx)
{
    return listRows(ctx, kMakers, QStringLiteral("cod, nome"));
}

Reply newMaker(CommandContext &ctx)
{
    return create(ctx, kMakers);
}

Reply deleteMaker(CommandContext &ctx)
{
    return remove(ctx, kMakers);
}

// estoque.loclistar: `pagina` (from 1), `limite` (1–500, 200); each location
// with its number of movements and the balance of all products in it.
Reply listLocations(CommandContext &ctx)
{
    Params p(ctx.data);
    // pagina defaults to 1 and must be at most one million; limite defaults to 200.
    const qint64 pagina = p.integer(QStringLiteral("pagina"), 1, 1, 1'000'000);
    const qint64 limite = p.integer(QStringLiteral("limite"), 200, 1, 500);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT COUNT(*) FROM local_estoque WHERE empresa_cod = ?"), {ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    // total counts all of the company's locations, whatever the page, so the client can work out
    // how many pages exist.
    const qint64 total = q->value(0).toLongLong();
    // The LEFT JOIN keeps locations with no movements, giving them a count of 0 and, through
    // COALESCE, a balance of 0; the balance is entries minus exits rounded to 4 places, and page 3
    // with limite 200 skips 400 rows.
    q = db.cached(QStringLiteral("SELECT l.cod, l.nome, COUNT(m.cod) AS total_movimentos, "
                                 "ROUND(COALESCE(SUM(m.qtdent - m.qtdesda), 0), 4) AS saldo_geral "
                                 "FROM local_estoque l LEFT JOIN estoque_movimento m ON m.codlcstq = l.cod "
                                 "WHERE l.empresa_cod = ? GROUP BY l.cod ORDER BY l.nome COLLATE ptbr, l.cod "
                                 "LIMIT ? OFFSET ?"),
                  {ctx.empresaCod(), limite, (pagina - 1) * limite});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("items"),
                             Database::rowsJson(*q));
}

Reply newLocation(CommandContext &ctx)
{
    return create(ctx, kLocations);
}

Reply renameLocation(CommandContext &ctx)
{
    // Only locations and types have rename commands.
    return rename(ctx, kLocations);
}

Reply deleteLocation(CommandContext &ctx)
{
    return remove(ctx, kLocations);
}

Reply listTypes(CommandContext &ctx)
{
    return listRows(ctx, kTypes, QStringLiteral("id, nome"));
}

Reply newType(CommandContext &ctx)
{
    return create(ctx, kTypes);
}

Reply renameType(CommandContext &ctx)
{
    return rename(ctx, kTypes);
}

Reply deleteType(CommandContext &ctx)
{
    return remove(ctx, kTypes);
}

const CommandTable kTable{
    {"produto.listarunidades", Access::Company, &listUnits, nullptr},
    {"und.listar", Access::Company, &listUnits, nullptr},
    {"und.novo", Access::Company, &newUnit, "estoque.produtos"},
    {"und.excluir", Access::Company, &deleteUnit, "estoque.produtos"},
    {"produto.listarcategorias", Access::Company, &listCategories, nullptr},
    {"produto.novacategoria", Access::Company, &newCategory, "estoque.produtos"},
    {"produto.excluircategoria", Access::Company, &deleteCategory, "estoque.produtos"},
    {"produto.listarfabricantes", Access::Company, &listMakers, nullptr},
    {"produto.novofabricante", Access::Company, &newMaker, "estoque.produtos"},
    {"produto.excluirfabricante", Access::Company, &deleteMaker, "estoque.produtos"},
    {"estoque.loclistar", Access::Company, &listLocations, nullptr},
    {"estoque.locnovo", Access::Company, &newLocation, "estoque.config"},
    {"estoque.localterar", Access::Company, &renameLocation, "estoque.config"},
    {"estoque.locexcluir", Access::Company, &deleteLocation, "estoque.config"},
    {"tpmv.listar", Access::Company, &listTypes, nullptr},
    {"tpmv.novo", Access::Company, &newType, "estoque.config"},
    {"tpmv.alterar", Access::Company, &renameType, "estoque.config"},
    {"tpmv.excluir", Access::Company, &deleteType, "estoque.config"},
};

} // namespace

} // namespace orvala::server
