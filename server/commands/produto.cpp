// produto: the product catalogue: the paged list, one record, create,
// change, deactivate or delete, and the photo.

#include "server/collation.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"
#include "server/productaccess.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace orvala::server {

namespace {

// How a field of the record is read from a request and stored.
enum class Kind {
    Text,    // trimmed text up to `limit` characters
    Letter,  // one of the letters in `letters` (or empty when `letters` starts with a space)
    Key,     // a key of a look-up list, 0 for none
    Number,  // a number from 0
    Flag,    // true/false (or 1/0), stored 1/0
    Picture, // a JPEG data URL or empty
};

// One entry per request key drives three things: readRecord reads and checks it, novo takes
// `fallback` when it is absent, and obter selects `column` back under `key`. The two names can
// differ, as in staprod→ativo, vlrvnd→preco, vlrcustounit→custo and estmin→estoque_minimo.
struct Field
{
    const char *key;    // the record's name
    const char *column; // the column of `produto`
    Kind kind;
    // The fallback goes through readField like a sent value, so it must pass its own kind's check:
    // "P" for tipitns is accepted because it is in " PSMI".
    QJsonValue fallback; // a new product's value
    // Used only by Letter. A leading space lets the value be empty; the remaining characters are
    // the accepted letters. A value is compared after trimming and upper-casing.
    const char *letters = "";
    // Used only by Text, counted in QString units after trimming. Every Text entry in kFields sets
    // its own limit.
    int limit = 200;
};

// readRecord walks this array in order and stops at the first refusal, so the earliest bad field
// here is the one reported. obter builds one select column per entry.
const Field kFields[] = {
    {"nome", "nome", Kind::Text, QString(), "", 300},
    {"tipitns", "tipitns", Kind::Letter, QStringLiteral("P"), " PSMI"},
    {"codbrras", "codbrras", Kind::Text, QString(), "", 20},
    {"codint", "codint", Kind::Text, QString(), "", 60},
    {"numprodfab", "numprodfab", Kind::Text, QString(), "", 60},
    {"codund", "codund", Kind::Key, 0},
    {"codundent", "codundent", Kind::Key, 0},
    {"codctaprd", "codctaprd", Kind::Key, 0},
    {"codfbrcant", "codfbrcant", Kind::Key, 0},
    {"codtrib", "codtrib", Kind::Key, 0},
    {"obs", "obs", Kind::Text, QString(), "", 2000},
    {"localz", "localz", Kind::Text, QString(), "", 100},
    {"modelo", "modelo", Kind::Text, QString(), "", 100},
    {"abnt", "abnt", Kind::Text, QString(), "", 100},
    {"multemp", "multemp", Kind::Letter, QStringLiteral("T"), "TF"},
    {"staprod", "ativo", Kind::Flag, true},
    {"vlrvnd", "preco", Kind::Number, 0},
    {"vlrcustounit", "custo", Kind::Number, 0},
    {"vlrmaxdesc", "vlrmaxdesc", Kind::Number, 0},
    {"trvvlrvnd", "trvvlrvnd", Kind::Flag, false},
    {"undcnv", "undcnv", Kind::Number, 1},
    {"ncm", "ncm", Kind::Text, QString(), "", 20},
    {"cest", "cest", Kind::Text, QString(), "", 20},
    {"aliqnfse", "aliqnfse", Kind::Number, 0},
    {"codnfse", "codnfse", Kind::Text, QString(), "", 20},
    {"cbenef", "cbenef", Kind::Text, QString(), "", 20},
    {"stactrlsldo", "stactrlsldo", Kind::Flag, false},
    {"lotectrl", "lotectrl", Kind::Flag, false},
    {"ctrlstq", "ctrlstq", Kind::Flag, true},
    {"stqngtv", "stqngtv", Kind::Letter, QStringLiteral("N"), "SN"},
    {"calcpeso", "calcpeso", Kind::Flag, false},
    {"calcst", "calcst", Kind::Flag, false},
    {"peso", "peso", Kind::Number, 0},
    {"estmin", "estoque_minimo", Kind::Number, 0},
    {"img", "img", Kind::Picture, QString()},
};

// This limit applies to the decoded bytes, not to the base64 text.
constexpr qsizetype kMaxPictureBytes = 1024 * 1024;
// Checked from the JPEG header before the full decode, so an image whose header claims a huge size
// is refused without allocating its pixels.
constexpr qint64 kMaxPicturePixels = 40'000'000;
// The match is case-sensitive and must be at the very start; nothing else in the data URL form is
// accepted.
const QString kPicturePrefix = QStringLiteral("data:image/jpeg;base64,");

// Nothing when `img` is empty or a JPEG data URL of at most 1 MB that
// decodes; else the refusal. Only the JPEG reader ever sees the bytes.
std::optional<QString> checkPicture(const QString &img)
{
    if (img.isEmpty())
        return std::nullopt;
    if (!img.startsWith(kPicturePrefix))
        return QStringLiteral("Imagem inválida");
    const QStringView payload = QStringView(img).mid(kPicturePrefix.size());
    // Base64 of n bytes takes ceil(n/3)*4 characters: (1048576+2)/3*4 = 349526*4 = 1398104. Longer
    // text is refused before any decoding, and the view avoids copying the string.
    if (payload.size() > (kMaxPictureBytes + 2) / 3 * 4)
        return QStringLiteral("Imagem muito grande (máx. 1 MB)");
    // toLatin1 turns characters outside Latin-1 into '?', which is not base64, so
    // AbortOnBase64DecodingErrors refuses them as invalid.
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QStringLiteral("Imagem inválida");
    QByteArray bytes = *decoded;
    // The character bound admits up to 349526*3 = 1048578 bytes, two over the limit, so the
    // decoded size is checked again.
    if (bytes.size() > kMaxPictureBytes)
        return QStringLiteral("Imagem muito grande (máx. 1 MB)");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Fixing the format to "jpeg" and turning off content sniffing means only the JPEG plugin
    // parses these bytes, whatever they claim to be.
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    // size() reads only the header, so the pixel cap below is applied before read() decodes the
    // whole image.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("Imagem inválida");
    // The product is taken in 64 bits because two int dimensions can overflow int: 65535×65535 is
    // about 4.29e9.
    if (static_cast<qint64>(size.width()) * size.height() > kMaxPicturePixels)
        return QStringLiteral("Imagem muito grande");
    // A full decode catches data that has a valid header but is truncated or corrupt further on.
    if (reader.read().isNull())
        return QStringLiteral("Imagem inválida");
    return std::nullopt;
}

// The value of `field` in the request as it is stored, or the refusal.
std::optional<QString> readField(const Field &field, const QJsonValue &v, QVariant &out)
{
    // Each kind stores a different QVariant type: trimmed QString for Text and Letter, qint64 for
    // Key, double for Number, int 1/0 for Flag, and the whole data URL for Picture.
    const QString key = QString::fromLatin1(field.key);
    switch (field.kind) {
    case Kind::Text: {
        if (!v.isString())
            return QStringLiteral("Parâmetro '%1' deve ser texto").arg(key);
        const QString t = v.toString().trimmed();
        if (t.size() > field.limit)
            return QStringLiteral("Parâmetro '%1' muito longo (máx. %2 caracteres)").arg(key).arg(field.limit);
        out = t;
        return std::nullopt;
    }
    case Kind::Letter: {
        const QString letters = QString::fromLatin1(field.letters);
        // A non-string becomes "?", which no letters list contains, so it falls through to the
        // refusal.
        const QString t = v.isString() ? v.toString().trimmed().toUpper() : QStringLiteral("?");
        const bool emptyAllowed = letters.startsWith(u' ');
        // For tipitns (" PSMI"), "" and " s " are accepted, the second as "S". For multemp ("TF"),
        // "" is refused because there is no leading space.
        if ((t.isEmpty() && emptyAllowed) || (t.size() == 1 && letters.contains(t) && t != u" ")) {
            out = t;
            return std::nullopt;
        }
        QStringList choices;
        // The trimmed list gives the choices in the message, e.g. " PSMI" → "P, S, M, I".
        for (const QChar c : letters.trimmed())
            choices << QString(c);
        return QStringLiteral("Parâmetro '%1' deve ser %2").arg(key, choices.join(QStringLiteral(", ")));
    }
    case Kind::Key: {
        const double d = v.toDouble(-1);
        // Only whole numbers from 0 to 1e15 pass. That bound is below 2^53, so the double is exact
        // and fits qint64. 3.5 and -1 are refused; 0 means none and is skipped by checkRecord.
        if (!v.isDouble() || d != std::trunc(d) || d < 0 || d > 1e15)
            return QStringLiteral("Parâmetro '%1' deve ser um número inteiro").arg(key);
        out = static_cast<qint64>(d);
        return std::nullopt;
    }
    case Kind::Number: {
        const double d = v.toDouble(-1);
        // Fractions are allowed, e.g. 12.5 for a price, but negatives and values above 1e12 are
        // not.
        if (!v.isDouble() || !std::isfinite(d) || d < 0 || d > 1e12)
            return QStringLiteral("Parâmetro '%1' deve ser um número não negativo").arg(key);
        out = d;
        return std::nullopt;
    }
    case Kind::Flag:
        if (v.isBool()) {
            out = v.toBool() ? 1 : 0;
            return std::nullopt;
        }
        // 1 and 0 (also 1.0) are accepted; 2 or 0.5 is refused.
        if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1)) {
            out = static_cast<int>(v.toDouble());
            return std::nullopt;
        }
        return QStringLiteral("Parâmetro '%1' deve ser verdadeiro ou falso").arg(key);
    case Kind::Picture:
        if (!v.isString())
            return QStringLiteral("Parâmetro '%1' deve ser texto").arg(key);
        if (auto refused = checkPicture(v.toString()))
            return refused;
        // The whole data URL, prefix included, is stored as received once checkPicture accepts it.
        out = v.toString();
        return std::nullopt;
    }
    // Reached only for a Kind value outside the cases above.
    return QStringLiteral("Parâmetro '%1' inválido").arg(key);
}

