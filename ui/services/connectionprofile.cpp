/*
 * Converts a connection profile to and from a JSON object with one key per field, and makes new
 * ids. Reading is lenient: fromJson starts from a default profile and overwrites a field only when
 * the stored value has the expected type. Integer fields also accept numeric text, so "9090" and
 * 9090 both give port 9090.
 */
#include "ui/services/connectionprofile.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace orvala {

namespace {

// Leaves `out` untouched when the key is absent or holds a non-string, so the default stays.
void readText(const QJsonObject &object, const char *key, QString &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        out = value.toString();
}

void readInteger(const QJsonObject &object, const char *key, qint64 &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // toInteger(out) gives back `out` itself when the number is not whole or does not fit qint64,
    // so 9090.5 keeps the default.
    if (value.isDouble())
        out = value.toInteger(out);
    else if (value.isString()) {
        bool ok = false;
        // Surrounding spaces are dropped first, so " 5432 " parses; text that is not a whole
        // number keeps the default.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            out = number;
    }
}

} // namespace

QJsonObject ConnectionProfile::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("nome"), nome},
        {QStringLiteral("servidor"), servidor},
        {QStringLiteral("porta"), porta},
        {QStringLiteral("servidorDB"), servidorDB},
        {QStringLiteral("portaDB"), portaDB},
        {QStringLiteral("database"), database},
        {QStringLiteral("usuario"), usuario},
        {QStringLiteral("senha"), senha},
        {QStringLiteral("salvarSenha"), salvarSenha},
        {QStringLiteral("orvalafiscalUrl"), orvalafiscalUrl},
        {QStringLiteral("ambienteNfe"), ambienteNfe},
    };
}

ConnectionProfile ConnectionProfile::fromJson(const QJsonObject &object)
{
    ConnectionProfile p;
    readText(object, "id", p.id);
    readText(object, "nome", p.nome);
    readText(object, "servidor", p.servidor);
    readInteger(object, "porta", p.porta);
    readText(object, "servidorDB", p.servidorDB);
    readInteger(object, "portaDB", p.portaDB);
    readText(object, "database", p.database);
    readText(object, "usuario", p.usuario);
    readText(object, "senha", p.senha);
    // Only a real boolean counts: the text "true" leaves salvarSenha false.
    const QJsonValue save = object.value(QStringLiteral("salvarSenha"));
    if (save.isBool())
        p.salvarSenha = save.toBool();
    readText(object, "orvalafiscalUrl", p.orvalafiscalUrl);
    readInteger(object, "ambienteNfe", p.ambienteNfe);
    return p;
}

QString ConnectionProfile::newId()
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id;
    for (int i = 0; i < 9; ++i)
        id += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
    // The random prefix keeps ids made in the same millisecond apart; the time suffix keeps them
    // apart across runs.
    return id + QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
}

} // namespace orvala
