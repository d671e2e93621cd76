/*
 * Forms the parameters for the estoque, produto, und and tpmv commands and sends each through send
 * with fixed module and action strings, returning the session's reply unchanged. Most methods
 * either wrap their arguments under fixed keys or pass a caller-built object whole. Methods taking
 * a QString name trim it before sending, while QJsonValue arguments are forwarded untouched, null
 * included. The dashboard curva ABC call is the only one here that merges a filter, through
 * withFilter.
 */
#include "ui/services/commandcatalogue.h"

#include "ui/services/sessionmanager.h"

namespace orvala {

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardKpis()
{
    // Argument-less dashboard actions (kpis, movimentacao, por_categoria, por_local) all send {}.
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_kpis"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardCurvaABC(const QJsonObject &filter, const QJsonValue &limit)
{
    // The limit is laid down first and the filter merged over it, so a filter "limit" overrides
    // the argument. For example, limit 20 with filter {"limit": 5} sends {"limit": 5}.
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_curva_abc"),
                withFilter(QJsonObject{{QStringLiteral("limit"), limit}}, filter));
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardCriticos(const QJsonValue &tipo, const QJsonValue &limit)
{
    // Both keys are always present; passing a default QJsonValue sends that key as null rather
    // than omitting it.
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_criticos"),
                QJsonObject{{QStringLiteral("tipo"), tipo}, {QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardMovimentacao()
{
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_movimentacao"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardPorCategoria()
{
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_por_categoria"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardPorLocal()
{
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_por_local"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardSemMovimento(const QJsonValue &dias_sem_movimento,
                                                                       const QJsonValue &limit)
{
    // The day count and the limit are sent as given; nothing here checks that either is a positive
    // number.
    return send(
        QStringLiteral("estoque"), QStringLiteral("dashboard_sem_movimento"),
        QJsonObject{{QStringLiteral("dias_sem_movimento"), dias_sem_movimento}, {QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardTopEstoque(const QJsonValue &limit)
{
    // top_estoque, giro and reposicao share the {"limit": limit} shape; only the action string
    // differs.
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_top_estoque"),
                QJsonObject{{QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardGiro(const QJsonValue &limit)
{
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_giro"),
                QJsonObject{{QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDashboardReposicao(const QJsonValue &limit)
{
    return send(QStringLiteral("estoque"), QStringLiteral("dashboard_reposicao"),
                QJsonObject{{QStringLiteral("limit"), limit}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueMvListar(const QJsonObject &object)
{
    // mvlistar, mvnovo and mvalterar pass the caller's object whole, so its keys must match the
    // action.
    return send(QStringLiteral("estoque"), QStringLiteral("mvlistar"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueMvNovo(const QJsonObject &object)
{
    return send(QStringLiteral("estoque"), QStringLiteral("mvnovo"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueMvAlterar(const QJsonObject &object)
{
    return send(QStringLiteral("estoque"), QStringLiteral("mvalterar"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueMvExcluir(const QJsonValue &cod)
{
    // Deletes here and in the doc and docitem actions send one value under "cod", not an "ids"
    // batch as the finance actions do.
    return send(QStringLiteral("estoque"), QStringLiteral("mvexcluir"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueLocListar(const QJsonValue &pagina, const QJsonValue &limite)
{
    // The key here is spelled "limite", while the dashboard actions use "limit"; keep each
    // spelling when editing.
    return send(QStringLiteral("estoque"), QStringLiteral("loclistar"),
                QJsonObject{{QStringLiteral("pagina"), pagina}, {QStringLiteral("limite"), limite}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueEntSdaListar()
{
    // This sends {} with no paging keys, unlike loclistar.
    return send(QStringLiteral("estoque"), QStringLiteral("entsdalistar"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocListar(const QJsonObject &object)
{
    return send(QStringLiteral("estoque"), QStringLiteral("doclistar"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocCriar(const QJsonObject &object)
{
    // doccriar takes the caller's object whole, as doclistar and docitemadd do.
    return send(QStringLiteral("estoque"), QStringLiteral("doccriar"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocExcluir(const QJsonValue &cod)
{
    return send(QStringLiteral("estoque"), QStringLiteral("docexcluir"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocFinalizar(const QJsonValue &cod)
{
    // docfinalizar and docdesfin send the same {"cod": …} shape; only the action string decides
    // which one runs.
    return send(QStringLiteral("estoque"), QStringLiteral("docfinalizar"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocDesfin(const QJsonValue &cod)
{
    return send(QStringLiteral("estoque"), QStringLiteral("docdesfin"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocItens(const QJsonValue &cod)
{
    return send(QStringLiteral("estoque"), QStringLiteral("docitens"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocItemAdd(const QJsonObject &object)
{
    return send(QStringLiteral("estoque"), QStringLiteral("docitemadd"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueDocItemDel(const QJsonValue &cod)
{
    return send(QStringLiteral("estoque"), QStringLiteral("docitemdel"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueSaldo(const QJsonValue &codprd, const QJsonValue &codlcstq)
{
    // codprd and codlcstq are always both sent, null included.
    return send(QStringLiteral("estoque"), QStringLiteral("saldo"),
                QJsonObject{{QStringLiteral("codprd"), codprd}, {QStringLiteral("codlcstq"), codlcstq}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueAjustarSaldo(const QJsonObject &object)
{
    return send(QStringLiteral("estoque"), QStringLiteral("ajustarsaldo"), object);
}

CommandCatalogue::Reply CommandCatalogue::estoqueSaldoLista(const QJsonValue &produtos)
{
    // produtos is forwarded as one JSON value, for example an array, with no check of its
    // contents.
    return send(QStringLiteral("estoque"), QStringLiteral("saldolista"),
                QJsonObject{{QStringLiteral("produtos"), produtos}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueSaldoPorLocal(const QJsonValue &codprd)
{
    // Sends the same "saldo" action as estoqueSaldo with codlcstq fixed at 0, so
    // estoqueSaldoPorLocal(p) produces exactly the request of estoqueSaldo(p, 0).
    return send(QStringLiteral("estoque"), QStringLiteral("saldo"),
                QJsonObject{{QStringLiteral("codprd"), codprd}, {QStringLiteral("codlcstq"), 0}});
}

CommandCatalogue::Reply CommandCatalogue::produtoListar(const QJsonObject &object)
{
    return send(QStringLiteral("produto"), QStringLiteral("listar"), object);
}

CommandCatalogue::Reply CommandCatalogue::produtoObter(const QJsonValue &cod)
{
    return send(QStringLiteral("produto"), QStringLiteral("obter"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::produtoNovo(const QJsonObject &object)
{
    return send(QStringLiteral("produto"), QStringLiteral("novo"), object);
}

CommandCatalogue::Reply CommandCatalogue::produtoAlterar(const QJsonObject &object)
{
    return send(QStringLiteral("produto"), QStringLiteral("alterar"), object);
}

CommandCatalogue::Reply CommandCatalogue::produtoExcluir(const QJsonValue &cod, const QJsonValue &permanente)
{
    // permanente is forwarded as given; a null value still travels as "permanente": null.
    return send(QStringLiteral("produto"), QStringLiteral("excluir"),
                QJsonObject{{QStringLiteral("cod"), cod}, {QStringLiteral("permanente"), permanente}});
}

CommandCatalogue::Reply CommandCatalogue::produtoSalvarFoto(const QJsonValue &cod, const QJsonValue &img)
{
    // img is forwarded unchanged beside cod; no encoding or size check happens here.
    return send(QStringLiteral("produto"), QStringLiteral("salvarfoto"),
                QJsonObject{{QStringLiteral("cod"), cod}, {QStringLiteral("img"), img}});
}

CommandCatalogue::Reply CommandCatalogue::produtoNovaCategoria(const QJsonValue &nome, const QJsonValue &codcfc,
                                                               const QJsonValue &codgrpprd)
{
    // All three keys are always sent, so a caller without a codcfc or codgrpprd passes null
    // explicitly.
    return send(QStringLiteral("produto"), QStringLiteral("novacategoria"),
                QJsonObject{{QStringLiteral("nome"), nome},
                            {QStringLiteral("codcfc"), codcfc},
                            {QStringLiteral("codgrpprd"), codgrpprd}});
}

CommandCatalogue::Reply CommandCatalogue::produtoExcluirCategoria(const QJsonValue &cod)
{
    return send(QStringLiteral("produto"), QStringLiteral("excluircategoria"),
                QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::produtoNovoFabricante(const QJsonValue &nome)
{
    return send(QStringLiteral("produto"), QStringLiteral("novofabricante"),
                QJsonObject{{QStringLiteral("nome"), nome}});
}

CommandCatalogue::Reply CommandCatalogue::produtoExcluirFabricante(const QJsonValue &cod)
{
    return send(QStringLiteral("produto"), QStringLiteral("excluirfabricante"),
                QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::produtoListarUnidades()
{
    // The unit, category and manufacturer listings send {}.
    return send(QStringLiteral("produto"), QStringLiteral("listarunidades"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::produtoListarCategorias()
{
    return send(QStringLiteral("produto"), QStringLiteral("listarcategorias"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::produtoListarFabricantes()
{
    return send(QStringLiteral("produto"), QStringLiteral("listarfabricantes"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::produtoListarPrecos(const QJsonValue &codprd)
{
    // Prices are listed by product under "codprd", while excluirpreco below deletes one price by
    // its "cod".
    return send(QStringLiteral("produto"), QStringLiteral("listarprecos"),
                QJsonObject{{QStringLiteral("codprd"), codprd}});
}

CommandCatalogue::Reply CommandCatalogue::produtoSalvarPreco(const QJsonObject &object)
{
    return send(QStringLiteral("produto"), QStringLiteral("salvarpreco"), object);
}

CommandCatalogue::Reply CommandCatalogue::produtoExcluirPreco(const QJsonValue &cod)
{
    return send(QStringLiteral("produto"), QStringLiteral("excluirpreco"), QJsonObject{{QStringLiteral("cod"), cod}});
}

CommandCatalogue::Reply CommandCatalogue::undListar()
{
    return send(QStringLiteral("und"), QStringLiteral("listar"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::undNovo(const QJsonValue &nome, const QJsonValue &nomedsc,
                                                  const QJsonValue &tipn)
{
    // nome, nomedsc and tipn are all sent as given, with no trimming, unlike the QString names of
    // tpmv and loc.
    return send(QStringLiteral("und"), QStringLiteral("novo"),
                QJsonObject{{QStringLiteral("nome"), nome},
                            {QStringLiteral("nomedsc"), nomedsc},
                            {QStringLiteral("tipn"), tipn}});
}

CommandCatalogue::Reply CommandCatalogue::undExcluir(const QJsonValue &cod)
{
    return send(QStringLiteral("und"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("cod"), cod}});
}

// Commands that views send directly.

CommandCatalogue::Reply CommandCatalogue::tpmvListar()
{
    // This sends {}, like undListar.
    return send(QStringLiteral("tpmv"), QStringLiteral("listar"), QJsonObject());
}

CommandCatalogue::Reply CommandCatalogue::tpmvNovo(const QString &nome)
{
    // The name is trimmed, so "  Saída  " is sent as "Saída". A whitespace-only name becomes ""
    // and is still sent.
    return send(QStringLiteral("tpmv"), QStringLiteral("novo"), QJsonObject{{QStringLiteral("nome"), nome.trimmed()}});
}

CommandCatalogue::Reply CommandCatalogue::tpmvAlterar(const QJsonValue &id, const QString &nome)
{
    // id is forwarded untouched while nome is trimmed, as in tpmvNovo.
    return send(QStringLiteral("tpmv"), QStringLiteral("alterar"),
                QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome.trimmed()}});
}

CommandCatalogue::Reply CommandCatalogue::tpmvExcluir(const QJsonValue &id)
{
    // tpmv records are keyed by "id", whereas the estoque loc actions below use "cod".
    return send(QStringLiteral("tpmv"), QStringLiteral("excluir"), QJsonObject{{QStringLiteral("id"), id}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueLocNovo(const QString &nome)
{
    // The name is trimmed before sending, as tpmvNovo does.
    return send(QStringLiteral("estoque"), QStringLiteral("locnovo"),
                QJsonObject{{QStringLiteral("nome"), nome.trimmed()}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueLocAlterar(const QJsonValue &cod, const QString &nome)
{
    // cod is forwarded untouched while nome is trimmed.
    return send(QStringLiteral("estoque"), QStringLiteral("localterar"),
                QJsonObject{{QStringLiteral("cod"), cod}, {QStringLiteral("nome"), nome.trimmed()}});
}

CommandCatalogue::Reply CommandCatalogue::estoqueLocExcluir(const QJsonValue &cod)
{
    // This deletes one location by "cod", matching localterar's key.
    return send(QStringLiteral("estoque"), QStringLiteral("locexcluir"), QJsonObject{{QStringLiteral("cod"), cod}});
}

} // namespace orvala
