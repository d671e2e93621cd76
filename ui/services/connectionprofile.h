#pragma once

#include <QJsonObject>
#include <QString>

namespace orvala {

// The values with which the session manager connects, as the operator saved
// them.
struct ConnectionProfile
{
    QString id;
    QString nome;
    QString servidor;
    qint64 porta = 9090;
    QString servidorDB; // empty: the application server's host
    qint64 portaDB = 5432;
    QString database;
    QString usuario;
    QString senha;
    bool salvarSenha = false;
    QString orvalafiscalUrl = QStringLiteral("http://127.0.0.1:8001");
    qint64 ambienteNfe = 2; // 1 production, 2 homologation

    bool operator==(const ConnectionProfile &) const = default;

    QJsonObject toJson() const;
    // Missing or mistyped fields keep the values of a new profile.
    static ConnectionProfile fromJson(const QJsonObject &object);
    // Random base-36 digits followed by the current time in milliseconds in
    // base 36.
    static QString newId();
};

} // namespace orvala
