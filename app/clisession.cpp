/*
 * Turns input lines into queued commands, runs at most m_parallel of them at once, and writes one
 * JSON line per command in the order the answers arrive. addLine checks a line and queues it. pump
 * starts queued commands while slots are free. Each answer frees its slot and pumps again.
 * checkDone emits finished once input has ended, the queue is empty and nothing is in flight. A
 * line that fails its checks gets its error line at once, without taking a slot.
 */
#include "app/clisession.h"

#include "core/session/wirecodec.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace orvala {

// A parallel of zero or less is raised to one, so at least one command can run.
CliSession::CliSession(SessionManager &session, CommandCatalogue &catalogue, int parallel, std::FILE *out,
                       QObject *parent)
    : QObject(parent), m_session(session), m_catalogue(catalogue), m_parallel(std::max(1, parallel)), m_out(out)
{
}

void CliSession::addLine(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return;
    // Only non-blank lines are numbered, and a rejected line keeps its number: for inputs "a.b",
    // "", "x", "c.d" the answers carry 1, 2 (error) and 3.
    const int number = ++m_lines;
    static const QRegularExpression split(QStringLiteral("^(\\S+)\\s*(.*)$"));
    const QRegularExpressionMatch match = split.match(text);
    const QString name = match.captured(1);
    const qsizetype dot = name.indexOf(u'.');
    // dot is -1 with no dot and 0 for a name like ".x"; a trailing dot leaves an empty action.
    // Only the first dot splits, so "a.b.c" gives module "a" and action "b.c".
    if (dot <= 0 || dot == name.size() - 1) {
        print(number, false, QStringLiteral("erro"),
              QStringLiteral("Comando inválido: '%1' (use modulo.acao PARAMETROS-JSON)").arg(name));
        return;
    }
    QString params = match.captured(2).trimmed();
    if (params.isEmpty())
        params = QStringLiteral("{}");
    QJsonValue parsed;
    QString parseError;
    // A parse failure without a message means valid JSON that is not an object, such as [1].
    if (!wire::parseJson(params.toUtf8(), parsed, &parseError) || !parsed.isObject()) {
        print(number, false, QStringLiteral("erro"),
              parseError.isEmpty() ? QStringLiteral("Parâmetros devem ser um objeto JSON")
                                   : QStringLiteral("Parâmetros não são JSON válido: %1").arg(parseError));
        return;
    }
    m_queue.append(Command{number, name.left(dot), name.mid(dot + 1), params});
    pump();
}

void CliSession::endOfInput()
{
    m_inputEnded = true;
    checkDone();
}

void CliSession::pump()
{
    while (m_inFlight < m_parallel && !m_queue.isEmpty())
        start(m_queue.takeFirst());
    checkDone();
}

void CliSession::start(const Command &command)
{
    ++m_inFlight;
    QJsonValue parsed;
    // The text already passed as a JSON object in addLine, so the result is not checked again.
    wire::parseJson(command.paramsText.toUtf8(), parsed);
    const QJsonObject params = parsed.toObject();
    // Only auth.login goes through the catalogue, taking login, senha and empresa_cod from the
    // parameters; empresa_cod is passed on as a JSON value.
    const bool login = command.module == u"auth" && command.action == u"login";
    const QFuture<Result<QJsonValue>> reply = login
                                                  ? m_catalogue.login(params.value(QStringLiteral("login")).toString(),
                                                                      params.value(QStringLiteral("senha")).toString(),
                                                                      params.value(QStringLiteral("empresa_cod")))
                                                  : m_session.sendCommand(command.module, command.action, params);
    const int number = command.number;
    whenReady(this, reply, [this, number, login](const Result<QJsonValue> &result) {
        // The slot is freed first, so the pump at the end can start the next queued command.
        --m_inFlight;
        if (result.ok) {
            if (login) {
                // As the login view does: the ERP session's token replaces the
                // connection's for every later command.
                const QJsonObject envelope = result.value.toObject();
                const QJsonValue status = envelope.value(QStringLiteral("status"));
                const QString token =
                    envelope.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
                // Either status string counts; without a token the current one is kept, and the
                // answer is still printed as ok.
                if ((status == QLatin1String("ok") || status == QLatin1String("success")) && !token.isEmpty())
                    m_session.setToken(token);
            }
            print(number, true, QStringLiteral("resposta"), result.value);
        } else {
            print(number, false, QStringLiteral("erro"), result.error);
        }
        pump();
    });
}

void CliSession::print(int number, bool ok, const QString &key, const QJsonValue &value)
{
    // One failed command keeps allOk false for the rest of the session.
    if (!ok)
        m_allOk = false;
    const QJsonObject line{{QStringLiteral("linha"), number}, {QStringLiteral("ok"), ok}, {key, value}};
    QByteArray bytes = wire::toCompactJson(line);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
    // Flushed per line so a reader of the pipe sees each answer as it arrives.
    std::fflush(m_out);
}

void CliSession::checkDone()
{
    // Each of the four conditions must hold; m_done makes finished fire once even though both
    // endOfInput and every pump call here.
    if (m_done || !m_inputEnded || m_inFlight > 0 || !m_queue.isEmpty())
        return;
    m_done = true;
    Q_EMIT finished();
}

} // namespace orvala
