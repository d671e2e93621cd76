/*
 * Turns one request line into a Dispatch: it checks size, UTF-8, nesting depth and JSON shape,
 * finds the command's spec by name, asks the fault injector for an action, and runs the handler
 * after session and company-rights checks. Commands are registered once in the constructor from
 * commandSpecs(), those marked faultMode only when the settings enable it. encode writes each
 * reply as one JSON line with keys in byte order, splicing pre-encoded rawData fields into "data".
 * m_pool runs deferred work and is drained on destruction.
 */
#include "server/commanddispatcher.h"

#include "core/session/wirecodec.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QtDebug>

#include <exception>

#include <algorithm>
#include <vector>

namespace orvala::server {

namespace {

// The deepest nesting of arrays and objects in a JSON text, strings skipped;
// stops counting once `limit` is passed.
int nestingDepth(const QByteArray &text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Each opener raises the depth, e.g. "[[1]]" reaches 2; the scan returns as soon as
            // the limit is passed, so a huge nested text is not read to its end.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // A stateless decoder treats a sequence cut off at the end as an error too, so any invalid
    // byte sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

CommandDispatcher::CommandDispatcher(const ServerSettings &settings, Database &db, SessionStore::Clock clock)
    : m_settings(settings), m_db(db),
      m_sessions(settings.sessionTtlMs, std::move(clock)), m_services{db, m_sessions, settings, m_faults, m_pool}
{
    // At least two threads even when Qt reports one core.
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    for (const CommandSpec &spec : commandSpecs()) {
        if (spec.faultMode && !settings.faultMode)
            continue;
        const QString name = QString::fromLatin1(spec.name);
        // A name registered twice stops the server at startup.
        if (m_commands.contains(name))
            qFatal("Comando registrado duas vezes: %s", spec.name);
        m_commands.insert(name, &spec);
    }
}

CommandDispatcher::~CommandDispatcher()
{
    m_pool.waitForDone();
}

QByteArray CommandDispatcher::encode(const Envelope &envelope, const QJsonValue &requestId)
{
    // {"data":…,"message":…,"request_id":…,"status":…}: the keys in byte
    // order, written straight into one buffer.
    qsizetype rawBytes = 0;
    for (const auto &field : envelope.rawData)
        rawBytes += field.second.size() + field.first.size() + 4;
    QByteArray line;
    line.reserve(rawBytes + 256);
    line.append("{\"data\":");
    if (envelope.rawData.isEmpty()) {
        wire::appendValue(line, envelope.data);
    } else {
        // The object's own fields and the ready ones, merged in key order.
        const QJsonObject object = envelope.data.toObject();
        // The object's keys are pushed first, in both vectors, so index i matches values[i] for
        // them; a null pointer marks those keys, a non-null one points at ready-made JSON.
        std::vector<std::pair<QByteArray, const QByteArray *>> keys;
        std::vector<QJsonValue> values;
        values.reserve(static_cast<std::size_t>(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            values.push_back(it.value());
            keys.emplace_back(it.key().toUtf8(), nullptr);
        }
        for (const auto &field : envelope.rawData)
            keys.emplace_back(field.first.toUtf8(), &field.second);
        std::vector<std::size_t> order(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorting indexes by UTF-8 bytes yields byte order, e.g. "Nome" before "cod" since
        // upper-case letters come first.
        std::sort(order.begin(), order.end(),
                  [&keys](std::size_t a, std::size_t b) { return keys[a].first < keys[b].first; });
        line.append('{');
        for (std::size_t n = 0; n < order.size(); ++n) {
            const std::size_t i = order[n];
            if (n)
                line.append(',');
            wire::appendString(line, QString::fromUtf8(keys[i].first));
            line.append(':');
            if (keys[i].second)
                line.append(*keys[i].second);
            else
                wire::appendValue(line, values[i]);
        }
        line.append('}');
    }
    line.append(",\"message\":");
    wire::appendString(line, envelope.message);
    // The request_id is echoed only when it is a string; any other type is left out of the reply.
    if (requestId.isString()) {
        line.append(",\"request_id\":");
        wire::appendString(line, requestId.toString());
    }
    line.append(envelope.ok ? ",\"status\":\"ok\"}\n" : ",\"status\":\"erro\"}\n");
    return line;
}

Dispatch CommandDispatcher::handleLine(const QByteArray &rawLine)
{
    QByteArray line = rawLine;
    // A trailing carriage return is dropped so CRLF line ends work.
    if (line.endsWith('\r'))
        line.chop(1);
    auto fail = [](const QString &message, QJsonValue requestId = {}) {
        return Dispatch{Envelope::failure(message), std::move(requestId), {}, {}};
    };
    if (line.size() > kMaxLineBytes)
        return fail(QStringLiteral("Requisição excede o limite de 16 MiB"));
    if (!isValidUtf8(line))
        return fail(QStringLiteral("Requisição com texto UTF-8 inválido"));
    // Depth is checked before parsing, so a deeply nested text never reaches QJsonDocument's
    // parser.
    if (nestingDepth(line, kMaxDepth) > kMaxDepth)
        return fail(QStringLiteral("Requisição com aninhamento excessivo (máximo de %1 níveis)").arg(kMaxDepth));

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("Requisição não é JSON válido (posição %1)").arg(parseError.offset));
    if (!doc.isObject())
        return fail(QStringLiteral("Requisição deve ser um objeto JSON"));
    const QJsonObject request = doc.object();
    // Read before the field checks so their failures can still echo the request_id.
    const QJsonValue requestId = request.value(QStringLiteral("request_id"));

    const QJsonValue command = request.value(QStringLiteral("command"));
    if (!command.isString() || command.toString().isEmpty())
        return fail(QStringLiteral("Campo 'command' ausente ou não é texto"), requestId);
    const QJsonValue token = request.value(QStringLiteral("token"));
    // `token` and `data` may be absent or null; toString and toObject then give an empty text and
    // an empty object.
    if (!token.isUndefined() && !token.isNull() && !token.isString())
        return fail(QStringLiteral("Campo 'token' deve ser texto"), requestId);
    const QJsonValue data = request.value(QStringLiteral("data"));
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        return fail(QStringLiteral("Campo 'data' deve ser um objeto"), requestId);

    const QString name = command.toString();
    const CommandSpec *spec = m_commands.value(name);
    if (!spec)
        return fail(QStringLiteral("Comando desconhecido: %1").arg(name.left(200)), requestId);

    Dispatch out{Envelope(), requestId, {}, name};
    // Commands marked faultMode are never given an injected fault.
    if (!spec->faultMode)
        out.fault = m_faults.decide(name);
    if (out.fault.kind == FaultKind::Close || out.fault.kind == FaultKind::Silence)
        return out; // the command is not run

    // An exception from a handler becomes a generic failure for the client; its detail goes only
    // to the log.
    try {
        out.reply = run(*spec, data.toObject(), token.toString());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Falha no comando" << name << ":" << e.what();
        out.reply = Envelope::failure(QStringLiteral("Erro interno ao executar %1").arg(name));
    }
    return out;
}

Reply CommandDispatcher::run(const CommandSpec &spec, const QJsonObject &data, const QString &token)
{
    Session *session = nullptr;
    // Public commands need no token; others need a live session from m_sessions.use, and Company
    // ones also a company login and current rights.
    if (spec.access != Access::Public) {
        session = m_sessions.use(token);
        if (!session)
            return Envelope::failure(QStringLiteral("Sessão inválida ou expirada. Faça login novamente."));
        if (spec.access == Access::Company) {
            if (!session->loggedIn())
                return Envelope::failure(QStringLiteral("Faça login em uma empresa antes de usar este comando"));
            if (auto refused = checkCompanyAccess(*session, spec.function))
                return Envelope::failure(*refused);
        }
    }
    CommandContext ctx{data, token, session, m_services};
    return spec.handler(ctx);
}

std::optional<QString> CommandDispatcher::checkCompanyAccess(const Session &session, const char *function)
{
    // Rights are read on every command, so that a user who lost access to the
    // company, or was deactivated, is refused at once.
    QSqlQuery *q =
        m_db.cached(QStringLiteral("SELECT u.ativo, EXISTS (SELECT 1 FROM usuario_empresa ue "
                                   "WHERE ue.usuario_cod = u.cod AND ue.empresa_cod = ?), "
                                   "EXISTS (SELECT 1 FROM perfil_funcao pf WHERE pf.perfil_cod = u.perfil_cod "
                                   "AND pf.funcao_cod = ?) FROM usuario u WHERE u.cod = ?"),
                    {session.empresaCod, function ? QString::fromLatin1(function) : QString(), session.usuarioCod});
    if (!q)
        return Database::internalError();
    // No row means the user is unknown; a first column other than 1 means inactive.
    if (!q->next() || q->value(0).toInt() != 1)
        return QStringLiteral("Usuário inativo ou inexistente");
    if (q->value(1).toInt() != 1)
        return QStringLiteral("Usuário sem acesso à empresa %1").arg(session.empresaCod);
    // A null `function` skips the permission check; its parameter is then bound as an empty
    // string.
    if (function && q->value(2).toInt() != 1)
        return QStringLiteral("Usuário sem permissão para esta função (%1)").arg(QString::fromLatin1(function));
    return std::nullopt;
}

} // namespace orvala::server
