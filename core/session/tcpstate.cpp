#include "core/session/tcpstate.h"

#include "core/log/logstate.h"
#include "core/session/wirecodec.h"

#include <QJsonObject>

namespace orvala {

namespace {

const QString kInfo = QStringLiteral("INFO");
const QString kSend = QStringLiteral("SEND");
const QString kRecv = QStringLiteral("RECV");
const QString kError = QStringLiteral("ERROR");

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

void chopLineBreaks(QByteArray &line)
{
    qsizetype n = line.size();
    while (n > 0 && (line.at(n - 1) == '\n' || line.at(n - 1) == '\r'))
        --n;
    line.truncate(n);
}

FailureKind kindOf(const net::IoStatus &status)
{
    switch (status.kind) {
    case net::ErrorKind::Timeout:
        return FailureKind::Timeout;
    case net::ErrorKind::Refused:
        return FailureKind::Refused;
    case net::ErrorKind::None:
    case net::ErrorKind::ConnectionLost:
        break;
    }
    return FailureKind::ConnectionLost;
}

const std::string kInvalidUtf8 = "stream did not contain valid UTF-8";

// The log's form of an answer line: masked, and clipped to the log's bound
// before a large unreadable line is ever turned into text. A parsed answer
// without a secret is the line itself, unclipped and uncopied: the log keeps
// its first part when it makes the entry, with the one copy it needs anyway.
QByteArray loggedAnswer(const QByteArray &line, bool parsed, const QJsonValue &response)
{
    const qsizetype cut = LogState::clipPoint(line);
    if (parsed) {
        // Only the part the log keeps can show a secret: a key comes before
        // its value, so a value inside that part has its key (or the escape
        // spelling it) there too. A long answer is then looked at as far as
        // the log keeps it, not to its end.
        if (!wire::mayHoldSecretKey(QByteArrayView(line).first(cut)))
            return line;
        return LogState::clipped(wire::maskedLogBytes(line, response));
    }
    if (cut == line.size())
        return wire::maskedLogText(line).toUtf8();
    return wire::maskedLogText(line.left(cut)).toUtf8() + LogState::clipSuffix(line.size());
}

} // namespace

TcpState::TcpState(LogState &log) : m_log(log) {}

TcpState::~TcpState()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

void TcpState::setTimeouts(int receiveMs, int sendMs)
{
    std::lock_guard lock(m_mutex);
    m_receiveTimeoutMs = receiveMs;
    m_sendTimeoutMs = sendMs;
}

bool TcpState::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_writer != nullptr;
}

void TcpState::interrupt()
{
    std::lock_guard lock(m_interruptMutex);
    if (m_writer)
        m_writer->shutdown();
}

void TcpState::closeLocked()
{
    if (m_writer) {
        std::lock_guard lock(m_interruptMutex);
        m_writer->close();
        m_writer.reset();
    }
    if (m_reader) {
        m_reader->close();
        m_reader.reset();
    }
}

