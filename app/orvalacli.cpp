// orvala-cli: a command-line companion on the same core, for support staff and
// scripts. It connects once, sends each COMMAND with its PARAMS on the same
// session and prints every response as one compact JSON line.
// With --statement FILE it only reads a bank statement file, as the
// reconciliation view does, and prints the result; no connection is made.

#include "core/bridge/nativebridge.h"
#include "core/session/wirecodec.h"
#include "statement/statementimport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

int usageError(const QCommandLineParser &parser, const QString &text)
{
    printErr(QStringLiteral("orvala-cli: ") + text);
    printErr(parser.helpText());
    return kExitUsage;
}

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

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Envia comandos ao servidor de aplicação pela mesma sessão do cliente.\n"
                       "A senha do banco vem de ORVALA_DB_PASSWORD ou, com --password-stdin, da entrada padrão."));
    parser.addHelpOption();
    parser.addOptions({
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
    });
    parser.addOption({QStringLiteral("statement"),
                      QStringLiteral("Lê um extrato bancário (OFX ou CSV) como a conciliação e imprime o "
                                     "resultado em JSON, sem conectar."),
                      QStringLiteral("FILE")});
    parser.addPositionalArgument(QStringLiteral("COMMAND PARAMS"),
                                 QStringLiteral("Pares de comando (modulo.acao) e parâmetros JSON ({} para nenhum)."),
                                 QStringLiteral("COMMAND PARAMS [COMMAND PARAMS ...]"));
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return kExitOk;
    }
    if (parser.isSet(QStringLiteral("statement")))
        return printStatement(parser.value(QStringLiteral("statement")));

    for (const char *required : {"host", "port", "database", "user"}) {
        if (!parser.isSet(QString::fromLatin1(required)))
            return usageError(parser, QStringLiteral("falta a opção --%1").arg(QString::fromLatin1(required)));
    }
    const QStringList pairs = parser.positionalArguments();
    if (pairs.isEmpty() || pairs.size() % 2 != 0)
        return usageError(parser, QStringLiteral("os comandos vêm em pares: COMMAND PARAMS"));

    orvala::ConnectArgs args;
    args.host = parser.value(QStringLiteral("host"));
    args.database = parser.value(QStringLiteral("database"));
    args.username = parser.value(QStringLiteral("user"));
    args.servidorDb =
        parser.isSet(QStringLiteral("servidor-db")) ? parser.value(QStringLiteral("servidor-db")) : args.host;
    args.orvalafiscalUrl = parser.value(QStringLiteral("fiscal-url"));
    if (!readInt(parser, QStringLiteral("port"), 9090, args.port))
        return usageError(parser, QStringLiteral("--port deve ser um número"));
    if (!readInt(parser, QStringLiteral("porta-db"), 5432, args.portaDb))
        return usageError(parser, QStringLiteral("--porta-db deve ser um número"));
    if (!readInt(parser, QStringLiteral("ambiente"), 2, args.ambienteNfe))
        return usageError(parser, QStringLiteral("--ambiente deve ser um número"));
    if (auto error = orvala::NativeBridge::checkConnectArgs(args))
        return usageError(parser, *error);

    if (parser.isSet(QStringLiteral("password-stdin"))) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        args.password = QString::fromStdString(line);
    } else {
        args.password = qEnvironmentVariable("ORVALA_DB_PASSWORD");
    }

    orvala::NativeBridge bridge;
    if (parser.isSet(QStringLiteral("log")))
        bridge.set_log_path(parser.value(QStringLiteral("log"))).waitForFinished();

    const orvala::Result<QString> connected = bridge.connect_orvala(args).result();
    if (!connected.ok) {
        printErr(connected.error);
        return kExitFailed;
    }

    int status = kExitOk;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        const orvala::Result<QJsonValue> answer =
            bridge.send_command(connected.value, pairs.at(i), pairs.at(i + 1)).result();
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
    bridge.disconnect_server().waitForFinished();
    return status;
}