// The name of `key` in a look-up list of the company, or the refusal.
std::optional<QString> lookupName(CommandContext &ctx, const QString &table, qint64 key, const QString &notFound,
                                  QString &name)
{
    // The table name is put into the SQL text, so callers pass only fixed names. Rows are limited
    // to the current company, so another company's key answers notFound.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT nome FROM %1 WHERE cod = ? AND empresa_cod = ?").arg(table), {key, ctx.empresaCod()});
    if (!q)
        return Database::internalError();
    // notFound takes the key through arg, e.g. "Unidade %1 não encontrada" with 7 gives "Unidade 7
    // não encontrada".
    if (!q->next())
        return notFound.arg(key);
    name = q->value(0).toString();
    return std::nullopt;
}

// The record's values in `values` (by column) checked against the company's
// lists and its other products; `self` is the product being changed (0 for a
// new one). Fills the names kept beside the keys.
std::optional<QString> checkRecord(CommandContext &ctx, QHash<QString, QVariant> &values, qint64 self)
{
    // Only checked when nome is present: a change that omits it keeps the old name, while novo
    // always has it and its empty fallback is refused here.
    if (values.contains(QStringLiteral("nome")) && values.value(QStringLiteral("nome")).toString().isEmpty())
        return QStringLiteral("Nome é obrigatório");
    // For novo the fallback 0 makes the output unit mandatory. Its name is also stored in the
    // `unidade` column, which listar and obter fall back to through COALESCE.
    if (values.contains(QStringLiteral("codund"))) {
        const qint64 unit = values.value(QStringLiteral("codund")).toLongLong();
        if (unit == 0)
            return QStringLiteral("Unidade de saída é obrigatória");
        QString name;
        if (auto refused =
                lookupName(ctx, QStringLiteral("unidade"), unit, QStringLiteral("Unidade %1 não encontrada"), name))
            return refused;
        values.insert(QStringLiteral("unidade"), name);
    }
    struct Lookup
    {
        const char *column;
        const char *table;
        const char *notFound;
    };
    // These keys are optional, so 0 skips the check. Only the category's name is kept beside its
    // key, in `categoria`; the entry unit and the maker are only checked to exist.
    static const Lookup lookups[] = {
        {"codundent", "unidade", "Unidade %1 não encontrada"},
        {"codctaprd", "produto_categoria", "Categoria %1 não encontrada"},
        {"codfbrcant", "fabricante", "Fabricante %1 não encontrado"},
    };
    for (const Lookup &l : lookups) {
        const QString column = QString::fromLatin1(l.column);
        if (!values.contains(column) || values.value(column).toLongLong() == 0)
            continue;
        QString name;
        if (auto refused = lookupName(ctx, QString::fromLatin1(l.table), values.value(column).toLongLong(),
                                      QString::fromUtf8(l.notFound), name))
            return refused;
        if (column == u"codctaprd")
            values.insert(QStringLiteral("categoria"), name);
    }
    // Clearing the category with 0 also clears the kept name. The LEFT JOIN on cod 0 then finds
    // nothing and COALESCE yields the empty string.
    if (values.contains(QStringLiteral("codctaprd")) && values.value(QStringLiteral("codctaprd")).toLongLong() == 0)
        values.insert(QStringLiteral("categoria"), QString());
    // A product names one of its company's tax rules (or none).
    if (values.value(QStringLiteral("codtrib")).toLongLong() != 0) {
        const qint64 rule = values.value(QStringLiteral("codtrib")).toLongLong();
        const std::optional<bool> found =
            belongsToCompany(ctx, QStringLiteral("tributacao"), QStringLiteral("id"), rule);
        if (!found)
            return Database::internalError();
        if (!*found)
            return QStringLiteral("Tributação %1 não encontrada").arg(rule);
    }
    // An empty barcode is never checked, so many products may have none. Otherwise the code must
    // be unused among the company's visible products other than `self`; the lowest such cod is
    // reported. The third bound value fills the placeholder in kVisibleProduct.
    const QString barcode = values.value(QStringLiteral("codbrras")).toString();
    if (!barcode.isEmpty()) {
        QSqlQuery *q =
            ctx.services.db.cached(QStringLiteral("SELECT p.cod FROM produto p WHERE p.codbrras = ? AND "
                                                  "p.cod <> ? AND ")
                                       + QLatin1String(kVisibleProduct) + QStringLiteral(" ORDER BY p.cod LIMIT 1"),
                                   {barcode, self, ctx.empresaCod()});
        if (!q)
            return Database::internalError();
        if (q->next())
            return QStringLiteral("Código de barras já usado no produto #%1").arg(q->value(0).toLongLong());
    }
    return std::nullopt;
}

