/*
 * Widget-free rules for the connection profile screen. The default fiscal address comes from a
 * default-constructed ConnectionProfile. portFromText and isValidPort turn typed text into a port
 * that validationError then checks. The message builders put a profile name in quotes inside the
 * screen's texts.
 */
#include "ui/shell/connections/profilerules.h"

#include <QRegularExpression>

namespace orvala::connections {

QString defaultFiscalUrl()
{
    return ConnectionProfile().orvalafiscalUrl;
}

qint64 portFromText(const QString &typed, qint64 fallback)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    const QString text = typed.trimmed();
    // Only an optional sign followed by digits passes, after trimming. Text such as "80a" or an
    // empty field gives `fallback`, while "-5" or "70000" comes back as typed so that
    // validationError can reject it.
    if (!wholeNumber.match(text).hasMatch())
        return fallback;
    bool ok = false;
    const qint64 port = text.toLongLong(&ok);
    // Digits too many for a number are still digits: an invalid port, not
    // the default one.
    return ok ? port : 0;
}

bool isValidPort(qint64 port)
{
    // Both bounds are inclusive: 1 and 65535 pass, 0 and 65536 fail.
    return port >= kMinPort && port <= kMaxPort;
}

QString validationError(const ConnectionProfile &p)
{
    // The name, server, database and user fields are tested trimmed, so a field of only spaces
    // counts as empty. The password is tested as typed, so a password of spaces passes.
    if (p.nome.trimmed().isEmpty())
        return QStringLiteral("Informe o nome da conexão");
    if (p.servidor.trimmed().isEmpty())
        return QStringLiteral("Informe o servidor");
    if (!isValidPort(p.porta))
        return QStringLiteral("Porta inválida");
    if (!isValidPort(p.portaDB))
        return QStringLiteral("Porta PostgreSQL inválida (use um número de 1 a 65535)");
    if (p.database.trimmed().isEmpty())
        return QStringLiteral("Informe o Database");
    if (p.usuario.trimmed().isEmpty())
        return QStringLiteral("Informe o Usuário do banco");
    if (p.senha.isEmpty())
        return QStringLiteral("Informe a Senha do banco");
    return {};
}

QString fiscalUrlForTest(const ConnectionProfile &profile)
{
    const QString url = profile.orvalafiscalUrl.trimmed();
    // A field of only spaces also falls back to the default address.
    return url.isEmpty() ? defaultFiscalUrl() : url;
}

QString savedMessage(const QString &nome)
{
    return u"Conexão \"" + nome + u"\" salva com sucesso";
}

QString notSavedMessage(const QString &nome, const QString &reason)
{
    return u"Conexão \"" + nome + u"\" não foi salva. " + reason;
}

QString defaultMessage(const QString &nome)
{
    return u"\"" + nome + u"\" definida como conexão padrão";
}

QString deleteQuestion(const QString &nome)
{
    // With no name, the question reads "esta conexão" instead of an empty pair of quotes.
    const QString what = nome.isEmpty() ? QStringLiteral("esta conexão") : u"\"" + nome + u"\"";
    return u"Deseja realmente excluir a conexão " + what + u"?";
}

} // namespace orvala::connections
