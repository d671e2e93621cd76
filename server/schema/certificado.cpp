// certificado: each company's A1 certificate as it was sent (the PKCS #12
// bytes, still protected by the password the server never keeps) and what
// was read from it.

#include "server/certificatefile.h"
#include "server/schemapart.h"

namespace orvala::server {

namespace {

// The seeded certificates' password is made up here and forgotten: the demo
// never signs, it only shows what is installed.
QString throwAwayPassword(SeedRandom &rng)
{
    return QString::number(rng.next(), 36);
}

bool seed(SeedContext &s)
{
    SeedRandom rng(0xce47f1ca7e);
    // Company 1 holds a certificate valid for most of a year, company 3 one
    // that expires in 20 days, company 2 none.
    const struct
    {
        int empresa;
        int daysLeft;
    } installed[] = {{1, 290}, {3, 20}};
    for (const auto &c : installed) {
        QSqlQuery q(s.db);
        q.prepare(QStringLiteral("SELECT nome, cnpj FROM empresa WHERE cod = ?"));
        q.addBindValue(c.empresa);
        if (!q.exec() || !q.next())
            continue;
        const QString holder = q.value(0).toString().toUpper();
        const QString cnpj = q.value(1).toString();
        const QDate until = s.today.addDays(c.daysLeft);
        const QByteArray file = makeCertificateFile(holder, cnpj, until.addYears(-1), until, throwAwayPassword(rng));
        if (file.isEmpty()) {
            s.error = QStringLiteral("certificado de demonstração");
            return false;
        }
        const QDateTime installedAt(s.today.addDays(-(365 - c.daysLeft) + 2), QTime(9, 41));
        if (!s.exec(QStringLiteral("INSERT INTO certificado (empresa_cod, arquivo, titular, cnpj, validade, "
                                   "tamanho_bytes, instalado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {c.empresa, file, holder, cnpj, until.toString(Qt::ISODate), file.size(),
                     installedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}))
            return false;
    }
    return true;
}

const SchemaPart kPart{
    "certificado",
    80,
    {{
        QStringLiteral("CREATE TABLE certificado (empresa_cod INTEGER PRIMARY KEY REFERENCES empresa(cod), "
                       "arquivo BLOB NOT NULL, titular TEXT NOT NULL, cnpj TEXT NOT NULL, validade TEXT NOT NULL, "
                       "tamanho_bytes INTEGER NOT NULL, instalado_em TEXT NOT NULL)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