// Reads the record's fields from the request: every field (with its
// default when absent) for a new product, only those sent for a change.
std::optional<QString> readRecord(const QJsonObject &data, bool all, QHash<QString, QVariant> &values)
{
    // A JSON null counts as absent: in a change it leaves the column as it is, and in novo it
    // takes the fallback.
    for (const Field &f : kFields) {
        QJsonValue v = data.value(QLatin1String(f.key));
        if (v.isUndefined() || v.isNull()) {
            if (!all)
                continue;
            v = f.fallback;
        }
        QVariant stored;
        if (auto refused = readField(f, v, stored))
            return refused;
        // Values are keyed by column, not by request key, which is why checkRecord and the
        // INSERT/UPDATE work with column names.
        values.insert(QString::fromLatin1(f.column), stored);
    }
    return std::nullopt;
}

// listar: `pagina` (from 1), `limite` (1–500, 25), `somente_ativos` (true),
// `busca` on the name (case and accents ignored), the whole barcode or the
// internal code. By name. `saldo_total` is the company's stock.
Reply listar(CommandContext &ctx)
{
    Params p(ctx.data);
    // Out-of-range or wrong-typed parameters are reported through p.ok() below rather than clamped
    // here, as far as this code relies on it.
    const qint64 pagina = p.integer(QStringLiteral("pagina"), 1, 1, 1'000'000);
    const qint64 limite = p.integer(QStringLiteral("limite"), 25, 1, 500);
    const bool ativos = p.flag(QStringLiteral("somente_ativos"), true);
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());

    QString where = QStringLiteral("FROM produto p LEFT JOIN produto_categoria c ON c.cod = p.codctaprd "
                                   "LEFT JOIN unidade u ON u.cod = p.codund WHERE ")
                    + QLatin1String(kVisibleProduct);
    // The company code comes first because kVisibleProduct is the first condition in the WHERE
    // text.
    QVariantList filter{ctx.empresaCod()};
    if (ativos)
        where += QStringLiteral(" AND p.ativo = 1");
    if (!busca.isEmpty()) {
        where +=
            QStringLiteral(" AND (p.nomebusca LIKE ? ESCAPE '\\' OR p.codbrras = ? OR p.codint = ? COLLATE NOCASE)");
        filter << containsPattern(foldText(busca)) << busca << busca;
    }
    Database &db = ctx.services.db;
    // The count uses the same WHERE and bound values as the page, so `total` is every matching
    // row, not just the page's.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    // The page query binds the company code for the balance subquery first, because it appears
    // first in the SQL text, then the filter, then LIMIT and OFFSET. Page 3 of 25 gives OFFSET 50.
    // Sorting by name with cod as tie-breaker keeps pages from overlapping when names repeat.
    const qint64 total = q->value(0).toLongLong();
    // The page first, then the balance of its rows only.
    q = db.cached(
        QStringLiteral("SELECT g.*, COALESCE((SELECT SUM(m.qtdent - m.qtdesda) FROM estoque_movimento m "
                       "WHERE m.produto_cod = g.cod AND m.empresa_cod = ?), 0) AS saldo_total FROM ("
                       "SELECT p.cod, p.nome, p.codbrras, p.codint, COALESCE(c.nome, p.categoria) AS gruponome, "
                       "COALESCE(u.nome, p.unidade) AS undnome, p.preco AS vlrvnd, p.custo AS vlrcustounit, "
                       "p.custo AS vlrcusto, p.ativo AS staprod ")
            + where
            + QStringLiteral(" ORDER BY p.nome COLLATE ptbr, p.cod LIMIT ? OFFSET ?) g "
                             "ORDER BY g.nome COLLATE ptbr, g.cod"),
        QVariantList{ctx.empresaCod()} + filter + QVariantList{limite, (pagina - 1) * limite});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("items"),
                             Database::rowsJson(*q, {QStringLiteral("staprod")}));
}

