// trib: the company's tax rules, which products point to by `codtrib`: the
// list (whole, or paged by `pagina` or `offset`), one rule, create, change
// and delete. Both the Sales and the Inventory module edit them.

#include "server/collation.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"
#include "server/productaccess.h"

#include <QJsonArray>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace orvala::server {

namespace {

// Chooses both the check readField applies and how readRule treats a null: only Name, Cst and Cfop
// pass a null on to readField, and every other kind skips it.
enum class Kind {
    Name,  // required text
    Text,  // text (null: the column's default)
    Cst,   // a code as text; empty or null is stored as NULL
    Code,  // a small whole number (regime, kind)
    Cfop,  // a four-digit whole number, or null (0 counts as null)
    Rate,  // a percentage, 0 to 100
    Value, // an amount from 0
    Flag,  // true/false (or 1/0)
};

// One row of the rule schema. The same entry drives reading the request, naming the SQL column and
// building the refusal.
struct RuleField
{
    const char *key; // the record's name and its column
    Kind kind;
    const char *label; // names the field in a refusal
    // Only Name, Text and Cst read this. The other kinds leave it at 0 and never consult it.
    int limit = 0;     // texts: the longest accepted
};

// The order here is the column order of INSERT and UPDATE. When several fields are wrong, the
// first bad one in this order is the one refused.
const RuleField kRuleFields[] = {
    {"nome", Kind::Name, "Nome", 120},
    {"natop", Kind::Text, "Natureza da Operação", 120},
    {"regime", Kind::Code, "Regime Tributário"},
    {"tipo", Kind::Code, "Tipo de Item"},
    {"orig", Kind::Text, "Origem do Produto", 4},
    {"tribicms", Kind::Cst, "CST / CSOSN ICMS", 4},
    {"tipicms", Kind::Code, "Tipo ICMS"},
    {"icms", Kind::Rate, "Alíq. ICMS (%)"},
    {"subicms", Kind::Rate, "Sub ICMS (%)"},
    {"bcicms", Kind::Rate, "BC ICMS (%)"},
    {"tribicms_st", Kind::Cst, "CST ICMS ST", 4},
    {"tribicms_fs", Kind::Cst, "CST ICMS FS", 4},
    {"cfop", Kind::Cfop, "CFOP Principal"},
    {"cfop_f", Kind::Cfop, "CFOP Fora do Estado"},
    {"cfop_st", Kind::Cfop, "CFOP Substituição Trib."},
    {"cfopaut", Kind::Flag, "CFOP Automático"},
    {"cstipi", Kind::Cst, "CST IPI", 4},
    {"ipi", Kind::Rate, "Alíq. IPI (%)"},
    {"cstpis", Kind::Cst, "CST PIS", 4},
    {"pis", Kind::Rate, "Alíq. PIS (%)"},
    {"cstcofins", Kind::Cst, "CST COFINS", 4},
    {"cofins", Kind::Rate, "Alíq. COFINS (%)"},
    {"iss", Kind::Rate, "ISS (%)"},
    {"aliq_icms_cte", Kind::Rate, "Alíq. ICMS CTE (%)"},
    {"aliqcupom", Kind::Text, "Alíq. Cupom", 10},
    {"vl_fethab", Kind::Value, "VL FETHAB"},
    {"vl_iago", Kind::Value, "VL IAGO"},
};

// listar and obter both use this, so they return the same columns. total_produtos counts every
// produto row whose codtrib equals the rule's id.
const char kColumns[] =
    "t.id, t.empresa_cod AS codemp, t.nome, t.natop, t.regime, t.tipo, t.orig, t.tribicms, t.tipicms, t.icms, "
    "t.subicms, t.bcicms, t.tribicms_st, t.tribicms_fs, t.cfop, t.cfop_f, t.cfop_st, t.cfopaut, t.cstipi, t.ipi, "
    "t.cstpis, t.pis, t.cstcofins, t.cofins, t.iss, t.aliq_icms_cte, t.aliqcupom, t.vl_fethab, t.vl_iago, "
    "(SELECT COUNT(*) FROM produto p WHERE p.codtrib = t.id) AS total_produtos";

// The failure also carries data.campo set to the field's key, e.g. {"campo": "icms"}, so a refusal
// names the input that was wrong.
Envelope refuse(const RuleField &f, const QString &message)
{
    Envelope e = Envelope::failure(message);
    e.data = QJsonObject{{QStringLiteral("campo"), QLatin1String(f.key)}};
    return e;
}

// Reads one field of the request into `stored` (a null QVariant for NULL).
std::optional<Envelope> readField(const RuleField &f, const QJsonValue &v, QVariant &stored)
{
    const QString label = QString::fromUtf8(f.label);
    switch (f.kind) {
    case Kind::Name:
    case Kind::Text:
    case Kind::Cst: {
        // Anything but a string or null is refused. A null falls through and toString gives an
        // empty text, so a null Name is refused as missing and a null Cst becomes NULL.
        if (!v.isString() && !v.isNull())
            return refuse(f, QStringLiteral("%1 deve ser texto").arg(label));
        const QString text = v.toString().trimmed();
        if (f.kind == Kind::Name && text.isEmpty())
            return refuse(f, QStringLiteral("Nome é obrigatório"));
        // Length is counted after trimming, in QString units. A 121-character nome is refused, and
        // so is a 5-character orig against its limit of 4.
        if (text.size() > f.limit)
            return refuse(f, QStringLiteral("%1 muito longo (máx. %2 caracteres)").arg(label).arg(f.limit));
        // Only Cst turns an empty text into NULL. An empty Text is stored as an empty string.
        if (f.kind == Kind::Cst && text.isEmpty())
            stored = QVariant();
        else
            stored = text;
        return std::nullopt;
    }
    case Kind::Code:
    case Kind::Cfop: {
        // A null CFOP clears the column. A null Code never gets here, because readRule skips it.
        if (f.kind == Kind::Cfop && v.isNull()) {
            stored = QVariant();
            return std::nullopt;
        }
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d))
            return refuse(f, QStringLiteral("%1 deve ser um número inteiro").arg(label));
        if (f.kind == Kind::Code) {
            if (d < 0 || d > 99)
                return refuse(f, QStringLiteral("%1 fora do intervalo permitido (0 a 99)").arg(label));
            stored = qint64(d);
        } else if (d == 0) {
            stored = QVariant();
        } else if (d < 1000 || d > 9999) {
            return refuse(f, QStringLiteral("%1 deve ter 4 dígitos").arg(label));
        } else {
            stored = qint64(d);
        }
        return std::nullopt;
    }
    case Kind::Rate:
    case Kind::Value: {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d))
            return refuse(f, QStringLiteral("%1 deve ser um número").arg(label));
        // Both bounds are accepted: 0 and 100 pass, while -1 and 100.01 are refused.
        if (f.kind == Kind::Rate && (d < 0 || d > 100))
            return refuse(f, QStringLiteral("%1 deve estar entre 0 e 100").arg(label));
        // Values are accepted from 0 up to 1e9 inclusive.
        if (f.kind == Kind::Value && (d < 0 || d > 1e9))
            return refuse(f, QStringLiteral("%1 não pode ser negativo").arg(label));
        stored = d;
        return std::nullopt;
    }
    case Kind::Flag:
        // true and false store 1 and 0, and the numbers 1 and 0 store themselves. 0.5, 2 or a
        // string are refused.
        if (v.isBool())
            stored = v.toBool() ? 1 : 0;
        else if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
            stored = v.toInt();
        else
            return refuse(f, QStringLiteral("%1 deve ser verdadeiro ou falso").arg(label));
        return std::nullopt;
    }
    // Reached only for a Kind the switch does not handle; then nothing is stored and nothing is
    // refused.
    return std::nullopt;
}