Result<QString> TcpState::connect(const ConnectParams &p)
{
    m_log.append(kInfo, u"connect_orvala: host=" + p.host + u" port=" + QString::number(p.port) + u" database="
                            + p.database + u" username=" + p.username + u" servidor_db=" + p.servidorDb + u" porta_db="
                            + QString::number(p.portaDb) + u" orvalafiscal_url=" + p.orvalafiscalUrl + u" ambiente_nfe="
                            + QString::number(p.ambienteNfe));
    int receiveMs = 0;
    int sendMs = 0;
    {
        std::lock_guard lock(m_mutex);
        closeLocked();
        receiveMs = m_receiveTimeoutMs;
        sendMs = m_sendTimeoutMs;
    }

    const QString address = p.host + u':' + QString::number(p.port);
    m_log.append(kInfo, QStringLiteral("TCP connect → ") + address);

    using R = Result<QString>;
    net::NativeSocket socket;
    net::IoStatus status = net::NativeSocket::connectTo(address.toStdString(), socket);
    if (!status.ok) {
        const QString error = QStringLiteral("Erro ao conectar em %1: %2").arg(address, text(status.error));
        m_log.append(kError, error);
        return R::failure(error, kindOf(status));
    }
    status = socket.setReceiveTimeout(receiveMs);
    if (status.ok)
        status = socket.setSendTimeout(sendMs);
    if (!status.ok)
        return R::failure(text(status.error), kindOf(status));

    net::NativeSocket duplicate;
    status = socket.duplicate(duplicate);
    if (!status.ok)
        return R::failure(QStringLiteral("Erro ao clonar stream: ") + text(status.error), kindOf(status));

    QJsonObject data;
    data.insert(QStringLiteral("ambiente_nfe"), p.ambienteNfe);
    data.insert(QStringLiteral("client_id"), p.database);
    data.insert(QStringLiteral("database"), p.database);
    data.insert(QStringLiteral("orvalafiscal_url"), p.orvalafiscalUrl);
    data.insert(QStringLiteral("password"), p.password);
    data.insert(QStringLiteral("porta_db"), p.portaDb);
    data.insert(QStringLiteral("servidor_db"), p.servidorDb);
    data.insert(QStringLiteral("username"), p.username);
    QJsonObject request;
    request.insert(QStringLiteral("command"), QStringLiteral("auth"));
    request.insert(QStringLiteral("data"), data);
    request.insert(QStringLiteral("token"), QString());
    QByteArray wire = wire::toCompactJson(request);
    m_log.append(kSend, QStringLiteral("AUTH → ") + QString::fromUtf8(wire::toCompactJson(wire::maskSecrets(request))));
    wire.append('\n');

    {
        net::BufferedWriter writer(socket);
        status = writer.write(wire);
        if (!status.ok) {
            const QString error = QStringLiteral("Erro ao enviar auth: ") + text(status.error);
            m_log.append(kError, error);
            return R::failure(error, kindOf(status));
        }
        status = writer.flush();
        if (!status.ok)
            return R::failure(QStringLiteral("Erro ao flush: ") + text(status.error), kindOf(status));
    }

    auto reader = std::make_unique<net::LineReader>(std::move(duplicate));
    QByteArray line;
    status = reader->readLine(line);
    reader->skipBufferedLineBreaks();
    FailureKind readKind = kindOf(status);
    if (status.ok && !line.isValidUtf8()) {
        status = net::IoStatus::failure(kInvalidUtf8);
        readKind = FailureKind::Protocol;
    }
    if (!status.ok) {
        const QString error = QStringLiteral("Erro ao ler resposta auth: ") + text(status.error);
        m_log.append(kError, error);
        return R::failure(error, readKind);
    }
    chopLineBreaks(line);
    QJsonValue response;
    QString parseError;
    const bool parsed = !line.isEmpty() && wire::parseJson(line, response, &parseError);
    const QByteArray loggedLine = loggedAnswer(line, parsed, response);
    m_log.append(kRecv, QByteArray("AUTH ← "), loggedLine);

    auto fail = [this](const QString &error, FailureKind kind) {
        m_log.append(kError, error);
        return R::failure(error, kind);
    };
    if (line.isEmpty())
        return fail(QStringLiteral("Servidor fechou conexão sem resposta"), FailureKind::ConnectionLost);
    if (!parsed)
        return fail(QStringLiteral("JSON inválido: %1 — resposta: %2").arg(parseError, QString::fromUtf8(loggedLine)),
                    FailureKind::Protocol);

    const QJsonObject envelope = response.toObject();
    const QJsonValue statusValue = envelope.value(QStringLiteral("status"));
    const QString statusText = statusValue.isString() ? statusValue.toString() : QString();
    if (statusText != u"ok" && statusText != u"success") {
        const QJsonValue messageValue = envelope.value(QStringLiteral("message"));
        const QString message =
            messageValue.isString() ? messageValue.toString() : QStringLiteral("Falha na autenticação com o banco");
        return fail(QStringLiteral("Autenticação falhou (%1): %2").arg(statusText, message),
                    FailureKind::ServerRefusal);
    }
    const QJsonValue tokenValue = envelope.value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
    const QString token = tokenValue.isString() ? tokenValue.toString() : QString();
    if (token.isEmpty())
        return fail(QStringLiteral("Servidor não retornou token de sessão"), FailureKind::ServerRefusal);

    // The token is a secret like any other: the log only records that one came.
    m_log.append(kInfo, QStringLiteral("connect_orvala: OK, token=********"));

    std::lock_guard lock(m_mutex);
    closeLocked(); // another connect may have finished meanwhile
    std::lock_guard interruptLock(m_interruptMutex);
    m_writer = std::make_unique<net::NativeSocket>(std::move(socket));
    m_reader = std::move(reader);
    return R::success(token);
}

