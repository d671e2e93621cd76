/*
 * Builds the commands of the dashboard, trib, pdv, cfop, csticms, cstipi, cstpiscofins, origemprd,
 * tbprc, cliente, caixa and nfecns modules, each as a single call to send with a fixed module and
 * action pair. Parameters are shaped in one of four ways: an object passed as it is, named values
 * packed into a fresh object, a limit with the caller's filter laid over it through withFilter, or
 * a search term built by searchParams. No method here keeps state or looks at the reply, so the
 * caller reads the envelope that comes back.
 */
#include "ui/services/commandcatalogue.h"

#include "ui/services/sessionmanager.h"

namespace orvala {

// The caller's object becomes the parameters verbatim, so any period or scope keys must already be
// in it.
CommandCatalogue::Reply CommandCatalogue::dashboardKpis(const QJsonObject &object)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("kpis"), object);
}

// ano is the only key sent, so the year the caller chooses is the whole query.
CommandCatalogue::Reply CommandCatalogue::dashboardVendasMensais(const QJsonValue &ano)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("vendas_mensais"),
                QJsonObject{{QStringLiteral("ano"), ano}});
}

// Example: a filter {"ano": 2024, "limit": 25} produces {"limit": 25, "ano": 2024}, with the
// filter's 25 replacing the default 10. A filter without limit keeps 10.
CommandCatalogue::Reply CommandCatalogue::dashboardVendasProduto(const QJsonObject &filter, const QJsonValue &limit)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("vendas_produto"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::dashboardMetasVendedores(const QJsonObject &filter, const QJsonValue &limit)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("metas_vendedores"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

// This uses the same overlay as vendas_produto, but the default limit declared for this command is
// 5.
CommandCatalogue::Reply CommandCatalogue::dashboardTopClientes(const QJsonObject &filter, const QJsonValue &limit)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("top_clientes"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::dashboardStatus(const QJsonObject &object)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("status"), object);
}

CommandCatalogue::Reply CommandCatalogue::dashboardVendasCanal(const QJsonObject &object)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("vendas_canal"), object);
}

CommandCatalogue::Reply CommandCatalogue::dashboardVendasHoraDia(const QJsonObject &object)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("vendas_hora_dia"), object);
}

CommandCatalogue::Reply CommandCatalogue::dashboardVendasFormaPagamento(const QJsonObject &object)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("vendas_forma_pagamento"), object);
}