// The fields sent (all of them, the name required, for a new rule), as
// columns and values.
std::optional<Envelope> readRule(const QJsonObject &data, bool creating, QStringList &columns, QVariantList &values)
{
    for (const RuleField &f : kRuleFields) {
        const QJsonValue v = data.value(QLatin1String(f.key));
        // Example: an absent key keeps the stored value, and "icms": null is skipped as well,
        // keeping the stored rate. "cfop": null reaches readField and clears the column.
        if (v.isUndefined() || (v.isNull() && f.kind != Kind::Cst && f.kind != Kind::Cfop && f.kind != Kind::Name)) {
            // Only an absent nome gets here on create. A null nome goes on to readField and is
            // refused there.
            if (f.kind == Kind::Name && creating)
                return refuse(f, QStringLiteral("Nome é obrigatório"));
            continue; // the stored value (or the column's default) stays
        }
        QVariant stored;
        // The first refusal ends the loop, so columns and values are then left part-filled and
        // unused.
        if (auto refused = readField(f, v, stored))
            return refused;
        // The two lists grow together, one entry per accepted field, which keeps each placeholder
        // paired with its value.
        columns << QString::fromLatin1(f.key);
        values << stored;
    }
    return std::nullopt;
}

// Whether the session's user may change tax rules: from the Sales fiscal
// screens or from the Inventory catalogue.
std::optional<Envelope> checkWriter(CommandContext &ctx)
{
    // One matching row is enough: the profile needs either function, not both.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT 1 FROM usuario u JOIN perfil_funcao pf ON pf.perfil_cod = u.perfil_cod "
                       "WHERE u.cod = ? AND pf.funcao_cod IN ('comercial.fiscal', 'estoque.produtos')"),
        {ctx.usuarioCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    // This refusal covers a profile holding neither function, and also a usuarioCod with no
    // usuario row.
    if (!q->next())
        return Envelope::failure(QStringLiteral("Usuário sem permissão para alterar tributações"));
    return std::nullopt;
}

