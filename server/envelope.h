#pragma once

// The answer every command gives: status "ok" or "erro", a Portuguese
// message and the command's data.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvala::server {

struct Envelope
{
    bool ok = true;
    QString message;
    QJsonValue data = QJsonObject();

    static Envelope success(QJsonValue data, QString message = QStringLiteral("Sucesso"))
    {
        return Envelope{true, std::move(message), std::move(data)};
    }
    static Envelope failure(QString message) { return Envelope{false, std::move(message), QJsonObject()}; }

    // The response object; `requestId` is echoed when it is text.
    QJsonObject toJson(const QJsonValue &requestId = QJsonValue()) const
    {
        QJsonObject out{{QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("erro")},
                        {QStringLiteral("message"), message},
                        {QStringLiteral("data"), data}};
        if (requestId.isString())
            out.insert(QStringLiteral("request_id"), requestId);
        return out;
    }
};

} // namespace orvala::server
