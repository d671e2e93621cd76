/*
 * Holds the catalogue's plumbing along with its auth, parametros, certificado, fiscal and nfe
 * commands. The constructor keeps a reference to the SessionManager, so the session must outlive
 * the catalogue. Every command method ends in send, which only forwards module, action and params
 * to SessionManager::sendCommand. withFilter and searchParams shape parameter objects, and
 * optional string arguments are added only when non-empty.
 */
#include "ui/services/commandcatalogue.h"

#include "ui/services/sessionmanager.h"

namespace orvala {

CommandCatalogue::CommandCatalogue(SessionManager &session) : m_session(session) {}

CommandCatalogue::Reply CommandCatalogue::send(const QString &module, const QString &action, const QJsonObject &params)
{
    return m_session.sendCommand(module, action, params);
}

// Copies every key of filter onto base, replacing any key already there. base is taken by value,
// so the caller's object is left untouched. For example, base {"limit": 50} with filter {"limit":
// 10, "tipo": 1} gives {"limit": 10, "tipo": 1}.
QJsonObject CommandCatalogue::withFilter(QJsonObject base, const QJsonObject &filter)
{
    for (auto it = filter.begin(); it != filter.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject CommandCatalogue::searchParams(const QString &busca)
{
    QJsonObject params;
    // An empty search leaves the object empty, so "busca" is absent rather than sent as "".
    if (!busca.isEmpty())
        params.insert(QStringLiteral("busca"), busca);
    return params;
}

CommandCatalogue::Reply CommandCatalogue::listarEmpresas()
{
    return send(QStringLiteral("auth"), QStringLiteral("listarEmpresas"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::login(const QString &login, const QString &senha,
                                                const QJsonValue &empresa_cod)
{
    // The session receives login, senha and empresa_cod before the command is sent, whatever the
    // reply later turns out to be.
    m_session.rememberLogin(login, senha, empresa_cod);
    return send(QStringLiteral("auth"), QStringLiteral("login"),
                QJsonObject{{QStringLiteral("login"), login},
                            {QStringLiteral("senha"), senha},
                            {QStringLiteral("empresa_cod"), empresa_cod}});
}

CommandCatalogue::Reply CommandCatalogue::obterParametros()
{
    return send(QStringLiteral("parametros"), QStringLiteral("obter"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::parametrosObterConfig()
{
    return send(QStringLiteral("parametros"), QStringLiteral("obterConfig"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::parametrosSalvar(const QJsonObject &object)
{
    return send(QStringLiteral("parametros"), QStringLiteral("salvar"), object);
}

CommandCatalogue::Reply CommandCatalogue::certificadoVerificar()
{
    return send(QStringLiteral("certificado"), QStringLiteral("verificar"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::certificadoInfo()
{
    return send(QStringLiteral("certificado"), QStringLiteral("info"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::certificadoSalvar(const QJsonValue &cert_base64, const QJsonValue &senha)
{
    return send(QStringLiteral("certificado"), QStringLiteral("salvar"),
                QJsonObject{{QStringLiteral("cert_base64"), cert_base64}, {QStringLiteral("senha"), senha}});
}

CommandCatalogue::Reply CommandCatalogue::certificadoRemover()
{
    return send(QStringLiteral("certificado"), QStringLiteral("remover"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::fiscalTestarComunicacao(const QString &url)
{
    QJsonObject params;
    // With an empty url the key is left out rather than sent as "".
    if (!url.isEmpty())
        params.insert(QStringLiteral("orvalafiscal_url"), url);
    return send(QStringLiteral("fiscal"), QStringLiteral("testar"), params);
}

CommandCatalogue::Reply CommandCatalogue::nfeVerificarServico(const QString &uf, const QString &url)
{
    QJsonObject params;
    // uf and url are each added only when non-empty, so the object may hold neither, either or
    // both. For example, uf "SP" with an empty url sends {"uf": "SP"}.
    if (!uf.isEmpty())
        params.insert(QStringLiteral("uf"), uf);
    if (!url.isEmpty())
        params.insert(QStringLiteral("orvalafiscal_url"), url);
    return send(QStringLiteral("nfe"), QStringLiteral("verificarservico"), params);
}

} // namespace orvala
