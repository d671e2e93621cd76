// parametros: the company's sales parameters: read (`obter`, and
// `obterConfig` with the lists the settings choose from) and saved whole
// (`salvar`).

#include "server/commandtable.h"
#include "server/database.h"
#include "server/parametrosvenda.h"

#include <QJsonArray>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace orvala::server {

namespace {

using namespace parametrosvenda;

// The record as stored, every field present (its fallback when the company
// has none stored).
std::optional<QJsonObject> readRecord(CommandContext &ctx)
{
    // The order of allFields() sets both the column order of the SELECT and the index read by
    // q.value(i) further down, so the two stay aligned.
    const std::vector<Field> fields = allFields();
    QStringList columns;
    for (const Field &f : fields)
        columns << QString::fromLatin1(f.name);
    Database &db = ctx.services.db;
    QSqlQuery q(db.handle());
    // The column list comes from the field names, not from the request. The company is bound as a
    // value.
    if (!db.run(q, QStringLiteral("SELECT %1 FROM parametros_venda WHERE empresa_cod = ?").arg(columns.join(u',')),
                {ctx.empresaCod()}))
        return std::nullopt;
    // When the company has no stored row, stored is false and every field takes its fallbackValue.
    const bool stored = q.next();
    QJsonObject out{{QStringLiteral("empresa_cod"), ctx.empresaCod()}};
    int i = 0;
    for (const Field &f : fields) {
        // i advances for every field, even when nothing is stored, so that each field reads its
        // own column.
        const QVariant v = stored ? q.value(i) : QVariant();
        ++i;
        QJsonValue value = fallbackValue(f);
        // A NULL column keeps the fallback value as well.
        if (!v.isNull()) {
            switch (f.kind) {
            case Kind::Integer:
                // JSON numbers are doubles, so the stored integer is sent as one.
                value = static_cast<double>(v.toLongLong());
                break;
            case Kind::Real:
                value = v.toDouble();
                break;
            case Kind::Boolean:
                // Booleans are stored as integers: any non-zero value reads as true, and 0 reads
                // as false.
                value = v.toLongLong() != 0;
                break;
            case Kind::Text:
                value = v.toString();
                break;
            }
        }
        out.insert(QString::fromLatin1(f.name), value);
    }
    return out;
}

// Returns the record, with fallbacks filled in. It fails only when the query cannot run.
Reply obter(CommandContext &ctx)
{
    const std::optional<QJsonObject> record = readRecord(ctx);
    if (!record)
        return Envelope::failure(Database::internalError());
    return Envelope::success(*record);
}

// What a field may hold beyond its type: its label (named in a refusal),
// its range, and for an id the company's rows it must be one of (0: none).
struct Rule
{
    // Matched by exact string against a Field name by ruleOf.
    const char *name;
    const char *label;
    // Lower bound for numeric fields. It is unused for booleans and for ids with a lookup.
    double minimum;
    // Upper bound for numeric fields, or the maximum length in characters for text fields. For
    // example, "lcslvxml" accepts at most 260 characters.
    double maximum;
    // Binds the id first and then the session's company, so an id from another company is not
    // found.
    const char *lookup; // SELECT 1 … WHERE <key> = ? AND empresa_cod = ?
};

// A field of allFields() that has no entry here is skipped by salvar, so it cannot be saved
// through that command.
const Rule kRules[] = {
    {"idclientepadrao", "Cliente Padrão", 0, 0, "SELECT 1 FROM cliente WHERE cod = ? AND empresa_cod = ?"},
    {"idtbprc", "Tabela de Preço Padrão", 0, 0, "SELECT 1 FROM tabela_preco WHERE cod = ? AND empresa_cod = ?"},
    {"idlcstq", "Local de Estoque Padrão", 0, 0, "SELECT 1 FROM local_estoque WHERE cod = ? AND empresa_cod = ?"},
    {"idtipvnd", "Tipo de Venda", 0, 0, "SELECT 1 FROM tipo_venda WHERE cod = ? AND empresa_cod = ?"},
    {"idtipvndpdv", "Tipo de Venda PDV", 0, 0, "SELECT 1 FROM tipo_venda WHERE cod = ? AND empresa_cod = ?"},
    {"idfrmpgto", "Forma de Pgto Padrão", 0, 0, "SELECT 1 FROM forma_pagamento WHERE id = ? AND empresa_cod = ?"},
    {"codprzpgto", "Prazo de Pgto Padrão", 0, 0, "SELECT 1 FROM prazo_pagamento WHERE cod = ? AND empresa_cod = ?"},
    {"idcfop", "CFOP Padrão (Venda)", 0, 0, "SELECT 1 FROM cfop WHERE id = ? AND empresa_cod = ?"},
    {"dscmax", "Desconto Máximo", 0, 100, nullptr},
    {"casasdecimais", "Casas Decimais Qtde", 0, 6, nullptr},
    {"viasn", "Número de Vias", 1, 5, nullptr},
    {"frazeorc", "Frase do Orçamento / Rodapé", 0, 1000, nullptr},
    {"arredondar", "Arredondar Valores", 0, 0, nullptr},
    {"mprdoc", "Imprimir Documento", 0, 0, nullptr},
    {"tipmprnfce", "Tipo de Impressão NF-e", 0, 2, nullptr},
    {"lcslvxml", "Diretório de Salvamento XML", 0, 260, nullptr},
    {"nfevndabr", "Abrir NF-e ao Finalizar Venda", 0, 0, nullptr},
    {"trvtbpreco", "Travar Tabela de Preço", 0, 0, nullptr},
    {"trvvlrunit", "Travar Valor Unitário", 0, 0, nullptr},
    {"trvvlrunitmenor", "Travar Valor Unit. Menor que Tabela", 0, 0, nullptr},
    {"trvvlrunitpdv", "Travar Valor Unit. no PDV", 0, 0, nullptr},
    {"trvvlrdsc", "Travar Desconto", 0, 0, nullptr},
    {"trvvlrdscvnd", "Travar Desconto na Venda", 0, 0, nullptr},
    {"trvvlrtot", "Travar Valor Total", 0, 0, nullptr},
    {"ctrldscvnd", "Controlar Desconto na Venda", 0, 0, nullptr},
    {"pdvhbdesconto", "Habilitar Desconto no PDV", 0, 0, nullptr},
    {"pdvhbfaturar", "Habilitar Faturamento no PDV", 0, 0, nullptr},
    {"dscpdv", "Desconto Máximo PDV (%)", 0, 100, nullptr},
    {"bxstq", "Baixa de Estoque Automática", 0, 2, nullptr},
    {"liberavalorincorretos", "Liberar Valores Incorretos", 0, 0, nullptr},
    {"mprcupomautopdv", "Imprimir Cupom Automático (PDV)", 0, 0, nullptr},
    {"mprmatricialautopdv", "Imprimir Matricial Automático (PDV)", 0, 0, nullptr},
    {"prvmprautopdv", "Pré-visualizar antes de Imprimir (PDV)", 0, 0, nullptr},
    {"undpdv", "Usar Unidade de Medida no PDV", 0, 0, nullptr},
    {"metragem", "Controle de Metragem", 0, 0, nullptr},
    {"vlrminped", "Pedido Mínimo", 0, 1e9, nullptr},
    {"obsnfe", "Observação da NF-e", 0, 2000, nullptr},
};

// Linear search by name. Returns nullptr when the field has no rule.
const Rule *ruleOf(const char *name)
{
    for (const Rule &r : kRules) {
        if (qstrcmp(r.name, name) == 0)
            return &r;
    }
    return nullptr;
}

QString number(double value)
{
    // Twelve significant digits print 1e9 as "1000000000" and 100 as "100" in refusal messages,
    // rather than in exponent form.
    return QString::number(value, 'g', 12);
}

// The value to store for one field as sent, or the refusal.
struct Checked
{
    // Set only when error is empty.
    QVariant value;
    // Non-empty means a refusal; salvar returns it and the save stops.
    QString error;
};

// Dispatches on the field's kind. It returns either the value ready to bind or a refusal that
// names the field's label.
Checked check(CommandContext &ctx, const Field &f, const Rule &rule, const QJsonValue &v)
{
    const QString label = QString::fromUtf8(rule.label);
    switch (f.kind) {
    case Kind::Boolean:
        if (v.isBool())
            return {v.toBool() ? 1 : 0, {}};
        // The numbers 0 and 1 are also accepted. For example, 2 or 0.5 fall through to the refusal
        // below.
        if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
            return {static_cast<int>(v.toDouble()), {}};
        return {{}, QStringLiteral("%1: informe sim ou não").arg(label)};
    case Kind::Text: {
        if (!v.isString())
            return {{}, QStringLiteral("%1: informe um texto").arg(label)};
        const QString text = v.toString();
        // The size is counted in UTF-16 code units. For example, 1001 characters for "frazeorc"
        // are refused, with a message naming 1000.
        if (text.size() > rule.maximum)
            return {{}, QStringLiteral("%1: no máximo %2 caracteres").arg(label, number(rule.maximum))};
        return {text, {}};
    }
    case Kind::Integer:
    case Kind::Real: {
        // A non-numeric JSON value converts to 0, which is why isDouble is checked as well. NaN
        // and infinities are also refused.
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d))
            return {{}, QStringLiteral("%1: informe um número").arg(label)};
        // For example, 2.5 for "casasdecimais" is refused, while 2.0 is accepted.
        if (f.kind == Kind::Integer && d != std::trunc(d))
            return {{}, QStringLiteral("%1: informe um número inteiro").arg(label)};
        if (rule.lookup) {
            // The range is checked before the cast to qint64. A negative or very large id is
            // reported as not found.
            if (d < 0 || d > 1e15)
                return {{}, QStringLiteral("%1: código %2 não encontrado").arg(label, number(d))};
            const qint64 id = static_cast<qint64>(d);
            // 0 means no choice and is stored without a lookup.
            if (id == 0)
                return {0, {}};
            QSqlQuery *q = ctx.services.db.cached(QString::fromLatin1(rule.lookup), {id, ctx.empresaCod()});
            if (!q)
                return {{}, Database::internalError()};
            const bool found = q->next();
            // Releases the cached statement so that it can be reused.
            q->finish();
            if (!found)
                return {{}, QStringLiteral("%1: código %2 não encontrado").arg(label).arg(id)};
            return {id, {}};
        }
        // For example, "viasn" = 6 gives "informe um valor entre 1 e 5".
        if (d < rule.minimum || d > rule.maximum)
            return {{},
                    QStringLiteral("%1: informe um valor entre %2 e %3")
                        .arg(label, number(rule.minimum), number(rule.maximum))};
        if (f.kind == Kind::Integer)
            return {static_cast<qint64>(d), {}};
        return {d, {}};
    }
    }
    // Reached only for a kind that none of the cases handles. It returns an empty value and no
    // error.
    return {};
}

