// auth: the database-level authentication of a connection, the company
// list, the ERP login and the heartbeat.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/passwordhash.h"
#include "server/serversettings.h"
#include "server/sessionstore.h"

#include <QCryptographicHash>
#include <QDate>
#include <QJsonArray>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace orvala::server {

namespace {

// True only when the UTF-8 bytes of both strings give the same SHA-256 digest. constantTimeEquals
// therefore always receives two 32-byte inputs, whatever the lengths of `given` and `expected`.
bool sameSecret(const QString &given, const QString &expected)
{
    // Digests first, so that the comparison takes the same time whatever
    // the lengths.
    return passwordhash::constantTimeEquals(QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256),
                                            QCryptographicHash::hash(expected.toUtf8(), QCryptographicHash::Sha256));
}

// Reads the credentials, checks the database name and then both secrets, and answers with a fresh
// token. The session behind it carries no user or company until auth.login fills them in through
// that same connection token.
Reply authenticate(CommandContext &ctx)
{
    Params p(ctx.data);
    const QString database = p.text(QStringLiteral("database"));
    const QString username = p.text(QStringLiteral("username"));
    const QString password = p.text(QStringLiteral("password"));
    // These results are discarded. The calls exist only so that a malformed optional field, such
    // as porta_db 70000, makes p.ok() fail before any credential is looked at.
    p.text(QStringLiteral("client_id"), QString());
    p.text(QStringLiteral("servidor_db"), QString());
    p.text(QStringLiteral("orvalafiscal_url"), QString());
    p.integer(QStringLiteral("porta_db"), 0, 0, 65535);
    p.integer(QStringLiteral("ambiente_nfe"), 2, 0, 255);
    if (!p.ok())
        return Envelope::failure(p.error());
    const ServerSettings &settings = ctx.services.settings;
    // A wrong database name is refused before the secrets are compared. The name echoed back is
    // cut to 100 characters, so a huge input cannot inflate the answer.
    if (database != settings.dbName)
        return Envelope::failure(
            QStringLiteral("Banco de dados \"%1\" não existe neste servidor").arg(database.left(100)));
    // Both are compared, always, so that the time taken says nothing about which was wrong.
    const bool userOk = sameSecret(username, settings.dbUser);
    const bool passwordOk = sameSecret(password, settings.dbPassword);
    if (!userOk || !passwordOk)
        return Envelope::failure(QStringLiteral("Usuário ou senha do banco de dados inválidos"));
    // The token is the only data in the answer. It is what later calls send as the connection
    // token.
    const QString token = ctx.services.sessions.create();
    return Envelope::success(QJsonObject{{QStringLiteral("token"), token}}, QStringLiteral("Autenticado"));
}

// A single column list shared by both company queries, so the list and the login return the same
// fields. sessionData relies on e.cod being column 0 and on ambiente_nfe, which it appends,
// landing at column 6.
QString companyColumns()
{
    return QStringLiteral("e.cod, e.nome, e.fantazia, e.cnpj, e.uf, e.cidade");
}

// Lists only active companies, in code order, with no paging, so `total` always equals the number
// of items.
Reply listCompanies(CommandContext &ctx)
{
    Database &db = ctx.services.db;
    QSqlQuery q(db.handle());
    if (!db.run(q, QStringLiteral("SELECT %1 FROM empresa e WHERE e.ativa = 1 ORDER BY e.cod").arg(companyColumns())))
        return Envelope::failure(Database::internalError());
    QJsonArray items;
    while (q.next())
        items.append(Database::row(q));
    return Envelope::success(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), items.size()}});
}

