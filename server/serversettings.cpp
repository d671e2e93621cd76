/*
 * Turns the program's arguments into a ServerSettings, or into the first error text found.
 * fromArguments declares every option, taking several defaults from a freshly built
 * ServerSettings, so an unset flag keeps that struct's value. It parses, answers help or version,
 * then checks each value in a fixed order and stops at the first bad one. parseListen is its
 * helper for the listening address, and passwords may come from a flag, an environment variable or
 * the default.
 */
#include "server/serversettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cmath>

namespace orvala::server {

namespace {

// "host:port", "[v6]:port".
bool parseListen(const QString &text, QHostAddress &host, quint16 &port)
{
    // The last colon is used so that an IPv6 host keeps its own colons: "[::1]:9090" splits into
    // "[::1]" and "9090". A result of 0 or -1 rejects both an empty host (":9090") and text with
    // no colon.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString hostText = text.left(colon);
    if (hostText.startsWith(u'[') && hostText.endsWith(u']'))
        hostText = hostText.mid(1, hostText.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return false;
    // setAddress takes only a literal address, not a host name, so this one name is mapped by
    // hand.
    if (hostText == u"localhost")
        hostText = QStringLiteral("127.0.0.1");
    if (!host.setAddress(hostText))
        return false;
    port = static_cast<quint16>(p);
    return true;
}

} // namespace

QString ServerSettings::defaultDataFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("orvala-demo.sqlite"));
}

