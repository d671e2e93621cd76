#pragma once

// The answer every command gives: status "ok" or "erro", a Portuguese
// message and the command's data.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

namespace orvala::server {

struct Envelope
{
    bool ok = true;
    QString message;
    QJsonValue data = QJsonObject();
    // Fields of `data` (an object) whose values are already in wire form
    // (compact JSON, keys in byte order), such as long lists of rows written
    // straight from a query: they go out as they are.
    QList<std::pair<QString, QByteArray>> rawData;

    static Envelope success(QJsonValue data, QString message = QStringLiteral("Sucesso"))
    {
        return Envelope{true, std::move(message), std::move(data), {}};
    }
    static Envelope failure(QString message) { return Envelope{false, std::move(message), QJsonObject(), {}}; }

    // `data` with `key` holding the wire-form `json`.
    static Envelope success(QJsonObject data, const QString &key, QByteArray json,
                            QString message = QStringLiteral("Sucesso"))
    {
        Envelope e{true, std::move(message), std::move(data), {}};
        e.rawData.append({key, std::move(json)});
        return e;
    }

    // The response object; `requestId` is echoed when it is text.
    QJsonObject toJson(const QJsonValue &requestId = QJsonValue()) const
    {
        QJsonValue fullData = data;
        if (!rawData.isEmpty()) {
            QJsonObject object = data.toObject();
            for (const auto &[key, json] : rawData) {
                const QJsonDocument doc = QJsonDocument::fromJson(json);
                object.insert(key, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
            }
            fullData = object;
        }
        QJsonObject out{{QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("erro")},
                        {QStringLiteral("message"), message},
                        {QStringLiteral("data"), fullData}};
        if (requestId.isString())
            out.insert(QStringLiteral("request_id"), requestId);
        return out;
    }
};

} // namespace orvala::server
