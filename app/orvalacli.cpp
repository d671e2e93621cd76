// orvala-cli: a command-line companion on the same core, for support staff and
// scripts. It connects once, sends each COMMAND with its PARAMS on the same
// session and prints every response as one compact JSON line.
// With --session it reads "COMMAND PARAMS-JSON" lines from standard input
// instead and sends them through the desktop client's own session manager
// (heartbeat, reconnection chain, re-login, retry rule), to reproduce what an
// operator saw.
// With --statement FILE it only reads a bank statement file, as the
// reconciliation view does, and prints the result; no connection is made.

#include "app/clisession.h"
#include "core/bridge/nativebridge.h"
#include "core/session/wirecodec.h"
#include "core/version.h"
#include "statement/statementimport.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QPointer>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Exit status 0 when everything succeeded, 1 when the connection, a command or a statement read
// failed, 2 for a bad command line.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

// Prints the reason and then the whole help text to the error output, and returns the usage
// status.
int usageError(const QCommandLineParser &parser, const QString &text)
{
    printErr(QStringLiteral("orvala-cli: ") + text);
    printErr(parser.helpText());
    return kExitUsage;
}

// An absent option yields the fallback; false comes only from a value that is set but not a whole
// number.
bool readInt(const QCommandLineParser &parser, const QString &name, qint64 fallback, qint64 &out)
{
    if (!parser.isSet(name)) {
        out = fallback;
        return true;
    }
    bool ok = false;
    out = parser.value(name).toLongLong(&ok);
    return ok;
}

// Test settings of --session: the timers of the session manager and the
// receive timeout of the core, shortened.
struct SessionTuning
{
    orvala::SessionTimings timings;
    // Starts at the core's default and changes only with --receive-timeout-ms.
    int receiveTimeoutMs = orvala::TcpState::kReceiveTimeoutMs;
};

bool readTuning(const QCommandLineParser &parser, SessionTuning &tuning, QString &error)
{
    // An absent option leaves the value as it was; a present one must be a whole number above
    // zero.
    auto positive = [&](const QString &name, int &out) {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        const int value = parser.value(name).toInt(&ok);
        if (!ok || value <= 0) {
            error = QStringLiteral("--%1 deve ser um número de milissegundos maior que zero").arg(name);
            return false;
        }
        out = value;
        return true;
    };
    // Short-circuits, so only the first bad option is reported.
    if (!positive(QStringLiteral("heartbeat-ms"), tuning.timings.heartbeatIntervalMs)
        || !positive(QStringLiteral("slow-retry-ms"), tuning.timings.slowRetryMs)
        || !positive(QStringLiteral("receive-timeout-ms"), tuning.receiveTimeoutMs))
        return false;
    if (parser.isSet(QStringLiteral("reconnect-waits-ms"))) {
        const QStringList parts = parser.value(QStringLiteral("reconnect-waits-ms")).split(u',');
        // Exactly four comma-separated values are needed: "100,200,400,800" fills the four waits,
        // while "100,200" or "100,0,400,800" is rejected.
        bool ok = parts.size() == 4;
        for (qsizetype i = 0; ok && i < parts.size(); ++i) {
            tuning.timings.reconnectWaitsMs[static_cast<std::size_t>(i)] = parts[i].trimmed().toInt(&ok);
            ok = ok && tuning.timings.reconnectWaitsMs[static_cast<std::size_t>(i)] > 0;
        }
        if (!ok) {
            error = QStringLiteral("--reconnect-waits-ms deve trazer quatro esperas em milissegundos: A,B,C,D");
            return false;
        }
    }
    return true;
}

