// nfe: the tax authority's NF-e status service, simulated.
//
// The client names the address of its fiscal service (`orvalafiscal_url`),
// but an address from a client must never make the server connect anywhere
// (internal addresses included), so the demo server ignores it and answers
// as the status service would: the state's service in operation (107), or
// stopped (108/109) for the states named by --sefaz-paralisada. The fault
// mode's delays apply like for any command.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/serversettings.h"

namespace orvala::server {

namespace {

const QStringList &states()
{
    static const QStringList all{QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
                                 QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                                 QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
                                 QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
                                 QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
                                 QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
                                 QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    return all;
}

Reply checkService(CommandContext &ctx)
{
    Database &db = ctx.services.db;
    QString uf;
    const QJsonValue given = ctx.data.value(QStringLiteral("uf"));
    if (given.isUndefined() || given.isNull()) {
        QSqlQuery *q = db.cached(QStringLiteral("SELECT uf FROM empresa WHERE cod = ?"), {ctx.empresaCod()});
        if (!q)
            return Envelope::failure(Database::internalError());
        if (q->next())
            uf = q->value(0).toString();
    } else {
        uf = given.isString() ? given.toString() : QString();
    }
    if (!states().contains(uf))
        return Envelope::failure(QStringLiteral("UF inválida"));

    QSqlQuery *q = db.cached(QStringLiteral("SELECT 1 FROM certificado WHERE empresa_cod = ?"), {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Certificado digital não configurado"));

    const int stopped = ctx.services.settings.sefazStopped.value(uf, 0);
    if (stopped == 109) {
        return Envelope::success(
            QJsonObject{{QStringLiteral("online"), false},
                        {QStringLiteral("cStat"), 109},
                        {QStringLiteral("xMotivo"), QStringLiteral("Serviço Paralisado sem Previsão")},
                        {QStringLiteral("uf"), uf}});
    }
    if (stopped == 108) {
        return Envelope::success(
            QJsonObject{{QStringLiteral("online"), false},
                        {QStringLiteral("cStat"), 108},
                        {QStringLiteral("xMotivo"), QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)")},
                        {QStringLiteral("uf"), uf}});
    }
    return Envelope::success(QJsonObject{{QStringLiteral("online"), true},
                                         {QStringLiteral("cStat"), 107},
                                         {QStringLiteral("xMotivo"), QStringLiteral("Serviço em Operação")},
                                         {QStringLiteral("uf"), uf}});
}

const CommandTable kTable{
    {"nfe.verificarservico", Access::Company, &checkService},
};

} // namespace

} // namespace orvala::server
