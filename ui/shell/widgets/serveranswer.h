#pragma once

// How a view reads what a catalogue method delivered: the server's envelope
// (`status`, `message`, `data`) or the error text of the call itself.

#include "core/session/result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvala {

class ServerAnswer
{
public:
    enum class Kind {
        Ok,      // status "ok" or "success"
        Refused, // any other status: the server's message or the view's fallback
        Failed,  // the call itself failed (link down, cancelled): its error text
    };

    // `fallback` is the text shown for a refusal without a message.
    static ServerAnswer from(const Result<QJsonValue> &result, const QString &fallback = {});

    Kind kind() const { return m_kind; }
    bool ok() const { return m_kind == Kind::Ok; }
    bool refused() const { return m_kind == Kind::Refused; }
    bool failed() const { return m_kind == Kind::Failed; }

    // The text to show when not ok: the message, the fallback or the error.
    QString errorText() const { return m_error; }
    // The envelope's `message` as sent (also on success; empty when none).
    QString message() const { return m_message; }
    // `data` of the envelope as an object (empty when absent or not one).
    QJsonObject data() const { return m_data.toObject(); }
    QJsonValue dataValue() const { return m_data; }
    // `data.{field}` as an array (empty when absent).
    QJsonArray list(const QString &field) const { return data().value(field).toArray(); }

    // Whether an envelope's status counts as success.
    static bool isSuccessStatus(const QJsonValue &status);

private:
    Kind m_kind = Kind::Failed;
    QString m_error;
    QString m_message;
    QJsonValue m_data;
};

} // namespace orvala
