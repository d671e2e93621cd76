// The fiscal code tables a tax rule picks its codes from, each of the
// session's company: CFOP (cfop), CST ICMS and CSOSN (csticms), CST IPI
// (cstipi), CST PIS/COFINS (cstpiscofins) and goods origin (origemprd).
// Codes are unique in their table; `novo` of an existing code is refused,
// never turned into a change; a code that a tax rule uses can be neither
// deleted nor renamed.

#include "server/collation.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace orvala::server {

namespace {

// Describes one fiscal code table. The generic list, create, change and delete functions read
// everything table-specific from these fields, so the five tables share one code path.
struct CodeTable
{
    const char *table;
    const char *keyField;  // identifies a row in alterar and excluir (column and wire name)
    bool textKey;          // the key is the code itself (text)
    const char *codeField; // what a tax rule stores (column and wire name)
    bool numericCode;      // CFOP: a four-digit number
    int codeLimit;         // longest text code
    const char *codeLabel; // "CFOP", "CST ICMS"
    const char *notFound;  // "CFOP não encontrado"
    const char *duplicate; // "%1 já cadastrado"
    // rulesUsing splits this on ", " exactly, so the column names must be separated by a comma and
    // one space.
    const char *usedBy;    // the rule columns that hold the code
};

// CFOP rows are named by `id`; the code lives in `codop` as a number from 1000 to 9999.
const CodeTable kCfop{"cfop",
                      "id",
                      false,
                      "codop",
                      true,
                      4,
                      "CFOP",
                      "CFOP não encontrado",
                      "CFOP %1 já cadastrado",
                      "cfop, cfop_f, cfop_st"};
const CodeTable kCstIcms{"cst_icms",
                         "id",
                         false,
                         "codtrib",
                         false,
                         4,
                         "CST ICMS",
                         "CST ICMS não encontrado",
                         "CST ICMS %1 já cadastrado",
                         "tribicms, tribicms_st, tribicms_fs"};
// CST IPI rows are named by `cod`, while the code lives in the `id` column; key and code differ,
// so listings show both.
const CodeTable kCstIpi{
    "cst_ipi", "cod", false, "id", false, 3, "CST IPI", "CST IPI não encontrado", "CST IPI %1 já cadastrado", "cstipi"};
// CST PIS/COFINS uses `id` both as key and as code (text). changeCode therefore never changes the
// code, and its not-found text carries the key through %1.
const CodeTable kCstPisCofins{"cst_piscofins",
                              "id",
                              true,
                              "id",
                              false,
                              2,
                              "CST PIS/COFINS",
                              "CST PIS/COFINS %1 não encontrado",
                              "CST PIS/COFINS %1 já cadastrado",
                              "cstpis, cstcofins"};
// Goods origin: rows named by `id`, codes of up to two characters in `codigo`.
const CodeTable kOrigin{"origem_produto",          "id",  false, "codigo", false, 2, "Origem", "Origem não encontrada",
                        "Origem %1 já cadastrada", "orig"};

// Longest accepted `nome`, counted after trimming.
constexpr int kMaxName = 300;

// These names are written into SQL text; they come only from the constant CodeTables, while
// request values are always bound as parameters.
QString table(const CodeTable &t)
{
    return QString::fromLatin1(t.table);
}
QString keyField(const CodeTable &t)
{
    return QString::fromLatin1(t.keyField);
}
QString codeField(const CodeTable &t)
{
    return QString::fromLatin1(t.codeField);
}

// listar: `busca` on the code (as text) or the name (case and accents
// ignored); `limit` (1–1000; without it every row). By code.
Reply listCodes(CommandContext &ctx, const CodeTable &t)
{
    Params p(ctx.data);
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    // -1 when `limit` is absent; the `limit > 0` test below then adds no LIMIT clause.
    const qint64 limit = p.integer(QStringLiteral("limit"), -1, 1, 1000);
    if (!p.ok())
        return Envelope::failure(p.error());
    QStringList columns{codeField(t), QStringLiteral("nome")};
    // The key column is listed only when it differs from the code column; for CST PIS/COFINS both
    // are `id`, so the column appears once.
    if (QLatin1String(t.keyField) != QLatin1String(t.codeField))
        columns.prepend(keyField(t));
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE empresa_cod = ?").arg(columns.join(QStringLiteral(", ")), table(t));
    QVariantList values{ctx.empresaCod()};
    if (!busca.isEmpty()) {
        // The CAST lets a numeric CFOP match typed digits; fold(nome) is compared with the folded
        // search so case and accents are ignored. Both patterns use backslash as the escape
        // character.
        sql += QStringLiteral(" AND (CAST(%1 AS TEXT) LIKE ? ESCAPE '\\' OR fold(nome) LIKE ? ESCAPE '\\')")
                   .arg(codeField(t));
        values << containsPattern(busca) << containsPattern(foldText(busca));
    }
    // Numeric codes by number; text codes by length first ("00" … "90",
    // then "101" …).
    sql += t.numericCode ? QStringLiteral(" ORDER BY %1").arg(codeField(t))
                         : QStringLiteral(" ORDER BY length(%1), %1").arg(codeField(t));
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << limit;
    }
    QSqlQuery *q = ctx.services.db.cached(sql, values);
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("items"), Database::rowsJson(*q));
}