// The FROM clause of one product with its list names.
const QString kRecordJoins = QStringLiteral(" FROM produto p LEFT JOIN produto_categoria c ON c.cod = p.codctaprd "
                                            "LEFT JOIN unidade u ON u.cod = p.codund ");

// obter: the record of `cod` with `cod`, `categoria`, `undnome` and
// `vlrcusto`.
Reply obter(CommandContext &ctx)
{
    qint64 cod = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("cod"), cod))
        return *refused;
    // These extra columns give the list names with the same fallback as listar, plus vlrcusto as a
    // second name for custo.
    QStringList columns{QStringLiteral("p.cod"), QStringLiteral("COALESCE(c.nome, p.categoria) AS categoria"),
                        QStringLiteral("COALESCE(u.nome, p.unidade) AS undnome"), QStringLiteral("p.custo AS vlrcusto"),
                        QStringLiteral("p.empresa_cod")};
    QStringList flags;
    for (const Field &f : kFields) {
        // Each field is returned under its request key, e.g. "p.preco AS vlrvnd", so the record
        // has the same names novo and alterar accept.
        columns << QStringLiteral("p.%1 AS %2").arg(QLatin1String(f.column), QLatin1String(f.key));
        if (f.kind == Kind::Flag)
            flags << QString::fromLatin1(f.key);
    }
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + kRecordJoins
                                              + QStringLiteral("WHERE p.cod = ?"),
                                          {cod});
    // A missing row is answered as an internal error, not as "not found".
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    QJsonObject record = Database::row(*q);
    // Flags are stored 1/0 and turned back into JSON booleans here; any other stored value reads
    // as false.
    for (const QString &flag : flags)
        record.insert(flag, record.value(flag).toInt() == 1);
    return Envelope::success(QJsonObject{{QStringLiteral("produto"), record}});
}

