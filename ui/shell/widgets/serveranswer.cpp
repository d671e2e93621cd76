/*
 * Sorts a catalogue call's result into Ok, Refused or Failed. It keeps the envelope's data and
 * message and picks the error text a view shows.
 */
#include "ui/shell/widgets/serveranswer.h"

namespace orvala {

bool ServerAnswer::isSuccessStatus(const QJsonValue &status)
{
    const QString s = status.toString();
    // Only a string status can match. Any other status reads as an empty string and counts as a
    // refusal.
    return s == u"ok" || s == u"success";
}

ServerAnswer ServerAnswer::from(const Result<QJsonValue> &result, const QString &fallback)
{
    ServerAnswer answer;
    if (!result.ok) {
        answer.m_kind = Kind::Failed;
        answer.m_error = result.error.isEmpty() ? fallback : result.error;
        return answer;
    }
    const QJsonObject envelope = result.value.toObject();
    // Data and message are kept for refusals too, so a view can read details the server attached
    // to a refusal.
    answer.m_data = envelope.value(u"data");
    answer.m_message = envelope.value(u"message").toString();
    if (isSuccessStatus(envelope.value(u"status"))) {
        answer.m_kind = Kind::Ok;
        return answer;
    }
    answer.m_kind = Kind::Refused;
    const QString message = envelope.value(u"message").toString();
    answer.m_error = message.isEmpty() ? fallback : message;
    return answer;
}

} // namespace orvala