// The request's code: a four-digit number for CFOP, else a trimmed text of
// at most `codeLimit` characters.
std::optional<Envelope> readCode(CommandContext &ctx, const CodeTable &t, const QString &field, QVariant &code)
{
    const QJsonValue v = ctx.data.value(field);
    const QString label = QString::fromLatin1(t.codeLabel);
    // CFOP must be a JSON integer from 1000 to 9999: 5102 is accepted, 510.2 is refused as not
    // whole, 999 as not having four digits.
    if (t.numericCode) {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d))
            return Envelope::failure(QStringLiteral("Código %1 deve ser um número inteiro").arg(label));
        if (d < 1000 || d > 9999)
            return Envelope::failure(QStringLiteral("Código %1 deve ter 4 dígitos").arg(label));
        code = qint64(d);
        return std::nullopt;
    }
    // Missing or null codes get "obrigatório"; any other non-string type gets "deve ser texto".
    if (!v.isString())
        return Envelope::failure(v.isUndefined() || v.isNull() ? QStringLiteral("Código %1 é obrigatório").arg(label)
                                                               : QStringLiteral("Código %1 deve ser texto").arg(label));
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return Envelope::failure(QStringLiteral("Código %1 é obrigatório").arg(label));
    // The length is counted after trimming; e.g. for CST IPI (limit 3), "0501" is refused.
    if (text.size() > t.codeLimit)
        return Envelope::failure(
            QStringLiteral("Código %1 deve ter no máximo %2 caracteres").arg(label).arg(t.codeLimit));
    code = text;
    return std::nullopt;
}