// A code for a new product of the company, unique in it.
QString newProductCode(CommandContext &ctx)
{
    // The start is the highest cod over all companies plus one, not a per-company count.
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT COALESCE(MAX(cod), 0) + 1 FROM produto"));
    qint64 next = q && q->next() ? q->value(0).toLongLong() : 1;
    for (;; ++next) {
        // 42 gives "P00042"; numbers of more than five digits simply make the code longer.
        const QString code = QStringLiteral("P%1").arg(next, 5, 10, QChar(u'0'));
        QSqlQuery *taken = ctx.services.db.cached(
            QStringLiteral("SELECT 1 FROM produto WHERE empresa_cod = ? AND codprod = ?"), {ctx.empresaCod(), code});
        // The search walks upward until the code is unused in this company. A failed lookup also
        // ends the loop and returns that code.
        if (!taken || !taken->next())
            return code;
    }
}

// novo: the record (defaults for the fields left out); answers `cod`.
Reply novo(CommandContext &ctx)
{
    QHash<QString, QVariant> values;
    // With all=true every field of kFields ends up in `values`, sent or defaulted.
    if (auto refused = readRecord(ctx.data, true, values))
        return Envelope::failure(*refused);
    if (auto refused = checkRecord(ctx, values, 0))
        return Envelope::failure(*refused);
    // The company and the code are added after the checks, so they never come from the request.
    values.insert(QStringLiteral("empresa_cod"), ctx.empresaCod());
    values.insert(QStringLiteral("codprod"), newProductCode(ctx));
    // Columns and bound values are built from the same key list in the same order, so each
    // placeholder matches its column even though QHash order is arbitrary. Column names come only
    // from kFields and checkRecord, never from the request.
    const QStringList columns = values.keys();
    QVariantList bound;
    for (const QString &c : columns)
        bound << values.value(c);
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q,
                             QStringLiteral("INSERT INTO produto (%1) VALUES (%2)")
                                 .arg(columns.join(QStringLiteral(", ")),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                             bound))
        return Envelope::failure(Database::internalError());
    // lastInsertId gives the new row's cod.
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), q.lastInsertId().toLongLong()}},
                             QStringLiteral("Produto cadastrado"));
}