// Everything a login answers besides the token, read after the password has
// been checked. An empty optional when the company cannot be accessed, with
// the reason in `error`.
std::optional<QJsonObject> sessionData(Database &db, qint64 usuario, qint64 empresa, QString &error)
{
    // A user row that cannot be read here is answered as an internal error, not as a bad login,
    // because the password has already been accepted by then.
    QSqlQuery q(db.handle());
    if (!db.run(q,
                QStringLiteral("SELECT u.cod, u.nome, u.login, u.email, p.nome AS perfil, u.perfil_cod "
                               "FROM usuario u JOIN perfil p ON p.cod = u.perfil_cod WHERE u.cod = ?"),
                {usuario})
        || !q.next()) {
        error = Database::internalError();
        return std::nullopt;
    }
    QJsonObject user = Database::row(q);
    // perfil_cod, column 5, is kept aside before being removed from the JSON. The profile's
    // functions are queried with it later, while the answer does not expose it.
    const qint64 perfil = q.value(5).toLongLong();
    user.remove(QStringLiteral("perfil_cod"));

    QJsonArray empresas;
    QJsonObject empresaAtual;
    if (!db.run(
            q,
            QStringLiteral("SELECT %1, e.ambiente_nfe FROM empresa e JOIN usuario_empresa ue ON ue.empresa_cod = e.cod "
                           "WHERE ue.usuario_cod = ? AND e.ativa = 1 ORDER BY e.cod")
                .arg(companyColumns()),
            {usuario})) {
        error = Database::internalError();
        return std::nullopt;
    }
    qint64 ambiente = 2;
    while (q.next()) {
        QJsonObject e = Database::row(q);
        e.remove(QStringLiteral("ambiente_nfe"));
        // Column 0 is e.cod. The requested company becomes empresaAtual and supplies ambiente_nfe
        // from column 6. Every linked active company, the current one included, also goes into
        // empresas_acesso.
        if (q.value(0).toLongLong() == empresa) {
            empresaAtual = e;
            ambiente = q.value(6).toLongLong();
        }
        empresas.append(e);
    }
    // An empty empresaAtual means the user has no link to the requested active company. A second
    // query tells the two cases apart: for example, an active company 7 that is not linked gives
    // "Usuário sem acesso à empresa 7", while an inactive or unknown company gives "Empresa 7 não
    // encontrada".
    if (empresaAtual.isEmpty()) {
        QSqlQuery exists(db.handle());
        const bool known =
            db.run(exists, QStringLiteral("SELECT 1 FROM empresa WHERE cod = ? AND ativa = 1"), {empresa})
            && exists.next();
        error = known ? QStringLiteral("Usuário sem acesso à empresa %1").arg(empresa)
                      : QStringLiteral("Empresa %1 não encontrada").arg(empresa);
        return std::nullopt;
    }

    // The functions come from the user's profile, not from the company, and are ordered by
    // f.ordem.
    QJsonArray funcoes;
    if (!db.run(q,
                QStringLiteral(
                    "SELECT f.cod, f.modulo, f.nome FROM funcao f JOIN perfil_funcao pf ON pf.funcao_cod = f.cod "
                    "WHERE pf.perfil_cod = ? ORDER BY f.ordem"),
                {perfil})) {
        error = Database::internalError();
        return std::nullopt;
    }
    while (q.next())
        funcoes.append(Database::row(q));

    // data_servidor is the server clock's current date as yyyy-mm-dd. ambiente_nfe is the current
    // company's own value.
    const QJsonObject config{
        {QStringLiteral("ambiente_nfe"), ambiente},
        {QStringLiteral("data_servidor"), QDate::currentDate().toString(Qt::ISODate)},
        {QStringLiteral("moeda"), QStringLiteral("BRL")},
        {QStringLiteral("servidor"), QStringLiteral("orvala-demo-server")},
    };
    return QJsonObject{{QStringLiteral("usuario"), user},
                       {QStringLiteral("empresa"), empresaAtual},
                       {QStringLiteral("config"), config},
                       {QStringLiteral("funcoes"), funcoes},
                       {QStringLiteral("empresas_acesso"), empresas}};
}