// salvar: the record as edited. Every field sent is checked (type, range,
// an id of the company) before anything is written; fields not sent (and
// unknown ones) keep what is stored. The company is the session's.
Reply salvar(CommandContext &ctx)
{
    // Collects "name = ?" pieces and their values in the same order, one piece per accepted field.
    QStringList assignments;
    QVariantList values;
    for (const Field &f : allFields()) {
        const QString name = QString::fromLatin1(f.name);
        const QJsonValue v = ctx.data.value(name);
        // A missing or null field is left out of the update, so this command cannot set a stored
        // value back to NULL.
        if (v.isUndefined() || v.isNull())
            continue;
        const Rule *rule = ruleOf(f.name);
        // Fields without a rule are skipped silently, just like absent ones.
        if (!rule)
            continue;
        const Checked checked = check(ctx, f, *rule, v);
        if (!checked.error.isEmpty())
            return Envelope{false, checked.error, QJsonObject{{QStringLiteral("campo"), name}}, {}};
        // The column name comes from the Field, never from a request key.
        assignments << name + QStringLiteral(" = ?");
        values << checked.value;
    }
    Database &db = ctx.services.db;
    QSqlQuery q(db.handle());
    // Creates the company's row when it has none, so that the UPDATE below has a row to change.
    if (!db.run(q, QStringLiteral("INSERT OR IGNORE INTO parametros_venda (empresa_cod) VALUES (?)"),
                {ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    // When nothing is sent, only the row's existence is ensured, and the stored record is
    // returned.
    if (!assignments.isEmpty()) {
        // The company is appended last, to match the WHERE placeholder that follows the SET
        // placeholders.
        values << ctx.empresaCod();
        if (!db.run(q,
                    QStringLiteral("UPDATE parametros_venda SET %1 WHERE empresa_cod = ?").arg(assignments.join(u", ")),
                    values))
            return Envelope::failure(Database::internalError());
    }
    // The reply is re-read from the table, so it shows what was stored plus fallbacks for NULL
    // columns.
    const std::optional<QJsonObject> record = readRecord(ctx);
    if (!record)
        return Envelope::failure(Database::internalError());
    return Envelope::success(*record, QStringLiteral("Configurações salvas com sucesso!"));
}

// A list the settings choose from, as {cod, nome, sigla?}.
bool addList(CommandContext &ctx, QJsonObject &data, const char *field, const char *sql)
{
    // Binds only the company. The SQL must return three columns: code, name, and a short label or
    // ''.
    QSqlQuery *q = ctx.services.db.cached(QString::fromUtf8(sql), {ctx.empresaCod()});
    if (!q)
        return false;
    QJsonArray rows;
    while (q->next()) {
        // cod is read as an integer, and nome as text.
        QJsonObject row{{QStringLiteral("cod"), q->value(0).toLongLong()},
                        {QStringLiteral("nome"), q->value(1).toString()}};
        // A blank or whitespace-only third column means no "sigla" key on that row.
        const QString sigla = q->value(2).toString().trimmed();
        if (!sigla.isEmpty())
            row.insert(QStringLiteral("sigla"), sigla);
        rows.append(row);
    }
    // Releases the cached statement before the next list runs.
    q->finish();
    data.insert(QString::fromLatin1(field), rows);
    return true;
}

// obterConfig: the record and the lists its choices come from.
Reply obterConfig(CommandContext &ctx)
{
    const std::optional<QJsonObject> record = readRecord(ctx);
    if (!record)
        return Envelope::failure(Database::internalError());
    QJsonObject data{{QStringLiteral("parametros"), *record}};
    // Each query binds only the company. Tables without a short label select '' in its place. For
    // CFOPs, the operation code as text travels in "sigla".
    const std::pair<const char *, const char *> lists[] = {
        {"tabelas_preco", "SELECT cod, nome, sigla FROM tabela_preco WHERE empresa_cod = ? AND ativo = 1 "
                          "ORDER BY nome COLLATE ptbr, cod"},
        {"locais_estoque", "SELECT cod, nome, '' FROM local_estoque WHERE empresa_cod = ? "
                           "ORDER BY nome COLLATE ptbr, cod"},
        {"tipos_venda",
         "SELECT cod, nome, sigla FROM tipo_venda WHERE empresa_cod = ? ORDER BY nome COLLATE ptbr, cod"},
        {"formas_pgto", "SELECT id, nome, '' FROM forma_pagamento WHERE empresa_cod = ? "
                        "ORDER BY nome COLLATE ptbr, id"},
        {"prazos_pgto", "SELECT cod, nome, '' FROM prazo_pagamento WHERE empresa_cod = ? ORDER BY cod"},
        // The CFOPs of sales (outgoing operations of goods).
        {"cfops", "SELECT id, nome, CAST(codop AS TEXT) FROM cfop WHERE empresa_cod = ? "
                  "AND codop IN (5101, 5102, 5103, 5403, 5405, 6101, 6102, 6108, 6403, 6404) ORDER BY codop"},
    };
    for (const auto &[field, sql] : lists) {
        // If any one list fails, the whole reply fails, so the client never gets a partial set of
        // lists.
        if (!addList(ctx, data, field, sql))
            return Envelope::failure(Database::internalError());
    }
    return Envelope::success(data);
}

// All three commands require Access::Company. Only salvar also carries "comercial.config".
const CommandTable kTable{
    {"parametros.obter", Access::Company, &obter},
    {"parametros.obterConfig", Access::Company, &obterConfig},
    {"parametros.salvar", Access::Company, &salvar, "comercial.config"},
};

} // namespace

} // namespace orvala::server