// alterar: `cod` and the fields to change; the others stay.
Reply alterar(CommandContext &ctx)
{
    qint64 cod = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("cod"), cod, ProductUse::Change))
        return *refused;
    QHash<QString, QVariant> values;
    if (auto refused = readRecord(ctx.data, false, values))
        return Envelope::failure(*refused);
    // `self` is the product's own cod, so keeping its own barcode is not a clash.
    if (auto refused = checkRecord(ctx, values, cod))
        return Envelope::failure(*refused);
    // Only when no field was sent; checkRecord adds `unidade` or `categoria` only when codund or
    // codctaprd was sent.
    if (values.isEmpty())
        return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Nada a alterar"));
    const QStringList columns = values.keys();
    QStringList sets;
    QVariantList bound;
    for (const QString &c : columns) {
        sets << c + QStringLiteral(" = ?");
        bound << values.value(c);
    }
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q,
                             QStringLiteral("UPDATE produto SET %1 WHERE cod = ?").arg(sets.join(QStringLiteral(", "))),
                             bound << cod))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Produto salvo"));
}

// excluir: `cod`; `permanente` false (default) deactivates, true deletes a
// product nothing refers to.
Reply excluir(CommandContext &ctx)
{
    qint64 cod = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("cod"), cod, ProductUse::Change))
        return *refused;
    Params p(ctx.data);
    const bool permanent = p.flag(QStringLiteral("permanente"), false);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    QSqlQuery q(db.handle());
    if (!permanent) {
        // Deactivation keeps the row and everything that refers to it; listar then hides it unless
        // somente_ativos is false.
        if (!db.run(q, QStringLiteral("UPDATE produto SET ativo = 0 WHERE cod = ?"), {cod}))
            return Envelope::failure(Database::internalError());
        return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Produto desativado"));
    }
    // One query sums the references in stock movements, sale items and purchase items, e.g. 2 sale
    // items and 1 movement give 3.
    if (!db.run(q,
                QStringLiteral("SELECT (SELECT COUNT(*) FROM estoque_movimento WHERE produto_cod = ?) + "
                               "(SELECT COUNT(*) FROM venda_item WHERE produto_cod = ?) + "
                               "(SELECT COUNT(*) FROM compra_item WHERE produto_cod = ?)"),
                {cod, cod, cod})
        || !q.next())
        return Envelope::failure(Database::internalError());
    const qint64 references = q.value(0).toLongLong();
    if (references > 0)
        return Envelope::failure(
            QStringLiteral("Produto %1 possui %2 registro(s) vinculado(s) (movimentações, vendas ou compras); "
                           "desative-o em vez de excluir")
                .arg(cod)
                .arg(references));
    // Prices and product are removed in one transaction, prices first, so a failure rolls back
    // both and leaves the product with its prices.
    QSqlDatabase handle = db.handle();
    if (!handle.transaction())
        return Envelope::failure(Database::internalError());
    QSqlQuery del(handle);
    if (!db.run(del, QStringLiteral("DELETE FROM produto_preco WHERE codprd = ?"), {cod})
        || !db.run(del, QStringLiteral("DELETE FROM produto WHERE cod = ?"), {cod})) {
        handle.rollback();
        return Envelope::failure(Database::internalError());
    }
    if (!handle.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Produto excluído"));
}