CommandCatalogue::Reply CommandCatalogue::dashboardPerformanceVendedores(const QJsonObject &filter,
                                                                         const QJsonValue &limit)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("performance_vendedores"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

// The default limit here is 20. The compras command of the same name takes a limit only and no
// filter.
CommandCatalogue::Reply CommandCatalogue::dashboardPedidosAbertos(const QJsonObject &filter, const QJsonValue &limit)
{
    return send(QStringLiteral("dashboard"), QStringLiteral("pedidos_abertos"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

// The trib methods are plain CRUD: listar, novo and alterar forward the caller's object, while
// obter and excluir send only id.
CommandCatalogue::Reply CommandCatalogue::tribListar(const QJsonObject &object)
{
    return send(QStringLiteral("trib"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::tribObter(const QJsonValue &id)
{
    return send(QStringLiteral("trib"), QStringLiteral("obter"), QJsonObject{{QStringLiteral("id"), id}});
}

CommandCatalogue::Reply CommandCatalogue::tribNovo(const QJsonObject &object)
{
    return send(QStringLiteral("trib"), QStringLiteral("novo"), object);
}

CommandCatalogue::Reply CommandCatalogue::tribAlterar(const QJsonObject &object)
{
    return send(QStringLiteral("trib"), QStringLiteral("alterar"), object);
}

CommandCatalogue::Reply CommandCatalogue::tribExcluir(const QJsonValue &id)
{
    return send(QStringLiteral("trib"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("id"), id}});
}

// Sends an empty object. The pdv actions are camelCase, unlike the snake_case dashboard actions,
// and the string is sent exactly as written.
CommandCatalogue::Reply CommandCatalogue::pdvListarGruposAdmin()
{
    return send(QStringLiteral("pdv"), QStringLiteral("listarGruposAdmin"), QJsonObject());
}

// Both values are required and are sent side by side; pdvfood has no default.
CommandCatalogue::Reply CommandCatalogue::pdvAtivarGrupo(const QJsonValue &codgrupo, const QJsonValue &pdvfood)
{
    return send(QStringLiteral("pdv"), QStringLiteral("ativarGrupo"),
                QJsonObject{{QStringLiteral("codgrupo"), codgrupo}, {QStringLiteral("pdvfood"), pdvfood}});
}

CommandCatalogue::Reply CommandCatalogue::pdvListarVendas(const QJsonObject &object)
{
    return send(QStringLiteral("pdv"), QStringLiteral("listarVendas"), object);
}

// Items are fetched for one sale, identified only by codvnd.
CommandCatalogue::Reply CommandCatalogue::pdvListarItens(const QJsonValue &codvnd)
{
    return send(QStringLiteral("pdv"), QStringLiteral("listarItens"), QJsonObject{{QStringLiteral("codvnd"), codvnd}});
}

// The method name says frmpgto, but the command goes to the pdv module as listarFormasPgto, with
// no parameters.
CommandCatalogue::Reply CommandCatalogue::frmpgtoListar()
{
    return send(QStringLiteral("pdv"), QStringLiteral("listarFormasPgto"), QJsonObject());
}

// searchParams runs first and limit is inserted afterwards, so limit is always present. Example:
// an empty busca gives {"limit": 500}, and busca "venda" gives {"busca": "venda", "limit": 500}.
CommandCatalogue::Reply CommandCatalogue::cfopListar(const QString &busca, const QJsonValue &limit)
{
    QJsonObject params = searchParams(busca);
    params.insert(QStringLiteral("limit"), limit);
    return send(QStringLiteral("cfop"), QStringLiteral("listar"), params);
}

// novo sends codop and nome with no id; alterar below adds id to pick the record.
CommandCatalogue::Reply CommandCatalogue::cfopNovo(const QJsonValue &codop, const QJsonValue &nome)
{
    return send(QStringLiteral("cfop"), QStringLiteral("novo"),
                QJsonObject{{QStringLiteral("codop"), codop}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::cfopAlterar(const QJsonValue &id, const QJsonValue &codop,
                                                      const QJsonValue &nome)
{
    return send(
        QStringLiteral("cfop"), QStringLiteral("alterar"),
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("codop"), codop}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::cfopExcluir(const QJsonValue &id)
{
    return send(QStringLiteral("cfop"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("id"), id}});
}

// Unlike cfopListar, no limit is added, so the parameters are empty when busca is empty.
CommandCatalogue::Reply CommandCatalogue::csticmsListar(const QString &busca)
{
    return send(QStringLiteral("csticms"), QStringLiteral("listar"), searchParams(busca));
}

CommandCatalogue::Reply CommandCatalogue::csticmsNovo(const QJsonValue &codtrib, const QJsonValue &nome)
{
    return send(QStringLiteral("csticms"), QStringLiteral("novo"),
                QJsonObject{{QStringLiteral("codtrib"), codtrib}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::csticmsAlterar(const QJsonValue &id, const QJsonValue &codtrib,
                                                         const QJsonValue &nome)
{
    return send(
        QStringLiteral("csticms"), QStringLiteral("alterar"),
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("codtrib"), codtrib}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::csticmsExcluir(const QJsonValue &id)
{
    return send(QStringLiteral("csticms"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("id"), id}});
}

CommandCatalogue::Reply CommandCatalogue::cstipiListar(const QString &busca)
{
    return send(QStringLiteral("cstipi"), QStringLiteral("listar"), searchParams(busca));
}

// Here the new record's code travels under id, not under codtrib or codigo as in the sibling
// modules.
CommandCatalogue::Reply CommandCatalogue::cstipiNovo(const QJsonValue &id, const QJsonValue &nome)
{
    return send(QStringLiteral("cstipi"), QStringLiteral("novo"),
                QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}});
}

// Three keys go out: cod, id and nome. excluir below sends cod alone, so cod is the only key the
// two share.
CommandCatalogue::Reply CommandCatalogue::cstipiAlterar(const QJsonValue &cod, const QJsonValue &id,
                                                        const QJsonValue &nome)
{
    return send(QStringLiteral("cstipi"), QStringLiteral("alterar"),
                QJsonObject{{QStringLiteral("cod"), cod}, {QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::cstipiExcluir(const QJsonValue &cod)
{
    return send(QStringLiteral("cstipi"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::cstpiscofinsListar(const QString &busca)
{
    return send(QStringLiteral("cstpiscofins"), QStringLiteral("listar"), searchParams(busca));
}

CommandCatalogue::Reply CommandCatalogue::cstpiscofinsNovo(const QJsonValue &id, const QJsonValue &nome)
{
    return send(QStringLiteral("cstpiscofins"), QStringLiteral("novo"),
                QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}});
}

// alterar sends the same two keys as novo, so only the action string tells the two requests apart.
CommandCatalogue::Reply CommandCatalogue::cstpiscofinsAlterar(const QJsonValue &id, const QJsonValue &nome)
{
    return send(QStringLiteral("cstpiscofins"), QStringLiteral("alterar"),
                QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::cstpiscofinsExcluir(const QJsonValue &id)
{
    return send(QStringLiteral("cstpiscofins"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("id"), id}});
}

// This is the same search-only listing as the cst modules, with no limit.
CommandCatalogue::Reply CommandCatalogue::origemprdListar(const QString &busca)
{
    return send(QStringLiteral("origemprd"), QStringLiteral("listar"), searchParams(busca));
}

CommandCatalogue::Reply CommandCatalogue::origemprdNovo(const QJsonValue &codigo, const QJsonValue &nome)
{
    return send(QStringLiteral("origemprd"), QStringLiteral("novo"),
                QJsonObject{{QStringLiteral("codigo"), codigo}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::origemprdAlterar(const QJsonValue &id, const QJsonValue &codigo,
                                                           const QJsonValue &nome)
{
    return send(
        QStringLiteral("origemprd"), QStringLiteral("alterar"),
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("codigo"), codigo}, {QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::origemprdExcluir(const QJsonValue &id)
{
    return send(QStringLiteral("origemprd"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("id"), id}});
}

// A search-only listing; the formulas of one price table are fetched separately, by cod.
CommandCatalogue::Reply CommandCatalogue::tbprcListar(const QString &busca)
{
    return send(QStringLiteral("tbprc"), QStringLiteral("listar"), searchParams(busca));
}

CommandCatalogue::Reply CommandCatalogue::tbprcFormulas(const QJsonValue &cod)
{
    return send(QStringLiteral("tbprc"), QStringLiteral("formulas"), QJsonObject{{QStringLiteral("cod"), cod}});
}

// The cliente reads obter, limite, enderecos and contatos each send the single key cod; listar
// instead forwards the caller's object.
CommandCatalogue::Reply CommandCatalogue::clienteListar(const QJsonObject &object)
{
    return send(QStringLiteral("cliente"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::clienteObter(const QJsonValue &cod)
{
    return send(QStringLiteral("cliente"), QStringLiteral("obter"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::clienteLimite(const QJsonValue &cod)
{
    return send(QStringLiteral("cliente"), QStringLiteral("limite"), QJsonObject{{QStringLiteral("cod"), cod}});
}

// The second value goes out as limite, not limit as in the dashboard methods. It defaults to 100
// in the header.
CommandCatalogue::Reply CommandCatalogue::clienteCreditos(const QJsonValue &cod, const QJsonValue &limite)
{
    return send(QStringLiteral("cliente"), QStringLiteral("creditos"),
                QJsonObject{{QStringLiteral("cod"), cod}, {QStringLiteral("limite"), limite}});
}

CommandCatalogue::Reply CommandCatalogue::clienteEnderecos(const QJsonValue &cod)
{
    return send(QStringLiteral("cliente"), QStringLiteral("enderecos"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::clienteContatos(const QJsonValue &cod)
{
    return send(QStringLiteral("cliente"), QStringLiteral("contatos"), QJsonObject{{QStringLiteral("cod"), cod}});
}

// The caixa methods forward the caller's object, except excluir, which sends cod alone.
CommandCatalogue::Reply CommandCatalogue::caixaListar(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::caixaNovo(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("novo"), object);
}

CommandCatalogue::Reply CommandCatalogue::caixaAlterar(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("alterar"), object);
}

CommandCatalogue::Reply CommandCatalogue::caixaExcluir(const QJsonValue &cod)
{
    return send(QStringLiteral("caixa"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("cod"), cod}});
}

// Uses the action ctrllistar, a listing separate from listar above; both forward the caller's
// object as it is.
CommandCatalogue::Reply CommandCatalogue::caixaCtrlListar(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("ctrllistar"), object);
}

// abrir, fechar and the forced close below each forward the caller's object without adding any
// key.
CommandCatalogue::Reply CommandCatalogue::caixaAbrir(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("abrir"), object);
}

CommandCatalogue::Reply CommandCatalogue::caixaFechar(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("fechar"), object);
}

CommandCatalogue::Reply CommandCatalogue::caixaForcarFechar(const QJsonObject &object)
{
    return send(QStringLiteral("caixa"), QStringLiteral("forcararfechar"), object);
}

// Forwards the caller's object to nfecns listar with no keys added.
CommandCatalogue::Reply CommandCatalogue::nfecnsListar(const QJsonObject &object)
{
    return send(QStringLiteral("nfecns"), QStringLiteral("listar"), object);
}

} // namespace orvala