Result<QJsonValue> TcpState::send(const QString &token, const QString &command, const QString &params)
{
    using R = Result<QJsonValue>;
    std::lock_guard lock(m_mutex);
    if (!m_writer)
        return R::failure(QStringLiteral("Não conectado ao servidor"), FailureKind::ConnectionLost, Progress::NotSent);

    // A server that closed the connection while it was idle (it stopped, or
    // dropped an idle client) is found before anything is written, so the
    // command is known not to have reached it.
    if (m_writer->peerHasClosed()) {
        const QString error = QStringLiteral("Conexão encerrada pelo servidor antes do envio de '%1'").arg(command);
        m_log.append(kError, error);
        closeLocked();
        return R::failure(error, FailureKind::ConnectionLost, Progress::NotSent);
    }

    // Most commands have no arguments: "{}" needs no parse.
    QJsonValue data = QJsonObject();
    if (!params.isEmpty() && params != u"{}" && !wire::parseJson(params.toUtf8(), data))
        data = QJsonObject();
    const QString requestId = wire::newRequestId();
    // {"command":…,"data":…,"request_id":…,"token":…}: keys already in byte
    // order; the data is written once for the wire and once, masked, for the
    // log only when it holds a secret.
    const QByteArray commandJson = wire::toCompactJson(command);
    const QByteArray dataJson = wire::toCompactJson(data);
    const QByteArray idJson = wire::toCompactJson(requestId);
    auto requestText = [&](const QByteArray &dataText, const QByteArray &tokenText) -> QByteArray {
        return "{\"command\":" + commandJson + ",\"data\":" + dataText + ",\"request_id\":" + idJson
               + ",\"token\":" + tokenText + '}';
    };
    QByteArray wireText = requestText(dataJson, wire::toCompactJson(token));
    const QByteArray loggedData =
        wire::mayHoldSecretKey(dataJson) ? wire::toCompactJson(wire::maskSecrets(data)) : dataJson;
    m_log.append(kSend, "CMD " + command.toUtf8() + " [" + requestId.toLatin1() + "] → ",
                 requestText(loggedData, "\"********\""));
    wireText.append('\n');

    // A failed read or write leaves the stream at an unknown place: an answer
    // may still arrive and would be taken for the next command's. The session
    // is closed instead, so the caller reconnects before sending again. A
    // failed write never sent the closing line feed, so the server cannot
    // have taken the request.
    {
        net::BufferedWriter writer(*m_writer);
        net::IoStatus status = writer.write(wireText);
        if (!status.ok) {
            const QString error = QStringLiteral("Erro ao enviar '%1': %2").arg(command, text(status.error));
            m_log.append(kError, error);
            closeLocked();
            return R::failure(error, kindOf(status), Progress::NotSent);
        }
        status = writer.flush();
        if (!status.ok) {
            closeLocked();
            return R::failure(QStringLiteral("Erro ao flush '%1': %2").arg(command, text(status.error)), kindOf(status),
                              Progress::NotSent);
        }
    }

    if (!m_reader)
        return R::failure(QStringLiteral("Reader não disponível"), FailureKind::ConnectionLost);
    net::IoStatus status = m_reader->readLine(m_line);
    m_reader->skipBufferedLineBreaks();
    const Progress readProgress = m_line.isEmpty() ? Progress::Sent : Progress::AnswerStarted;
    if (!status.ok) {
        const QString error = QStringLiteral("Erro ao ler resposta de '%1': %2").arg(command, text(status.error));
        m_log.append(kError, error);
        closeLocked();
        return R::failure(error, kindOf(status), readProgress);
    }
    // Without a line feed at its end the line stopped at the end of the
    // stream: the server has closed the connection.
    const bool peerClosed = !m_line.endsWith('\n');
    chopLineBreaks(m_line);

    QJsonValue response;
    QString parseError;
    const bool parsed = !m_line.isEmpty() && wire::parseJson(m_line, response, &parseError);
    // The JSON reader takes valid UTF-8 only: the bytes are walked apart only
    // when it refused them, to tell a bad encoding from bad JSON.
    if (!parsed && !m_line.isValidUtf8()) {
        // The whole line was consumed: the stream stays in step.
        const QString error = QStringLiteral("Erro ao ler resposta de '%1': %2").arg(command, text(kInvalidUtf8));
        m_log.append(kError, error);
        return R::failure(error, FailureKind::Protocol, Progress::AnswerStarted);
    }
    // Answers can be megabytes long: logged as UTF-8 and clipped, converted
    // to text only where an error message needs it.
    const QByteArray loggedLine = loggedAnswer(m_line, parsed, response);
    m_log.append(kRecv, "CMD " + command.toUtf8() + " ← ", loggedLine);
    if (peerClosed)
        closeLocked();
    if (m_line.isEmpty()) {
        const QString error = QStringLiteral("Resposta vazia para '%1'").arg(command);
        m_log.append(kError, error);
        if (peerClosed)
            return R::failure(error, FailureKind::ConnectionLost, Progress::PeerClosed);
        return R::failure(error, FailureKind::Protocol, Progress::AnswerStarted);
    }
    if (!parsed) {
        const QString error = QStringLiteral("JSON inválido para '%1': %2 — conteúdo: %3")
                                  .arg(command, parseError, QString::fromUtf8(loggedLine));
        m_log.append(kError, error.toUtf8().chopped(loggedLine.size()), loggedLine);
        return R::failure(error, peerClosed ? FailureKind::ConnectionLost : FailureKind::Protocol,
                          Progress::AnswerStarted);
    }
    return R::success(response);
}

void TcpState::disconnect()
{
    m_log.append(kInfo, QStringLiteral("disconnect_server"));
    std::lock_guard lock(m_mutex);
    closeLocked();
}

} // namespace orvala