// salvarfoto: `cod`, `img` (a JPEG data URL, or empty to remove).
Reply salvarfoto(CommandContext &ctx)
{
    qint64 cod = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("cod"), cod, ProductUse::Change))
        return *refused;
    Params p(ctx.data);
    const QString img = p.text(QStringLiteral("img"));
    if (!p.ok())
        return Envelope::failure(p.error());
    // The same check the img field gets in novo and alterar; an empty string passes and removes
    // the photo.
    if (auto refused = checkPicture(img))
        return Envelope::failure(*refused);
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q, QStringLiteral("UPDATE produto SET img = ? WHERE cod = ?"), {img, cod}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}},
                             img.isEmpty() ? QStringLiteral("Foto removida") : QStringLiteral("Foto salva"));
}

// The reading commands carry nullptr in the last slot; the four that write carry
// "estoque.produtos".
const CommandTable kTable{
    {"produto.listar", Access::Company, &listar, nullptr},
    {"produto.obter", Access::Company, &obter, nullptr},
    {"produto.novo", Access::Company, &novo, "estoque.produtos"},
    {"produto.alterar", Access::Company, &alterar, "estoque.produtos"},
    {"produto.excluir", Access::Company, &excluir, "estoque.produtos"},
    {"produto.salvarfoto", Access::Company, &salvarfoto, "estoque.produtos"},
};

} // namespace

} // namespace orvala::server