// Standard input read line by line on a thread of its own, each line handed
// to the event loop; the loop is told when the input ends.
class StdinLines
{
public:
    // The reader thread is detached and blocks in getline; each line has a trailing carriage
    // return stripped, so input with CRLF line ends gives the same commands.
    void start(orvala::CliSession *receiver)
    {
        m_receiver = receiver;
        std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                // The line is copied into a QString on the reader thread and run as addLine on the
                // receiver's thread through a queued call.
                post([text = QString::fromStdString(line)](orvala::CliSession *r) { r->addLine(text); });
            }
            // Posted after the last line; queued calls to one object arrive in order, so
            // endOfInput runs after every addLine.
            post([](orvala::CliSession *r) { r->endOfInput(); });
        }).detach();
    }
    // No line is delivered from here on.
    void stop()
    {
        // Taking the lock waits out a post in progress, so no call is queued for the receiver
        // after stop returns.
        std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

private:
    template <typename F>
    void post(F f)
    {
        // The lock is held across the check and the invoke, so stop cannot clear the receiver
        // between the two.
        std::lock_guard lock(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(
                m_receiver, [r = m_receiver, f] { f(r); }, Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    orvala::CliSession *m_receiver = nullptr;
};

bool g_verbose = false;

// The client log echoes every entry to Qt's debug output: shown with
// --verbose only; the tool's own messages always.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Without --verbose, only fatal messages reach the error output; with it, the client log's
    // echo shows too.
    if (!g_verbose && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

int runSession(orvala::ConnectArgs args, const SessionTuning &tuning, int parallel, const QString &logPath)
{
    using namespace orvala;
    // Installed only in session mode, where the client log runs.
    qInstallMessageHandler(messageHandler);
    NativeBridge bridge;
    // Only the receive timeout is tunable; the send timeout stays at the core's default.
    bridge.session().setTimeouts(tuning.receiveTimeoutMs, TcpState::kSendTimeoutMs);
    if (!logPath.isEmpty())
        bridge.set_log_path(logPath).waitForFinished();
    ClientLog log;
    SessionManager session(bridge, log);
    // Set before connecting, so the first heartbeat and reconnection waits already use the
    // shortened timings.
    session.setTimings(tuning.timings);
    CommandCatalogue catalogue(session);

    // What the desktop shows as its banner and toast, said on the error output.
    QObject::connect(
        &session, &SessionManager::statusChanged, [lostBefore = false](bool lost, bool reconnecting) mutable {
            if (lost)
                printErr(reconnecting
                             ? QStringLiteral("orvala-cli: reconectando e restaurando sessão...")
                             : QStringLiteral("orvala-cli: conexão com o servidor perdida; aguardando reconexão"));
            else if (lostBefore)
                printErr(QStringLiteral("orvala-cli: conexão com o servidor restabelecida"));
            lostBefore = lost;
        });
    QObject::connect(&session, &SessionManager::sessionExpired,
                     [] { printErr(QStringLiteral("orvala-cli: ") + SessionManager::kExpiredText); });

    const QString dbHost = args.servidorDb;
    Result<QString> connected;
    bool connectDone = false;
    // The connection goes through the session manager rather than the bridge directly, as in the
    // desktop client.
    whenReady(&session,
              session.connectWithAuth(args.host, args.port, args.database, args.username, args.password, dbHost,
                                      args.portaDb, args.orvalafiscalUrl, args.ambienteNfe),
              [&](const Result<QString> &result) {
                  connected = result;
                  connectDone = true;
                  // Ends the exec below; exit has no effect outside a running loop.
                  QCoreApplication::exit(0);
              });
    // Runs the loop only if the callback has not already set connectDone, so it never waits for an
    // exit that has already happened.
    if (!connectDone)
        QCoreApplication::exec();
    if (!connected.ok) {
        printErr(connected.error);
        return kExitFailed;
    }

    CliSession cli(session, catalogue, parallel, stdout);
    // Queued, so exit is called from the running loop after checkDone has returned.
    QObject::connect(
        &cli, &CliSession::finished, &cli, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // Never freed: its thread may still be waiting for input when the process ends.
    // Held by a static so that it stays reachable, not a leak.
    static StdinLines *const input = new StdinLines;
    input->start(&cli);
    QCoreApplication::exec();
    // Stopped before cli is destroyed, so the reader thread cannot post to it afterwards.
    input->stop();
    session.disconnect();
    // The status reflects every command's answer, not the disconnect.
    return cli.allOk() ? kExitOk : kExitFailed;
}

// The result is printed as JSON even when it has errors; the exit status is 1 whenever the errors
// list is not empty.
int printStatement(const QString &path)
{
    const orvala::statement::StatementResult result = orvala::statement::readStatementPath(path);
    QByteArray line = orvala::wire::toCompactJson(orvala::statement::statementResultToJson(result));
    line.append('\n');
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
    return result.errors.isEmpty() ? kExitOk : kExitFailed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvala-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Envia comandos ao servidor de aplicação pela mesma sessão do cliente.\n"
                       "A senha do banco vem de ORVALA_DB_PASSWORD ou, com --password-stdin, da entrada padrão."));
    parser.addHelpOption();
    // The last field of each option is its value name; options without one are plain flags.
    parser.addOptions({
        {QStringLiteral("version"), QStringLiteral("Mostra a versão.")},
        {QStringLiteral("host"), QStringLiteral("Servidor de aplicação."), QStringLiteral("H")},
        {QStringLiteral("port"), QStringLiteral("Porta do servidor de aplicação."), QStringLiteral("P")},
        {QStringLiteral("database"), QStringLiteral("Nome do banco de dados."), QStringLiteral("D")},
        {QStringLiteral("user"), QStringLiteral("Usuário do banco de dados."), QStringLiteral("U")},
        {QStringLiteral("servidor-db"), QStringLiteral("Servidor do banco (padrão: o de --host)."),
         QStringLiteral("H")},
        {QStringLiteral("porta-db"), QStringLiteral("Porta do banco (padrão: 5432)."), QStringLiteral("N")},
        {QStringLiteral("fiscal-url"), QStringLiteral("Endereço do serviço fiscal (padrão: vazio)."),
         QStringLiteral("URL")},
        {QStringLiteral("ambiente"), QStringLiteral("Ambiente da NF-e: 1 produção, 2 homologação (padrão: 2)."),
         QStringLiteral("N")},
        {QStringLiteral("log"), QStringLiteral("Arquivo do log nativo."), QStringLiteral("FILE")},
        {QStringLiteral("password-stdin"), QStringLiteral("Lê a senha do banco da primeira linha da entrada padrão.")},
        {QStringLiteral("session"),
         QStringLiteral("Lê da entrada padrão uma linha \"COMANDO PARAMETROS-JSON\" por comando e os envia pelo "
                        "gerenciador de sessão do cliente (heartbeat, reconexão, re-login); imprime cada resposta "
                        "como {\"linha\":N,\"ok\":true,\"resposta\":…} ou {\"erro\":\"…\",\"linha\":N,\"ok\":false}. "
                        "Uma linha auth.login faz o login, guardado para o re-login automático.")},
        {QStringLiteral("parallel"), QStringLiteral("Com --session: comandos em andamento ao mesmo tempo (padrão: 1)."),
         QStringLiteral("N")},
        {QStringLiteral("verbose"), QStringLiteral("Com --session: mostra o log do cliente na saída de erro.")},
    });
    // Timers shortened for tests of --session.
    for (const auto &[name, description] :
         {std::pair{"heartbeat-ms", "Intervalo do heartbeat."},
          std::pair{"reconnect-waits-ms", "Esperas após as tentativas 1 a 4 da reconexão: A,B,C,D."},
          std::pair{"slow-retry-ms", "Espera entre as tentativas após as cinco primeiras."},
          std::pair{"receive-timeout-ms", "Tempo máximo de espera por uma resposta."}}) {
        QCommandLineOption option(QString::fromLatin1(name), QString::fromUtf8(description), QStringLiteral("MS"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addOption({QStringLiteral("statement"),
                      QStringLiteral("Lê um extrato bancário (OFX ou CSV) como a conciliação e imprime o "
                                     "resultado em JSON, sem conectar."),
                      QStringLiteral("FILE")});
    parser.addPositionalArgument(QStringLiteral("COMMAND PARAMS"),
                                 QStringLiteral("Pares de comando (modulo.acao) e parâmetros JSON ({} para nenhum)."),
                                 QStringLiteral("COMMAND PARAMS [COMMAND PARAMS ...]"));
    // An unknown option or a missing value ends with the usage status.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser, parser.errorText());
    // Help and version are handled here, printing to standard output with status 0.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return kExitOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("orvala-cli %s\n", ORVALA_VERSION);
        return kExitOk;
    }
    // Checked before the required options, so reading a statement needs no server options and
    // makes no connection.
    if (parser.isSet(QStringLiteral("statement")))
        return printStatement(parser.value(QStringLiteral("statement")));

    // The four are needed in both modes; the first missing one is reported.
    for (const char *required : {"host", "port", "database", "user"}) {
        if (!parser.isSet(QString::fromLatin1(required)))
            return usageError(parser, QStringLiteral("falta a opção --%1").arg(QString::fromLatin1(required)));
    }
    const bool sessionMode = parser.isSet(QStringLiteral("session"));
    const QStringList pairs = parser.positionalArguments();
    if (sessionMode && !pairs.isEmpty())
        return usageError(parser, QStringLiteral("com --session os comandos vêm da entrada padrão"));
    // Positional arguments must alternate name and parameters: "a.b {} c.d" has three and is
    // rejected.
    if (!sessionMode && (pairs.isEmpty() || pairs.size() % 2 != 0))
        return usageError(parser, QStringLiteral("os comandos vêm em pares: COMMAND PARAMS"));
    qint64 parallel = 1;
    // Checked in both modes; the value is only used with --session.
    if (!readInt(parser, QStringLiteral("parallel"), 1, parallel) || parallel < 1 || parallel > 64)
        return usageError(parser, QStringLiteral("--parallel deve ser um número de 1 a 64"));
    SessionTuning tuning;
    QString tuningError;
    if (!readTuning(parser, tuning, tuningError))
        return usageError(parser, tuningError);
    g_verbose = parser.isSet(QStringLiteral("verbose"));

    orvala::ConnectArgs args;
    args.host = parser.value(QStringLiteral("host"));
    args.database = parser.value(QStringLiteral("database"));
    args.username = parser.value(QStringLiteral("user"));
    // Without --servidor-db the database server is the application server's host.
    args.servidorDb =
        parser.isSet(QStringLiteral("servidor-db")) ? parser.value(QStringLiteral("servidor-db")) : args.host;
    args.orvalafiscalUrl = parser.value(QStringLiteral("fiscal-url"));
    if (!readInt(parser, QStringLiteral("port"), 9090, args.port))
        return usageError(parser, QStringLiteral("--port deve ser um número"));
    if (!readInt(parser, QStringLiteral("porta-db"), 5432, args.portaDb))
        return usageError(parser, QStringLiteral("--porta-db deve ser um número"));
    if (!readInt(parser, QStringLiteral("ambiente"), 2, args.ambienteNfe))
        return usageError(parser, QStringLiteral("--ambiente deve ser um número"));
    // Further checks of the arguments are left to checkConnectArgs, and its message becomes a
    // usage error.
    if (auto error = orvala::NativeBridge::checkConnectArgs(args))
        return usageError(parser, *error);

    // The password is the first line of standard input, read before anything else; in session mode
    // the command lines follow it, since the reader thread starts later.
    if (parser.isSet(QStringLiteral("password-stdin"))) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        args.password = QString::fromStdString(line);
    } else {
        // An unset variable gives an empty password.
        args.password = qEnvironmentVariable("ORVALA_DB_PASSWORD");
    }

    if (sessionMode)
        return runSession(args, tuning, static_cast<int>(parallel), parser.value(QStringLiteral("log")));

    // Plain mode uses the bridge directly, without the session manager, so there is no heartbeat
    // or re-login.
    orvala::NativeBridge bridge;
    if (parser.isSet(QStringLiteral("log")))
        bridge.set_log_path(parser.value(QStringLiteral("log"))).waitForFinished();

    // result() blocks until the future is done; no event loop runs in this mode.
    const orvala::Result<QString> connected = bridge.connect_orvala(args).result();
    if (!connected.ok) {
        printErr(connected.error);
        return kExitFailed;
    }

    int status = kExitOk;
    // Steps two at a time: for "a.b {} c.d {}" it sends a.b at i = 0 and c.d at i = 2, passing
    // each parameter text as given.
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        const orvala::Result<QJsonValue> answer =
            bridge.send_command(connected.value, pairs.at(i), pairs.at(i + 1)).result();
        // A failed command does not stop the rest; it only sets the exit status to 1.
        if (answer.ok) {
            QByteArray line = orvala::wire::toCompactJson(answer.value);
            line.append('\n');
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fflush(stdout);
        } else {
            printErr(answer.error);
            status = kExitFailed;
        }
    }
    // Waited on, so the disconnect completes before the process exits.
    bridge.disconnect_server().waitForFinished();
    return status;
}