// Looks the user up by login name, verifies the password on the pool, and builds the session data
// in the deferred step that follows.
Reply login(CommandContext &ctx)
{
    Params p(ctx.data);
    const QString loginName = p.text(QStringLiteral("login"));
    const QString senha = p.text(QStringLiteral("senha"));
    const qint64 empresa = p.integer(QStringLiteral("empresa_cod"), 1, std::numeric_limits<int>::max());
    if (!p.ok())
        return Envelope::failure(p.error());

    Database &db = ctx.services.db;
    QSqlQuery q(db.handle());
    if (!db.run(q, QStringLiteral("SELECT cod, senha_hash FROM usuario WHERE login = ? AND ativo = 1"), {loginName}))
        return Envelope::failure(Database::internalError());
    qint64 usuario = 0;
    // When no active user has this login, or the stored hash is null, the decoy record is verified
    // instead, so an unknown login costs the same hashing time. usuario stays 0, and that 0 makes
    // the deferred step refuse the login.
    QString record = passwordhash::decoyRecord();
    if (q.next() && !q.value(1).isNull()) {
        usuario = q.value(0).toLongLong();
        record = q.value(1).toString();
    }

    // The key derivation takes a while: it runs on the pool, so other
    // clients are served meanwhile.
    auto matches = std::make_shared<bool>(false);
    // The promise and the `matches` flag are shared pointers. They stay alive until both the pool
    // task and the deferred continuation are done with them. `matches` is written on the pool
    // thread and read only after the future has finished.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> work = promise->future();
    promise->start();
    // The task captures only copies and shared pointers, so nothing from ctx is touched on the
    // pool thread.
    ctx.services.pool.start([promise, matches, senha, record] {
        *matches = passwordhash::verify(senha, record);
        promise->finish();
    });

    // Services is a member of CommandDispatcher, so this pointer stays usable for as long as the
    // dispatcher that runs the continuation exists.
    Services *services = &ctx.services;
    const QString connectionToken = ctx.token;
    return Reply::deferred(work, [services, matches, usuario, empresa, connectionToken]() -> Envelope {
        // usuario == 0 covers the decoy case. With this check, a match against the decoy record
        // can never log anyone in.
        if (!*matches || usuario == 0)
            return Envelope::failure(QStringLiteral("Usuário ou senha inválidos"));
        QString error;
        std::optional<QJsonObject> data = sessionData(services->db, usuario, empresa, error);
        if (!data)
            return Envelope::failure(error);
        // Each successful login creates a new session bound to the user and the company. Its token
        // is returned inside the login data.
        Session session;
        session.usuarioCod = usuario;
        session.empresaCod = empresa;
        data->insert(QStringLiteral("token"), services->sessions.create(session));
        // The connection's own token carries the login too: a client that
        // logs in again after a reconnection may go on using it.
        if (Session *connection = services->sessions.use(connectionToken)) {
            connection->usuarioCod = usuario;
            connection->empresaCod = empresa;
        }
        return Envelope::success(*data, QStringLiteral("Login realizado com sucesso"));
    });
}

// A missing or expired token still gets a success answer, with `valid` false. Clients read the
// flag, not the envelope status.
Reply ping(CommandContext &ctx)
{
    const bool valid = ctx.services.sessions.use(ctx.token) != nullptr;
    return Envelope::success(QJsonObject{{QStringLiteral("valid"), valid}},
                             valid ? QStringLiteral("Sessão ativa") : QStringLiteral("Sessão expirada"));
}

// auth and auth.ping are Public. Listing companies and logging in are registered as
// Access::Connection, which the dispatcher checks before calling either handler.
const CommandTable kTable{
    {"auth", Access::Public, &authenticate},
    {"auth.ping", Access::Public, &ping},
    {"auth.listarEmpresas", Access::Connection, &listCompanies},
    {"auth.login", Access::Connection, &login},
};

} // namespace

} // namespace orvala::server
