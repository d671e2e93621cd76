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

// A line that is not valid UTF-8 is refused before it is parsed or logged.
net::IoStatus checkUtf8(const QByteArray &line)
{
    if (line.isValidUtf8())
        return net::IoStatus::success();
    return net::IoStatus::failure("stream did not contain valid UTF-8");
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

    net::NativeSocket socket;
    net::IoStatus status = net::NativeSocket::connectTo(address.toStdString(), socket);
    if (!status.ok) {
        const QString error = QStringLiteral("Erro ao conectar em %1: %2").arg(address, text(status.error));
        m_log.append(kError, error);
        return Result<QString>::failure(error);
    }
    status = socket.setReceiveTimeout(receiveMs);
    if (status.ok)
        status = socket.setSendTimeout(sendMs);
    if (!status.ok)
        return Result<QString>::failure(text(status.error));

    net::NativeSocket duplicate;
    status = socket.duplicate(duplicate);
    if (!status.ok)
        return Result<QString>::failure(QStringLiteral("Erro ao clonar stream: ") + text(status.error));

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
            return Result<QString>::failure(error);
        }
        status = writer.flush();
        if (!status.ok)
            return Result<QString>::failure(QStringLiteral("Erro ao flush: ") + text(status.error));
    }

    auto reader = std::make_unique<net::LineReader>(std::move(duplicate));
    QByteArray line;
    status = reader->readLine(line);
    reader->skipBufferedLineBreaks();
    if (status.ok)
        status = checkUtf8(line);
    if (!status.ok) {
        const QString error = QStringLiteral("Erro ao ler resposta auth: ") + text(status.error);
        m_log.append(kError, error);
        return Result<QString>::failure(error);
    }
    chopLineBreaks(line);
    QJsonValue response;
    QString parseError;
    const bool parsed = !line.isEmpty() && wire::parseJson(line, response, &parseError);
    const QString loggedLine =
        parsed ? QString::fromUtf8(wire::maskedLogBytes(line, response)) : wire::maskedLogText(line);
    m_log.append(kRecv, QStringLiteral("AUTH ← ") + loggedLine);

    auto fail = [this](const QString &error) {
        m_log.append(kError, error);
        return Result<QString>::failure(error);
    };
    if (line.isEmpty())
        return fail(QStringLiteral("Servidor fechou conexão sem resposta"));
    if (!parsed)
        return fail(QStringLiteral("JSON inválido: %1 — resposta: %2").arg(parseError, loggedLine));

    const QJsonObject envelope = response.toObject();
    const QJsonValue statusValue = envelope.value(QStringLiteral("status"));
    const QString statusText = statusValue.isString() ? statusValue.toString() : QString();
    if (statusText != u"ok" && statusText != u"success") {
        const QJsonValue messageValue = envelope.value(QStringLiteral("message"));
        const QString message =
            messageValue.isString() ? messageValue.toString() : QStringLiteral("Falha na autenticação com o banco");
        return fail(QStringLiteral("Autenticação falhou (%1): %2").arg(statusText, message));
    }
    const QJsonValue tokenValue = envelope.value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
    const QString token = tokenValue.isString() ? tokenValue.toString() : QString();
    if (token.isEmpty())
        return fail(QStringLiteral("Servidor não retornou token de sessão"));

    // The token is a secret like any other: the log only records that one came.
    m_log.append(kInfo, QStringLiteral("connect_orvala: OK, token=********"));

    std::lock_guard lock(m_mutex);
    closeLocked(); // another connect may have finished meanwhile
    std::lock_guard interruptLock(m_interruptMutex);
    m_writer = std::make_unique<net::NativeSocket>(std::move(socket));
    m_reader = std::move(reader);
    return Result<QString>::success(token);
}

Result<QJsonValue> TcpState::send(const QString &token, const QString &command, const QString &params)
{
    using R = Result<QJsonValue>;
    std::lock_guard lock(m_mutex);
    if (!m_writer)
        return R::failure(QStringLiteral("Não conectado ao servidor"));

    QJsonValue data;
    if (!wire::parseJson(params.toUtf8(), data))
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
    m_log.append(kSend, "CMD " + command.toUtf8() + " [" + requestId.toLatin1() + "] → "
                            + requestText(loggedData, "\"********\""));
    wireText.append('\n');

    // A failed read or write leaves the stream at an unknown place: an answer
    // may still arrive and would be taken for the next command's. The session
    // is closed instead, so the caller reconnects before sending again.
    {
        net::BufferedWriter writer(*m_writer);
        net::IoStatus status = writer.write(wireText);
        if (!status.ok) {
            const QString error = QStringLiteral("Erro ao enviar '%1': %2").arg(command, text(status.error));
            m_log.append(kError, error);
            closeLocked();
            return R::failure(error);
        }
        status = writer.flush();
        if (!status.ok) {
            closeLocked();
            return R::failure(QStringLiteral("Erro ao flush '%1': %2").arg(command, text(status.error)));
        }
    }

    if (!m_reader)
        return R::failure(QStringLiteral("Reader não disponível"));
    net::IoStatus status = m_reader->readLine(m_line);
    m_reader->skipBufferedLineBreaks();
    const bool ioFailed = !status.ok;
    if (status.ok)
        status = checkUtf8(m_line); // the whole line was consumed: the stream stays in step
    if (!status.ok) {
        const QString error = QStringLiteral("Erro ao ler resposta de '%1': %2").arg(command, text(status.error));
        m_log.append(kError, error);
        if (ioFailed)
            closeLocked();
        return R::failure(error);
    }
    chopLineBreaks(m_line);

    QJsonValue response;
    QString parseError;
    const bool parsed = !m_line.isEmpty() && wire::parseJson(m_line, response, &parseError);
    // Answers can be megabytes long: logged as UTF-8, converted to text only
    // where an error message needs it.
    const QByteArray loggedLine =
        parsed ? wire::maskedLogBytes(m_line, response) : wire::maskedLogText(m_line).toUtf8();
    m_log.append(kRecv, "CMD " + command.toUtf8() + " ← " + loggedLine);
    if (m_line.isEmpty()) {
        const QString error = QStringLiteral("Resposta vazia para '%1'").arg(command);
        m_log.append(kError, error);
        return R::failure(error);
    }
    if (!parsed) {
        const QString error = QStringLiteral("JSON inválido para '%1': %2 — conteúdo: %3")
                                  .arg(command, parseError, QString::fromUtf8(loggedLine));
        m_log.append(kError, error);
        return R::failure(error);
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