// Reads `nome`: a wrong type, an empty value after trimming, or more than kMaxName characters each
// get their own message.
std::optional<Envelope> readName(CommandContext &ctx, QString &name)
{
    Params p(ctx.data);
    name = p.text(QStringLiteral("nome"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(QStringLiteral("Descrição deve ser texto"));
    if (name.isEmpty())
        return Envelope::failure(QStringLiteral("Descrição é obrigatória"));
    if (name.size() > kMaxName)
        return Envelope::failure(QStringLiteral("Descrição muito longa (máx. %1 caracteres)").arg(kMaxName));
    return std::nullopt;
}

// The row the request's key names, when it is the company's: its key as
// bound in SQL and its code.
std::optional<Envelope> findRow(CommandContext &ctx, const CodeTable &t, QVariant &key, QVariant &code)
{
    const QJsonValue v = ctx.data.value(keyField(t));
    // A text key is the trimmed string; other keys are integers of at least 1 read through Params.
    if (t.textKey) {
        if (!v.isString() || v.toString().trimmed().isEmpty())
            return Envelope::failure(QStringLiteral("Código %1 é obrigatório").arg(QLatin1String(t.codeLabel)));
        key = v.toString().trimmed();
    } else {
        Params p(ctx.data);
        key = p.integer(keyField(t), 1, std::numeric_limits<qint64>::max() / 2);
        if (!p.ok())
            return Envelope::failure(p.error());
    }
    // Filtering on the company makes another company's row read as not found.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND empresa_cod = ?").arg(codeField(t), table(t), keyField(t)),
        {key, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next()) {
        const QString notFound = QString::fromUtf8(t.notFound);
        // Only texts with a placeholder get the key filled in; the others are sent as they stand.
        return Envelope::failure(notFound.contains(u'%') ? notFound.arg(key.toString()) : notFound);
    }
    code = q->value(0);
    return std::nullopt;
}

// How many of the company's rules hold `code`.
std::optional<qint64> rulesUsing(CommandContext &ctx, const CodeTable &t, const QVariant &code)
{
    // E.g. kCfop builds "cfop = ? OR cfop_f = ? OR cfop_st = ?", binding the code once per column
    // after the company.
    const QStringList columns = QString::fromLatin1(t.usedBy).split(QStringLiteral(", "));
    QStringList tests;
    QVariantList values{ctx.empresaCod()};
    for (const QString &c : columns) {
        tests << c + QStringLiteral(" = ?");
        values << code;
    }
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COUNT(*) FROM tributacao WHERE empresa_cod = ? AND (%1)").arg(tests.join(u" OR ")),
        values);
    // No value means a database failure, so callers can tell it from a count of 0.
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

std::optional<Envelope> refuseInUse(CommandContext &ctx, const CodeTable &t, const QVariant &code)
{
    const std::optional<qint64> used = rulesUsing(ctx, t, code);
    if (!used)
        return Envelope::failure(Database::internalError());
    // E.g. "CFOP 5102 usado por 2 tributação(ões)".
    if (*used > 0)
        return Envelope::failure(QStringLiteral("%1 %2 usado por %3 tributação(ões)")
                                     .arg(QLatin1String(t.codeLabel), code.toString())
                                     .arg(*used));
    return std::nullopt;
}

// Whether `code` is taken in the company's table by a row other than `self`.
std::optional<Envelope> refuseTaken(CommandContext &ctx, const CodeTable &t, const QVariant &code, const QVariant &self)
{
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE empresa_cod = ? AND %2 = ?").arg(table(t), codeField(t));
    QVariantList values{ctx.empresaCod(), code};
    // On create `self` is invalid, so any row holding the code refuses; on change the row's own
    // key is excluded.
    if (self.isValid()) {
        sql += QStringLiteral(" AND %1 <> ?").arg(keyField(t));
        values << self;
    }
    QSqlQuery *q = ctx.services.db.cached(sql, values);
    if (!q)
        return Envelope::failure(Database::internalError());
    if (q->next())
        return Envelope::failure(QString::fromUtf8(t.duplicate).arg(code.toString()));
    return std::nullopt;
}

// Order: read the code, then the name, then refuse a taken code, then insert.
Reply createCode(CommandContext &ctx, const CodeTable &t)
{
    QVariant code;
    if (auto refused = readCode(ctx, t, codeField(t), code))
        return *refused;
    QString name;
    if (auto refused = readName(ctx, name))
        return *refused;
    if (auto refused = refuseTaken(ctx, t, code, QVariant()))
        return *refused;
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(
            q, QStringLiteral("INSERT INTO %1 (empresa_cod, %2, nome) VALUES (?, ?, ?)").arg(table(t), codeField(t)),
            {ctx.empresaCod(), code, name}))
        return Envelope::failure(Database::internalError());
    // For a text key the code itself is the key, so it is returned in place of the inserted row
    // id.
    const QJsonValue key = t.textKey ? QJsonValue(code.toString()) : QJsonValue(q.lastInsertId().toLongLong());
    return Envelope::success(QJsonObject{{keyField(t), key}}, QStringLiteral("Cadastrado com sucesso"));
}

// alterar: the row named by its key gets the code and name sent. Where the
// key is the code itself (CST PIS/COFINS) only the name changes.
Reply changeCode(CommandContext &ctx, const CodeTable &t)
{
    QVariant key;
    QVariant stored;
    if (auto refused = findRow(ctx, t, key, stored))
        return *refused;
    QVariant code = stored;
    // For text-key tables the code stays the stored one, so `code != stored` is false and only the
    // name is updated.
    if (!t.textKey) {
        if (auto refused = readCode(ctx, t, codeField(t), code))
            return *refused;
    }
    QString name;
    if (auto refused = readName(ctx, name))
        return *refused;
    // Rules hold the code value itself, not the row key, so a rename is refused while any rule
    // holds the old code; the new code must also be free in the table.
    if (code != stored) {
        if (auto refused = refuseTaken(ctx, t, code, key))
            return *refused;
        if (auto refused = refuseInUse(ctx, t, stored))
            return *refused;
    }
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q,
                             QStringLiteral("UPDATE %1 SET %2 = ?, nome = ? WHERE %3 = ? AND empresa_cod = ?")
                                 .arg(table(t), codeField(t), keyField(t)),
                             {code, name, key, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{keyField(t), QJsonValue::fromVariant(key)}},
                             QStringLiteral("Alterado com sucesso"));
}