// The request's `id` when it is one of the company's rules.
std::optional<Envelope> readId(CommandContext &ctx, qint64 &id)
{
    Params p(ctx.data);
    // The id must lie between 1 and max/2. An absent, zero or negative id fails in Params before
    // any lookup.
    id = p.integer(QStringLiteral("id"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    // An empty optional means the lookup itself failed. false means the id is not one of this
    // company's rules.
    const std::optional<bool> found = belongsToCompany(ctx, QStringLiteral("tributacao"), QStringLiteral("id"), id);
    if (!found)
        return Envelope::failure(Database::internalError());
    if (!*found)
        return Envelope::failure(QStringLiteral("Tributação %1 não encontrada").arg(id));
    return std::nullopt;
}

// listar: `busca` (on the name, case and accents ignored), `limite` (1–500;
// without it every rule), the page as a 1-based `pagina` or an `offset`.
// By name; `total` counts every rule matching.
Reply listar(CommandContext &ctx)
{
    Params p(ctx.data);
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    // The default -1 means no limit: the whole list is returned, and pagina and offset are
    // ignored.
    const qint64 limite = p.integer(QStringLiteral("limite"), -1, 1, 500);
    const qint64 pagina = p.integer(QStringLiteral("pagina"), 1, 1, 1'000'000);
    // The default -1 means the page is taken from pagina. Any offset from 0 upward overrides the
    // page.
    const qint64 offset = p.integer(QStringLiteral("offset"), -1, 0, std::numeric_limits<int>::max());
    if (!p.ok())
        return Envelope::failure(p.error());
    QString where = QStringLiteral(" FROM tributacao t WHERE t.empresa_cod = ?");
    QVariantList filter{ctx.empresaCod()};
    if (!busca.isEmpty()) {
        where += QStringLiteral(" AND fold(t.nome) LIKE ? ESCAPE '\\'");
        filter << containsPattern(foldText(busca));
    }
    Database &db = ctx.services.db;
    // The count uses the same WHERE and bindings as the page query, so total covers every match
    // and not only the returned page.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*)") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    QVariantList values = filter;
    QString sql = QStringLiteral("SELECT ") + QLatin1String(kColumns) + where
                  + QStringLiteral(" ORDER BY t.nome COLLATE ptbr, t.id");
    if (limite > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        // Example: limite 50, pagina 3 and no offset skip 100 rows. Sending offset 10 as well
        // skips 10 instead.
        values << limite << (offset >= 0 ? offset : (pagina - 1) * limite);
    }
    // q is reused for the second query. The count was already read into total before this point.
    q = db.cached(sql, values);
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("items"),
                             Database::rowsJson(*q, {QStringLiteral("cfopaut")}));
}

// obter: `id` → `trib`.
Reply obter(CommandContext &ctx)
{
    qint64 id = 0;
    if (auto refused = readId(ctx, id))
        return *refused;
    // Filtering by id alone is enough here, because readId has already confirmed the rule belongs
    // to the session's company.
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT ") + QLatin1String(kColumns)
                                              + QStringLiteral(" FROM tributacao t WHERE t.id = ?"),
                                          {id});
    if (!q)
        return Envelope::failure(Database::internalError());
    const QJsonArray rows = Database::rows(*q, {QStringLiteral("cfopaut")});
    // Covers a row deleted between readId and this query.
    if (rows.isEmpty())
        return Envelope::failure(QStringLiteral("Tributação %1 não encontrada").arg(id));
    return Envelope::success(QJsonObject{{QStringLiteral("trib"), rows.first()}});
}

