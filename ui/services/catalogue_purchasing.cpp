/*
 * Builds the commands of the cotacao, fornecedor, compras and nfeentrada modules, each as one call
 * to send with a fixed module and action string. Each method takes one of three shapes: the
 * caller's object passed through as the parameters, a single value wrapped under one key, or a
 * limit with the caller's filter laid over it through withFilter. No method here inspects or
 * changes the reply, so the future handed back is the one send produced.
 */
#include "ui/services/commandcatalogue.h"

#include "ui/services/sessionmanager.h"

namespace orvala {

CommandCatalogue::Reply CommandCatalogue::cotacaoListar(const QJsonObject &object)
{
    return send(QStringLiteral("cotacao"), QStringLiteral("listar"), object);
}

// The id goes out untouched as a QJsonValue, so a number stays a number and a string stays a
// string; nothing is converted or checked here.
CommandCatalogue::Reply CommandCatalogue::cotacaoBuscar(const QJsonValue &id)
{
    return send(QStringLiteral("cotacao"), QStringLiteral("buscar"), QJsonObject{{QStringLiteral("id"), id}});
}

CommandCatalogue::Reply CommandCatalogue::fornecedorListar(const QJsonObject &object)
{
    return send(QStringLiteral("fornecedor"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::fornecedorEnderecos(const QJsonValue &cod)
{
    return send(QStringLiteral("fornecedor"), QStringLiteral("enderecos"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::fornecedorContatos(const QJsonValue &cod)
{
    return send(QStringLiteral("fornecedor"), QStringLiteral("contatos"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::comprasListar(const QJsonObject &object)
{
    return send(QStringLiteral("compras"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::comprasBuscar(const QJsonValue &id)
{
    return send(QStringLiteral("compras"), QStringLiteral("buscar"), QJsonObject{{QStringLiteral("id"), id}});
}

// Unlike the cfop and cst listings, busca does not go through searchParams. The key is always
// sent, as an empty string when the default is used, together with limit (50 by default).
CommandCatalogue::Reply CommandCatalogue::comprasListarFornecedores(const QString &busca, const QJsonValue &limit)
{
    return send(QStringLiteral("compras"), QStringLiteral("listar_fornecedores"),
                QJsonObject{{QStringLiteral("busca"), busca}, {QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::comprasDashboardKpis(const QJsonObject &object)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_kpis"), object);
}

CommandCatalogue::Reply CommandCatalogue::comprasDashboardPorStatus(const QJsonObject &object)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_por_status"), object);
}

// Sends an empty parameter object, so the caller has no way to narrow this query.
CommandCatalogue::Reply CommandCatalogue::comprasDashboardMensal()
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_mensal"), QJsonObject());
}

// The limit is the base and the filter is laid over it. A filter holding "limit": 3 replaces the
// default 10, while a filter without that key leaves the limit at 10.
CommandCatalogue::Reply CommandCatalogue::comprasDashboardTopFornecedores(const QJsonObject &filter,
                                                                          const QJsonValue &limit)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_top_fornecedores"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::comprasDashboardTopProdutos(const QJsonObject &filter,
                                                                      const QJsonValue &limit)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_top_produtos"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::comprasDashboardPrazoEntrega(const QJsonObject &filter,
                                                                       const QJsonValue &limit)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_prazo_entrega"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::comprasDashboardCotacoes()
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_cotacoes"), QJsonObject());
}

// Only limit is sent (30 by default); unlike the three methods above, this one accepts no filter.
CommandCatalogue::Reply CommandCatalogue::comprasDashboardPedidosAbertos(const QJsonValue &limit)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_pedidos_abertos"),
                QJsonObject{{QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::comprasDashboardPagamentos(const QJsonObject &object)
{
    return send(QStringLiteral("compras"), QStringLiteral("dashboard_pagamentos"), object);
}

CommandCatalogue::Reply CommandCatalogue::nfeEntradaListar(const QJsonObject &object)
{
    return send(QStringLiteral("nfeentrada"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::nfeEntradaBuscar(const QJsonValue &id)
{
    return send(QStringLiteral("nfeentrada"), QStringLiteral("buscar"), QJsonObject{{QStringLiteral("id"), id}});
}

// The document is looked up by chave rather than by id, and chave is the only key in the
// parameters.
CommandCatalogue::Reply CommandCatalogue::nfeEntradaManifestacoes(const QJsonValue &chave)
{
    return send(QStringLiteral("nfeentrada"), QStringLiteral("manifestacoes"),
                QJsonObject{{QStringLiteral("chave"), chave}});
}

} // namespace orvala
