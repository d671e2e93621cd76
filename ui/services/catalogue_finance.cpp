/*
 * Builds the parameter object for each command of the financeiro, previsao, cntfin, histpad,
 * tipdoc, extrato, conciliacao, dre and fluxocaixa modules and hands it, with a fixed module and
 * action string, to send, returning the session's reply as it comes. Three parameter shapes recur:
 * an empty object, one argument wrapped under a fixed key, and a caller-built object passed
 * through whole. Where a method takes both a named value and a filter, withFilter lays the filter
 * over the named value, so a filter key of the same name wins. No method here checks or alters its
 * arguments.
 */
#include "ui/services/commandcatalogue.h"

#include "ui/services/sessionmanager.h"

namespace orvala {

CommandCatalogue::Reply CommandCatalogue::financeiroSaldoAtual()
{
    // An empty QJsonObject goes out as {} rather than as missing parameters, as it does for every
    // argument-less command in this file.
    return send(QStringLiteral("financeiro"), QStringLiteral("saldo_atual"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::financeiroContasReceber(const QJsonObject &filter, const QJsonValue &limit)
{
    // The limit is placed first and the filter merged over it, so a filter carrying its own
    // "limit" wins. For example, limit 50 with filter {"limit": 10, "status": "aberto"} sends
    // {"limit": 10, "status": "aberto"}. A null limit is still sent as "limit": null unless the
    // filter replaces it.
    return send(QStringLiteral("financeiro"), QStringLiteral("contas_receber"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::financeiroContasPagar(const QJsonObject &filter, const QJsonValue &limit)
{
    // This uses the same merge order as contas_receber, so a filter "limit" again overrides the
    // argument.
    return send(QStringLiteral("financeiro"), QStringLiteral("contas_pagar"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::financeiroFluxoCaixa(const QJsonValue &dias)
{
    // dias is forwarded exactly as given, whether number, string or null; nothing here bounds it.
    return send(QStringLiteral("financeiro"), QStringLiteral("fluxo_caixa"),
                QJsonObject{{QStringLiteral("dias"), dias}});
}

CommandCatalogue::Reply CommandCatalogue::financeiroInadimplencia()
{
    return send(QStringLiteral("financeiro"), QStringLiteral("inadimplencia"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::financeiroReceitasPorCategoria(const QJsonObject &object)
{
    // The caller's object is the whole parameter set, so its keys must already match what the
    // action reads.
    return send(QStringLiteral("financeiro"), QStringLiteral("receitas_por_categoria"), object);
}

CommandCatalogue::Reply CommandCatalogue::financeiroDespesasPorCategoria(const QJsonObject &object)
{
    return send(QStringLiteral("financeiro"), QStringLiteral("despesas_por_categoria"), object);
}

CommandCatalogue::Reply CommandCatalogue::financeiroTitulosVencidos(const QJsonValue &limit)
{
    // Unlike the contas_* methods, this takes no filter, so "limit" is the only key sent.
    return send(QStringLiteral("financeiro"), QStringLiteral("titulos_vencidos"),
                QJsonObject{{QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::financeiroProjecaoPagamentos(const QJsonObject &filter,
                                                                       const QJsonValue &agrupar_por)
{
    // agrupar_por is the base value and the filter is merged over it, so a filter holding
    // "agrupar_por" overrides the argument.
    return send(QStringLiteral("financeiro"), QStringLiteral("projecao_pagamentos"),
                withFilter(QJsonObject{{QStringLiteral("agrupar_por"), agrupar_por}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::previsaoListar(const QJsonObject &object)
{
    return send(QStringLiteral("previsao"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::previsaoObter(const QJsonValue &id)
{
    // The single record goes under "id", while the batch actions below use "ids". Swapping them
    // sends a key the action may not read.
    return send(QStringLiteral("previsao"), QStringLiteral("obter"), QJsonObject{{QStringLiteral("id"), id}});
}

CommandCatalogue::Reply CommandCatalogue::previsaoNovo(const QJsonObject &object)
{
    return send(QStringLiteral("previsao"), QStringLiteral("novo"), object);
}

CommandCatalogue::Reply CommandCatalogue::previsaoAlterar(const QJsonObject &object)
{
    return send(QStringLiteral("previsao"), QStringLiteral("alterar"), object);
}

CommandCatalogue::Reply CommandCatalogue::previsaoExcluir(const QJsonValue &ids)
{
    // ids is forwarded as one JSON value, so a single id or an array passes through unchanged. The
    // same holds for desfazerexcl, desfazerbaixa and the extrato and conciliacao batch actions.
    return send(QStringLiteral("previsao"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::previsaoDesfazerExcl(const QJsonValue &ids)
{
    return send(QStringLiteral("previsao"), QStringLiteral("desfazerexcl"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::previsaoBaixar(const QJsonObject &object)
{
    return send(QStringLiteral("previsao"), QStringLiteral("baixar"), object);
}

CommandCatalogue::Reply CommandCatalogue::previsaoDesfazerBaixa(const QJsonValue &ids)
{
    return send(QStringLiteral("previsao"), QStringLiteral("desfazerbaixa"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::cntfinListar()
{
    // cntfin and tipdoc listings send {}, whereas histpad's listing takes a caller-built object.
    return send(QStringLiteral("cntfin"), QStringLiteral("listar"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::histpadListar(const QJsonObject &object)
{
    return send(QStringLiteral("histpad"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::tipdocListar()
{
    return send(QStringLiteral("tipdoc"), QStringLiteral("listar"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::extratoListar(const QJsonObject &object)
{
    return send(QStringLiteral("extrato"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::extratoNovo(const QJsonObject &object)
{
    return send(QStringLiteral("extrato"), QStringLiteral("novo"), object);
}

CommandCatalogue::Reply CommandCatalogue::extratoAlterar(const QJsonObject &object)
{
    return send(QStringLiteral("extrato"), QStringLiteral("alterar"), object);
}

CommandCatalogue::Reply CommandCatalogue::extratoConciliar(const QJsonValue &ids)
{
    // "conciliar" exists under both extrato and conciliacao with the same {"ids": …} shape; only
    // the module string tells them apart.
    return send(QStringLiteral("extrato"), QStringLiteral("conciliar"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::extratoDesfazer(const QJsonValue &ids)
{
    return send(QStringLiteral("extrato"), QStringLiteral("desfazer"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::extratoExcluir(const QJsonValue &ids)
{
    return send(QStringLiteral("extrato"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::conciliacaoComparar(const QJsonObject &object)
{
    // comparar and importar pass the caller's object whole, like the other object-taking actions.
    return send(QStringLiteral("conciliacao"), QStringLiteral("comparar"), object);
}

CommandCatalogue::Reply CommandCatalogue::conciliacaoImportar(const QJsonObject &object)
{
    return send(QStringLiteral("conciliacao"), QStringLiteral("importar"), object);
}

CommandCatalogue::Reply CommandCatalogue::conciliacaoConciliar(const QJsonValue &ids)
{
    return send(QStringLiteral("conciliacao"), QStringLiteral("conciliar"), QJsonObject{{QStringLiteral("ids"), ids}});
}

CommandCatalogue::Reply CommandCatalogue::dreListar(const QJsonObject &object)
{
    return send(QStringLiteral("dre"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::fluxocaixaListar(const QJsonObject &object)
{
    return send(QStringLiteral("fluxocaixa"), QStringLiteral("listar"), object);
}

} // namespace orvala