// novo creates a rule from the request and returns its new id. Permission is checked before
// validation, so an unauthorised user gets the permission refusal even when the body is bad.
Reply novo(CommandContext &ctx)
{
    if (auto refused = checkWriter(ctx))
        return *refused;
    QStringList columns;
    QVariantList values;
    if (auto refused = readRule(ctx.data, true, columns, values))
        return *refused;
    // empresa_cod goes first in both lists, keeping them aligned. The request cannot set it,
    // because it is not in kRuleFields.
    columns.prepend(QStringLiteral("empresa_cod"));
    values.prepend(ctx.empresaCod());
    QSqlQuery q(ctx.services.db.handle());
    // One "?" is generated per column; for example, three columns give "?, ?, ?".
    if (!ctx.services.db.run(q,
                             QStringLiteral("INSERT INTO tributacao (%1) VALUES (%2)")
                                 .arg(columns.join(QStringLiteral(", ")),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                             values))
        return Envelope::failure(Database::internalError());
    // lastInsertId on the same query object gives the id the database assigned to the new row.
    return Envelope::success(QJsonObject{{QStringLiteral("id"), q.lastInsertId().toLongLong()}},
                             QStringLiteral("Tributação cadastrada"));
}

// alterar: `id` and the fields to change; fields left out keep their value.
Reply alterar(CommandContext &ctx)
{
    if (auto refused = checkWriter(ctx))
        return *refused;
    qint64 id = 0;
    if (auto refused = readId(ctx, id))
        return *refused;
    QStringList columns;
    QVariantList values;
    if (auto refused = readRule(ctx.data, false, columns, values))
        return *refused;
    // If only id is sent, no UPDATE runs and the reply still reports success.
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString &c : std::as_const(columns))
            sets << c + QStringLiteral(" = ?");
        QSqlQuery q(ctx.services.db.handle());
        if (!ctx.services.db.run(q,
                                 QStringLiteral("UPDATE tributacao SET %1 WHERE id = ? AND empresa_cod = ?")
                                     .arg(sets.join(QStringLiteral(", "))),
                                 values + QVariantList{id, ctx.empresaCod()}))
            return Envelope::failure(Database::internalError());
    }
    return Envelope::success(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("Tributação atualizada"));
}

// excluir: `id`; a rule that products use stays.
Reply excluir(CommandContext &ctx)
{
    // Permission is checked before the id, so a user without rights gets that refusal whatever id
    // is sent.
    if (auto refused = checkWriter(ctx))
        return *refused;
    qint64 id = 0;
    if (auto refused = readId(ctx, id))
        return *refused;
    Database &db = ctx.services.db;
    // Any single product pointing at the id keeps the rule, and the count appears in the refusal,
    // e.g. "usada por 3 produto(s)".
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) FROM produto WHERE codtrib = ?"), {id});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 used = q->value(0).toLongLong();
    if (used > 0)
        return Envelope::failure(QStringLiteral("Tributação usada por %1 produto(s)").arg(used));
    QSqlQuery del(db.handle());
    // The company filter repeats the readId check inside the statement itself.
    if (!db.run(del, QStringLiteral("DELETE FROM tributacao WHERE id = ? AND empresa_cod = ?"), {id, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("Tributação excluída"));
}

// Each command needs a logged-in session on the company. None names a required function, so writes
// are gated by checkWriter instead.
const CommandTable kTable{
    {"trib.listar", Access::Company, &listar, nullptr},   {"trib.obter", Access::Company, &obter, nullptr},
    {"trib.novo", Access::Company, &novo, nullptr},       {"trib.alterar", Access::Company, &alterar, nullptr},
    {"trib.excluir", Access::Company, &excluir, nullptr},
};

} // namespace

} // namespace orvala::server