Reply deleteCode(CommandContext &ctx, const CodeTable &t)
{
    QVariant key;
    QVariant code;
    if (auto refused = findRow(ctx, t, key, code))
        return *refused;
    // Deletion is refused while any of the company's rules still hold this code.
    if (auto refused = refuseInUse(ctx, t, code))
        return *refused;
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(
            q, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND empresa_cod = ?").arg(table(t), keyField(t)),
            {key, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{keyField(t), QJsonValue::fromVariant(key)}},
                             QStringLiteral("Excluído com sucesso"));
}

// Taking the CodeTable as a reference template argument turns each table and action into a plain
// function whose address fits a CommandTable entry.
template <const CodeTable &T>
Reply listT(CommandContext &ctx)
{
    return listCodes(ctx, T);
}
template <const CodeTable &T>
Reply createT(CommandContext &ctx)
{
    return createCode(ctx, T);
}
template <const CodeTable &T>
Reply changeT(CommandContext &ctx)
{
    return changeCode(ctx, T);
}
template <const CodeTable &T>
Reply deleteT(CommandContext &ctx)
{
    return deleteCode(ctx, T);
}

// Every `listar` needs no permission beyond company access; `novo`, `alterar` and `excluir` carry
// "comercial.fiscal".
const CommandTable kTable{
    {"cfop.listar", Access::Company, &listT<kCfop>, nullptr},
    {"cfop.novo", Access::Company, &createT<kCfop>, "comercial.fiscal"},
    {"cfop.alterar", Access::Company, &changeT<kCfop>, "comercial.fiscal"},
    {"cfop.excluir", Access::Company, &deleteT<kCfop>, "comercial.fiscal"},
    {"csticms.listar", Access::Company, &listT<kCstIcms>, nullptr},
    {"csticms.novo", Access::Company, &createT<kCstIcms>, "comercial.fiscal"},
    {"csticms.alterar", Access::Company, &changeT<kCstIcms>, "comercial.fiscal"},
    {"csticms.excluir", Access::Company, &deleteT<kCstIcms>, "comercial.fiscal"},
    {"cstipi.listar", Access::Company, &listT<kCstIpi>, nullptr},
    {"cstipi.novo", Access::Company, &createT<kCstIpi>, "comercial.fiscal"},
    {"cstipi.alterar", Access::Company, &changeT<kCstIpi>, "comercial.fiscal"},
    {"cstipi.excluir", Access::Company, &deleteT<kCstIpi>, "comercial.fiscal"},
    {"cstpiscofins.listar", Access::Company, &listT<kCstPisCofins>, nullptr},
    {"cstpiscofins.novo", Access::Company, &createT<kCstPisCofins>, "comercial.fiscal"},
    {"cstpiscofins.alterar", Access::Company, &changeT<kCstPisCofins>, "comercial.fiscal"},
    {"cstpiscofins.excluir", Access::Company, &deleteT<kCstPisCofins>, "comercial.fiscal"},
    {"origemprd.listar", Access::Company, &listT<kOrigin>, nullptr},
    {"origemprd.novo", Access::Company, &createT<kOrigin>, "comercial.fiscal"},
    {"origemprd.alterar", Access::Company, &changeT<kOrigin>, "comercial.fiscal"},
    {"origemprd.excluir", Access::Company, &deleteT<kOrigin>, "comercial.fiscal"},
};

} // namespace

} // namespace orvala::server