std::variant<ServerSettings, QString> ServerSettings::fromArguments(const QStringList &arguments, bool *helpRequested)
{
    // The defaults of s serve as the option defaults below. s also receives the parsed values.
    ServerSettings s;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servidor de demonstração do Orvala ERP."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Mostra a versão."));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Endereço e porta de escuta (padrão 127.0.0.1:9090; porta 0 escolhe uma livre)."),
        QStringLiteral("host:porta"), QStringLiteral("127.0.0.1:9090"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Arquivo SQLite dos dados (criado e populado quando não existe)."),
                                  QStringLiteral("arquivo"));
    const QCommandLineOption dbName(QStringLiteral("db-name"), QStringLiteral("Nome do banco aceito na autenticação."),
                                    QStringLiteral("nome"), s.dbName);
    const QCommandLineOption dbUser(QStringLiteral("db-user"),
                                    QStringLiteral("Usuário do banco aceito na autenticação."),
                                    QStringLiteral("usuario"), s.dbUser);
    const QCommandLineOption dbPassword(QStringLiteral("db-password"),
                                        QStringLiteral("Senha do banco aceita na autenticação."),
                                        QStringLiteral("senha"), s.dbPassword);
    const QCommandLineOption adminPassword(QStringLiteral("admin-password"),
                                           QStringLiteral("Senha do usuário ERP admin."), QStringLiteral("senha"),
                                           s.adminPassword);
    const QCommandLineOption demoPassword(
        QStringLiteral("demo-password"),
        QStringLiteral("Senha dos demais usuários ERP de demonstração, na criação do banco."), QStringLiteral("senha"),
        s.demoPassword);
    const QCommandLineOption ttl(QStringLiteral("session-ttl"),
                                 QStringLiteral("Segundos que um token vive sem uso (aceita frações)."),
                                 QStringLiteral("segundos"), QStringLiteral("28800"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Habilita o modo de falhas para testes (comandos fault.*)."));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"),
                                            QStringLiteral("Conexões atendidas ao mesmo tempo (padrão 200)."),
                                            QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption idleTimeout(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Segundos para uma conexão se autenticar e para uma linha de requisição chegar inteira "
                       "(padrão 30; aceita frações)."),
        QStringLiteral("segundos"), QStringLiteral("30"));
    const QCommandLineOption today(
        QStringLiteral("today"),
        QStringLiteral("Data de hoje do servidor para as regras de datas e para os dados de demonstração (padrão: a "
                       "data local)."),
        QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption sefazStopped(
        QStringLiteral("sefaz-paralisada"),
        QStringLiteral("UFs cujo serviço de NF-e a simulação responde como paralisado, como SP ou SP:109,MG "
                       "(108, curto prazo, quando não dito)."),
        QStringLiteral("UF[:status],..."));
    const QCommandLineOption statements(
        QStringLiteral("write-statements"),
        QStringLiteral("Grava na pasta extratos bancários de exemplo (OFX e CSV) do banco de dados e sai."),
        QStringLiteral("pasta"));
    parser.addOptions({help, version, listen, data, dbName, dbUser, dbPassword, adminPassword, demoPassword, ttl, fault,
                       maxConnections, idleTimeout, today, sefazStopped, statements});

    // Fails on an unknown option or an option missing its value; the parser's own message becomes
    // the error.
    if (!parser.parse(arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().constFirst());
    // Help and version are answered before any value is validated, so a bad --listen does not hide
    // them. A stray positional argument is still reported first.
    if (parser.isSet(help) || parser.isSet(version)) {
        if (helpRequested)
            *helpRequested = true;
        // When both flags are given, help wins.
        return parser.isSet(help) ? parser.helpText()
                                  : QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
    }
    if (!parseListen(parser.value(listen), s.host, s.port))
        return QStringLiteral("Endereço de escuta inválido: '%1' (use host:porta)").arg(parser.value(listen));
    s.dataFile = parser.isSet(data) ? parser.value(data) : defaultDataFile();
    // Only reachable when --data is given an empty value.
    if (s.dataFile.isEmpty())
        return QStringLiteral("Arquivo de dados não informado");
    s.statementsDir = parser.value(statements);
    s.dbName = parser.value(dbName);
    s.dbUser = parser.value(dbUser);
    // Passwords may also come from the environment, which, unlike the
    // arguments, other users of the machine cannot list; a flag wins.
    auto secret = [&parser](const QCommandLineOption &option, const char *env, bool *given = nullptr) {
        // A flag wins. Otherwise a set environment variable is used, even an empty one, and
        // otherwise the option default. An empty value from the environment is caught at the check
        // below for the ERP passwords, but not for dbPassword.
        const bool fromFlag = parser.isSet(option);
        const bool fromEnv = !fromFlag && qEnvironmentVariableIsSet(env);
        if (given)
            *given = fromFlag || fromEnv;
        return fromEnv ? qEnvironmentVariable(env) : parser.value(option);
    };
    s.dbPassword = secret(dbPassword, "ORVALA_DEMO_DB_PASSWORD");
    // adminPasswordGiven is true for either source, so a password from the environment also counts
    // as given.
    s.adminPassword = secret(adminPassword, "ORVALA_DEMO_ADMIN_PASSWORD", &s.adminPasswordGiven);
    s.demoPassword = secret(demoPassword, "ORVALA_DEMO_USERS_PASSWORD");
    if (s.adminPassword.isEmpty() || s.demoPassword.isEmpty())
        return QStringLiteral("As senhas de usuários ERP não podem ser vazias");
    bool ok = false;
    const double seconds = parser.value(ttl).toDouble(&ok);
    // The upper bound is one year in seconds (31,536,000). Fractions are allowed: "0.5" becomes
    // 500 ms.
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 365.0 * 86400)
        return QStringLiteral("Tempo de sessão inválido: '%1' (segundos, maior que zero)").arg(parser.value(ttl));
    // The floor of 1 keeps tiny positive values from becoming zero: 0.0001 s rounds to 0 ms and is
    // raised to 1.
    s.sessionTtlMs = std::max<qint64>(1, std::llround(seconds * 1000));
    s.faultMode = parser.isSet(fault);
    const int cap = parser.value(maxConnections).toInt(&ok);
    // Non-numeric text fails toInt and is rejected with the same message as an out-of-range count.
    if (!ok || cap < 1 || cap > 100000)
        return QStringLiteral("Limite de conexões inválido: '%1' (de 1 a 100000)").arg(parser.value(maxConnections));
    s.maxConnections = cap;
    const double idle = parser.value(idleTimeout).toDouble(&ok);
    if (!ok || !std::isfinite(idle) || idle <= 0 || idle > 86400)
        return QStringLiteral("Tempo de inatividade inválido: '%1' (segundos, maior que zero)")
            .arg(parser.value(idleTimeout));
    // At most 86,400 s, that is 86,400,000 ms, which fits an int. The floor of 1 again stops
    // "0.0001" from becoming 0.
    s.idleTimeoutMs = std::max(1, static_cast<int>(std::lround(idle * 1000)));
    if (parser.isSet(today)) {
        s.fixedToday = QDate::fromString(parser.value(today), QStringLiteral("yyyy-MM-dd"));
        // Besides a valid date, the text must be exactly ten characters, the full AAAA-MM-DD
        // shape.
        if (!s.fixedToday.isValid() || parser.value(today).size() != 10)
            return QStringLiteral("Data de hoje inválida: '%1' (use AAAA-MM-DD)").arg(parser.value(today));
    }
    if (parser.isSet(sefazStopped)) {
        // Empty items are skipped, so "SP,,MG" and a trailing comma are accepted.
        for (const QString &item : parser.value(sefazStopped).split(u',', Qt::SkipEmptyParts)) {
            const QStringList parts = item.trimmed().split(u':');
            const QString uf = parts.constFirst().trimmed().toUpper();
            // A non-numeric status turns into 0 and fails the 108/109 check. "sp:109" gives SP
            // with 109, and "MG" alone gives 108.
            const int status = parts.size() > 1 ? parts.at(1).trimmed().toInt() : 108;
            // More than one colon, as in "SP:108:1", is rejected. So is a UF that is not two
            // letters long after trimming.
            if (uf.size() != 2 || parts.size() > 2 || (status != 108 && status != 109))
                return QStringLiteral("Valor inválido em --sefaz-paralisada: '%1' (use UF ou UF:108, UF:109)")
                    .arg(item);
            // When a UF is repeated, insert overwrites the earlier entry, so the last status given
            // for it is kept.
            s.sefazStopped.insert(uf, status);
        }
    }
    return s;
}

} // namespace orvala::server
