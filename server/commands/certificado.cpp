// certificado: the company's A1 certificate for NF-e.
//
// Rules: a certificate is a PKCS #12 file sent in strict Base64 (no line
// breaks, at most 256 KB decoded) with its password; it is opened with the
// password before anything is stored and refused, with the reason, when it
// is not PKCS #12, the password is wrong, it holds no private key or it has
// expired. The password is used for that check only: it is never stored,
// logged or sent back. Installing and removing need the profile function
// "setup.certificado"; a removal with nothing installed is no error.

#include "server/certificatefile.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QDateTime>
#include <QRegularExpression>

namespace orvala::server {

namespace {

constexpr qsizetype kMaxFileBytes = 256 * 1024;

QString brDate(const QString &iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

QString brDateTime(const QString &stored)
{
    const QDateTime t = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : stored;
}

int kilobytes(qint64 bytes)
{
    return static_cast<int>((bytes + 1023) / 1024);
}

Reply verify(CommandContext &ctx)
{
    QSqlQuery *q =
        ctx.services.db.cached(QStringLiteral("SELECT 1 FROM certificado WHERE empresa_cod = ?"), {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("tem_certificado"), q->next()}});
}

Reply info(CommandContext &ctx)
{
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral(
            "SELECT titular, cnpj, validade, tamanho_bytes, instalado_em FROM certificado WHERE empresa_cod = ?"),
        {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next()) {
        return Envelope::success(QJsonObject{{QStringLiteral("tem_certificado"), false},
                                             {QStringLiteral("empresa"), QString()},
                                             {QStringLiteral("cnpj"), QString()},
                                             {QStringLiteral("tamanho_kb"), 0},
                                             {QStringLiteral("validade"), QString()},
                                             {QStringLiteral("instalado_em"), QString()}});
    }
    return Envelope::success(QJsonObject{{QStringLiteral("tem_certificado"), true},
                                         {QStringLiteral("empresa"), q->value(0).toString()},
                                         {QStringLiteral("cnpj"), q->value(1).toString()},
                                         {QStringLiteral("validade"), brDate(q->value(2).toString())},
                                         {QStringLiteral("tamanho_kb"), kilobytes(q->value(3).toLongLong())},
                                         {QStringLiteral("instalado_em"), brDateTime(q->value(4).toString())}});
}

// `text` as strict Base64: the alphabet, padding only at the end, a length
// that is a multiple of four, nothing else (no line breaks).
std::optional<QByteArray> strictBase64(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (text.isEmpty() || text.size() % 4 != 0 || !shape.match(text).hasMatch())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

Reply save(CommandContext &ctx)
{
    const QJsonValue encoded = ctx.data.value(QStringLiteral("cert_base64"));
    const QJsonValue password = ctx.data.value(QStringLiteral("senha"));
    if (!encoded.isString() || encoded.toString().isEmpty())
        return Envelope::failure(QStringLiteral("Selecione o arquivo .pfx / .p12"));
    if (!password.isString() || password.toString().trimmed().isEmpty())
        return Envelope::failure(QStringLiteral("Informe a senha do certificado"));
    // The encoded size is checked before anything is decoded.
    if (encoded.toString().size() > (kMaxFileBytes + 2) / 3 * 4)
        return Envelope::failure(QStringLiteral("Certificado muito grande (máx. 256 KB)"));
    const std::optional<QByteArray> file = strictBase64(encoded.toString());
    if (!file)
        return Envelope::failure(QStringLiteral("Arquivo do certificado inválido: o conteúdo não está em Base64"));
    if (file->size() > kMaxFileBytes)
        return Envelope::failure(QStringLiteral("Certificado muito grande (máx. 256 KB)"));

    const auto read = readCertificateFile(*file, password.toString(), ctx.services.settings.today());
    if (const QString *refusal = std::get_if<QString>(&read))
        return Envelope::failure(*refusal);
    const CertificateFile &facts = std::get<CertificateFile>(read);

    Database &db = ctx.services.db;
    QSqlDatabase handle = db.handle();
    if (!handle.transaction())
        return Envelope::failure(Database::internalError());
    QSqlQuery q(handle);
    const bool stored =
        db.run(q, QStringLiteral("DELETE FROM certificado WHERE empresa_cod = ?"), {ctx.empresaCod()})
        && db.run(
            q,
            QStringLiteral("INSERT INTO certificado (empresa_cod, arquivo, titular, cnpj, validade, tamanho_bytes, "
                           "instalado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {ctx.empresaCod(), *file, facts.holder, facts.cnpj, facts.expires.toString(Qt::ISODate), file->size(),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    if (!stored || !handle.commit()) {
        handle.rollback();
        return Envelope::failure(Database::internalError());
    }
    return Envelope::success(
        QJsonObject{{QStringLiteral("tamanho_kb"), kilobytes(file->size())},
                    {QStringLiteral("empresa"), facts.holder},
                    {QStringLiteral("cnpj"), facts.cnpj},
                    {QStringLiteral("validade"), facts.expires.toString(QStringLiteral("dd/MM/yyyy"))}},
        QStringLiteral("Certificado salvo"));
}

Reply remove(CommandContext &ctx)
{
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q, QStringLiteral("DELETE FROM certificado WHERE empresa_cod = ?"), {ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("removido"), q.numRowsAffected() > 0}},
                             QStringLiteral("Certificado removido"));
}

const CommandTable kTable{
    {"certificado.verificar", Access::Company, &verify},
    {"certificado.info", Access::Company, &info},
    {"certificado.salvar", Access::Company, &save, "setup.certificado"},
    {"certificado.remover", Access::Company, &remove, "setup.certificado"},
};

} // namespace

} // namespace orvala::server
