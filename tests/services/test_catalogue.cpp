/*
 * Checks three things about CommandCatalogue: each method call becomes exactly one bridge send
 * with the expected command and parameter object, every command it sends has a read or write mark,
 * and replies come back unchanged. A SessionManager runs over a FakeBridge, and the catalogue
 * sends through that session. The fixture connects once and then clears the recorded calls, so
 * each test sees only its own sends. The table in cases() drives the main test: one entry per
 * method with its defaults, extra entries for the edge cases of parameter shaping, and the
 * commands that views send directly.
 */
#include "tests/services/fakebridge.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// Wraps the text in brackets and takes the first element, so any JSON value can be parsed, not
// only an object. json("[1,2]") yields the array [1,2].
QJsonValue json(const char *text)
{
    // The wrapping matters because QJsonDocument::fromJson parses only an object or an array at
    // the top level.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// One call to check. method names the entry in failure traces and in the count of distinct
// methods; several entries may share a name.
struct CatalogueCase
{
    const char *method;
    // Runs the catalogue method with fixed arguments and returns its pending reply.
    std::function<CommandCatalogue::Reply(CommandCatalogue &)> call;
    // The exact command name expected in the single send.
    const char *command;
    // Compared as a parsed object, so key order and spacing in this text do not matter, but every
    // key and value must match.
    const char *params; // the exact parameter object sent
};

// Every catalogue method once, with defaults left out where the method has
// them, then the edge cases of parameter shaping, then the commands that
// views send directly.
const std::vector<CatalogueCase> &cases()
{
    // Built once, on the first call. The edge entries show the shaping rules. A default fills a
    // key only when the object lacks it: {"ano":2024} becomes {"limit":10,...}, but {"limit":3}
    // stays 3 despite the argument 10. Likewise {"agrupar_por":"dia"} wins over "semana". An empty
    // string leaves its key out: cfopListar() sends only {"limit":500}, and
    // nfeVerificarServico("RS", "") sends only "uf". Names for tpmv and estoque.loc are trimmed: "
    // Entrada " becomes "Entrada".
    static const std::vector<CatalogueCase> table = {
        {"listarEmpresas", [](CommandCatalogue &c) { return c.listarEmpresas(); }, "auth.listarEmpresas", R"({})"},
        {"login", [](CommandCatalogue &c) { return c.login(QStringLiteral("ana"), QStringLiteral("segredo"), 1); },
         "auth.login", R"({"login":"ana","senha":"segredo","empresa_cod":1})"},
        {"obterParametros", [](CommandCatalogue &c) { return c.obterParametros(); }, "parametros.obter", R"({})"},
        {"parametrosObterConfig", [](CommandCatalogue &c) { return c.parametrosObterConfig(); },
         "parametros.obterConfig", R"({})"},
        {"parametrosSalvar", [](CommandCatalogue &c) { return c.parametrosSalvar(obj(R"({"pagina":1,"busca":"x"})")); },
         "parametros.salvar", R"({"pagina":1,"busca":"x"})"},
        {"dashboardKpis", [](CommandCatalogue &c) { return c.dashboardKpis(obj(R"({"pagina":1,"busca":"x"})")); },
         "dashboard.kpis", R"({"pagina":1,"busca":"x"})"},
        {"dashboardVendasMensais", [](CommandCatalogue &c) { return c.dashboardVendasMensais(2024); },
         "dashboard.vendas_mensais", R"({"ano":2024})"},
        {"dashboardVendasProduto",
         [](CommandCatalogue &c) { return c.dashboardVendasProduto(obj(R"({"ano":2024,"mes":5})")); },
         "dashboard.vendas_produto", R"({"limit":10,"ano":2024,"mes":5})"},
        {"dashboardMetasVendedores",
         [](CommandCatalogue &c) { return c.dashboardMetasVendedores(obj(R"({"ano":2024,"mes":5})")); },
         "dashboard.metas_vendedores", R"({"limit":10,"ano":2024,"mes":5})"},
        {"dashboardTopClientes",
         [](CommandCatalogue &c) { return c.dashboardTopClientes(obj(R"({"ano":2024,"mes":5})")); },
         "dashboard.top_clientes", R"({"limit":5,"ano":2024,"mes":5})"},
        {"dashboardStatus", [](CommandCatalogue &c) { return c.dashboardStatus(obj(R"({"pagina":1,"busca":"x"})")); },
         "dashboard.status", R"({"pagina":1,"busca":"x"})"},
        {"dashboardVendasCanal",
         [](CommandCatalogue &c) { return c.dashboardVendasCanal(obj(R"({"pagina":1,"busca":"x"})")); },
         "dashboard.vendas_canal", R"({"pagina":1,"busca":"x"})"},
        {"dashboardVendasHoraDia",
         [](CommandCatalogue &c) { return c.dashboardVendasHoraDia(obj(R"({"pagina":1,"busca":"x"})")); },
         "dashboard.vendas_hora_dia", R"({"pagina":1,"busca":"x"})"},
        {"dashboardVendasFormaPagamento",
         [](CommandCatalogue &c) { return c.dashboardVendasFormaPagamento(obj(R"({"pagina":1,"busca":"x"})")); },
         "dashboard.vendas_forma_pagamento", R"({"pagina":1,"busca":"x"})"},
        {"dashboardPerformanceVendedores",
         [](CommandCatalogue &c) { return c.dashboardPerformanceVendedores(obj(R"({"ano":2024,"mes":5})")); },
         "dashboard.performance_vendedores", R"({"limit":10,"ano":2024,"mes":5})"},
        {"dashboardPedidosAbertos",
         [](CommandCatalogue &c) { return c.dashboardPedidosAbertos(obj(R"({"ano":2024,"mes":5})")); },
         "dashboard.pedidos_abertos", R"({"limit":20,"ano":2024,"mes":5})"},
        {"financeiroSaldoAtual", [](CommandCatalogue &c) { return c.financeiroSaldoAtual(); }, "financeiro.saldo_atual",
         R"({})"},
        {"financeiroContasReceber",
         [](CommandCatalogue &c) { return c.financeiroContasReceber(obj(R"({"ano":2024,"mes":5})")); },
         "financeiro.contas_receber", R"({"limit":20,"ano":2024,"mes":5})"},
        {"financeiroContasPagar",
         [](CommandCatalogue &c) { return c.financeiroContasPagar(obj(R"({"ano":2024,"mes":5})")); },
         "financeiro.contas_pagar", R"({"limit":20,"ano":2024,"mes":5})"},
        {"financeiroFluxoCaixa", [](CommandCatalogue &c) { return c.financeiroFluxoCaixa(); }, "financeiro.fluxo_caixa",
         R"({"dias":30})"},
        {"financeiroInadimplencia", [](CommandCatalogue &c) { return c.financeiroInadimplencia(); },
         "financeiro.inadimplencia", R"({})"},
        {"financeiroReceitasPorCategoria",
         [](CommandCatalogue &c) { return c.financeiroReceitasPorCategoria(obj(R"({"pagina":1,"busca":"x"})")); },
         "financeiro.receitas_por_categoria", R"({"pagina":1,"busca":"x"})"},
        {"financeiroDespesasPorCategoria",
         [](CommandCatalogue &c) { return c.financeiroDespesasPorCategoria(obj(R"({"pagina":1,"busca":"x"})")); },
         "financeiro.despesas_por_categoria", R"({"pagina":1,"busca":"x"})"},
        {"financeiroTitulosVencidos", [](CommandCatalogue &c) { return c.financeiroTitulosVencidos(); },
         "financeiro.titulos_vencidos", R"({"limit":20})"},
        {"financeiroProjecaoPagamentos",
         [](CommandCatalogue &c) { return c.financeiroProjecaoPagamentos(obj(R"({"ano":2024,"mes":5})")); },
         "financeiro.projecao_pagamentos", R"({"agrupar_por":"mes","ano":2024,"mes":5})"},
        {"estoqueDashboardKpis", [](CommandCatalogue &c) { return c.estoqueDashboardKpis(); }, "estoque.dashboard_kpis",
         R"({})"},
        {"estoqueDashboardCurvaABC",
         [](CommandCatalogue &c) { return c.estoqueDashboardCurvaABC(obj(R"({"ano":2024,"mes":5})")); },
         "estoque.dashboard_curva_abc", R"({"limit":100,"ano":2024,"mes":5})"},
        {"estoqueDashboardCriticos", [](CommandCatalogue &c) { return c.estoqueDashboardCriticos(); },
         "estoque.dashboard_criticos", R"({"tipo":"todos","limit":50})"},
        {"estoqueDashboardMovimentacao", [](CommandCatalogue &c) { return c.estoqueDashboardMovimentacao(); },
         "estoque.dashboard_movimentacao", R"({})"},
        {"estoqueDashboardPorCategoria", [](CommandCatalogue &c) { return c.estoqueDashboardPorCategoria(); },
         "estoque.dashboard_por_categoria", R"({})"},
        {"estoqueDashboardPorLocal", [](CommandCatalogue &c) { return c.estoqueDashboardPorLocal(); },
         "estoque.dashboard_por_local", R"({})"},
        {"estoqueDashboardSemMovimento", [](CommandCatalogue &c) { return c.estoqueDashboardSemMovimento(); },
         "estoque.dashboard_sem_movimento", R"({"dias_sem_movimento":60,"limit":50})"},
        {"estoqueDashboardTopEstoque", [](CommandCatalogue &c) { return c.estoqueDashboardTopEstoque(); },
         "estoque.dashboard_top_estoque", R"({"limit":20})"},
        {"estoqueDashboardGiro", [](CommandCatalogue &c) { return c.estoqueDashboardGiro(); }, "estoque.dashboard_giro",
         R"({"limit":50})"},
        {"estoqueDashboardReposicao", [](CommandCatalogue &c) { return c.estoqueDashboardReposicao(); },
         "estoque.dashboard_reposicao", R"({"limit":100})"},
        {"estoqueMvListar", [](CommandCatalogue &c) { return c.estoqueMvListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.mvlistar", R"({"pagina":1,"busca":"x"})"},
        {"estoqueMvNovo", [](CommandCatalogue &c) { return c.estoqueMvNovo(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.mvnovo", R"({"pagina":1,"busca":"x"})"},
        {"estoqueMvAlterar", [](CommandCatalogue &c) { return c.estoqueMvAlterar(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.mvalterar", R"({"pagina":1,"busca":"x"})"},
        {"estoqueMvExcluir", [](CommandCatalogue &c) { return c.estoqueMvExcluir(7); }, "estoque.mvexcluir",
         R"({"cod":7})"},
        {"estoqueLocListar", [](CommandCatalogue &c) { return c.estoqueLocListar(); }, "estoque.loclistar",
         R"({"pagina":1,"limite":200})"},
        {"estoqueEntSdaListar", [](CommandCatalogue &c) { return c.estoqueEntSdaListar(); }, "estoque.entsdalistar",
         R"({})"},
        {"estoqueDocListar", [](CommandCatalogue &c) { return c.estoqueDocListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.doclistar", R"({"pagina":1,"busca":"x"})"},
        {"estoqueDocCriar", [](CommandCatalogue &c) { return c.estoqueDocCriar(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.doccriar", R"({"pagina":1,"busca":"x"})"},
        {"estoqueDocExcluir", [](CommandCatalogue &c) { return c.estoqueDocExcluir(7); }, "estoque.docexcluir",
         R"({"cod":7})"},
        {"estoqueDocFinalizar", [](CommandCatalogue &c) { return c.estoqueDocFinalizar(7); }, "estoque.docfinalizar",
         R"({"cod":7})"},
        {"estoqueDocDesfin", [](CommandCatalogue &c) { return c.estoqueDocDesfin(7); }, "estoque.docdesfin",
         R"({"cod":7})"},
        {"estoqueDocItens", [](CommandCatalogue &c) { return c.estoqueDocItens(7); }, "estoque.docitens",
         R"({"cod":7})"},
        {"estoqueDocItemAdd",
         [](CommandCatalogue &c) { return c.estoqueDocItemAdd(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.docitemadd", R"({"pagina":1,"busca":"x"})"},
        {"estoqueDocItemDel", [](CommandCatalogue &c) { return c.estoqueDocItemDel(7); }, "estoque.docitemdel",
         R"({"cod":7})"},
        {"estoqueSaldo", [](CommandCatalogue &c) { return c.estoqueSaldo(5, 3); }, "estoque.saldo",
         R"({"codprd":5,"codlcstq":3})"},
        {"estoqueAjustarSaldo",
         [](CommandCatalogue &c) { return c.estoqueAjustarSaldo(obj(R"({"pagina":1,"busca":"x"})")); },
         "estoque.ajustarsaldo", R"({"pagina":1,"busca":"x"})"},
        {"estoqueSaldoLista", [](CommandCatalogue &c) { return c.estoqueSaldoLista(json(R"([1,2])")); },
         "estoque.saldolista", R"({"produtos":[1,2]})"},
        {"estoqueSaldoPorLocal", [](CommandCatalogue &c) { return c.estoqueSaldoPorLocal(5); }, "estoque.saldo",
         R"({"codprd":5,"codlcstq":0})"},
        {"cotacaoListar", [](CommandCatalogue &c) { return c.cotacaoListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "cotacao.listar", R"({"pagina":1,"busca":"x"})"},
        {"cotacaoBuscar", [](CommandCatalogue &c) { return c.cotacaoBuscar(12); }, "cotacao.buscar", R"({"id":12})"},
        {"fornecedorListar", [](CommandCatalogue &c) { return c.fornecedorListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "fornecedor.listar", R"({"pagina":1,"busca":"x"})"},
        {"fornecedorEnderecos", [](CommandCatalogue &c) { return c.fornecedorEnderecos(7); }, "fornecedor.enderecos",
         R"({"cod":7})"},
        {"fornecedorContatos", [](CommandCatalogue &c) { return c.fornecedorContatos(7); }, "fornecedor.contatos",
         R"({"cod":7})"},
        {"comprasListar", [](CommandCatalogue &c) { return c.comprasListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "compras.listar", R"({"pagina":1,"busca":"x"})"},
        {"comprasBuscar", [](CommandCatalogue &c) { return c.comprasBuscar(12); }, "compras.buscar", R"({"id":12})"},
        {"comprasListarFornecedores", [](CommandCatalogue &c) { return c.comprasListarFornecedores(); },
         "compras.listar_fornecedores", R"({"busca":"","limit":50})"},
        {"comprasDashboardKpis",
         [](CommandCatalogue &c) { return c.comprasDashboardKpis(obj(R"({"pagina":1,"busca":"x"})")); },
         "compras.dashboard_kpis", R"({"pagina":1,"busca":"x"})"},
        {"comprasDashboardPorStatus",
         [](CommandCatalogue &c) { return c.comprasDashboardPorStatus(obj(R"({"pagina":1,"busca":"x"})")); },
         "compras.dashboard_por_status", R"({"pagina":1,"busca":"x"})"},
        {"comprasDashboardMensal", [](CommandCatalogue &c) { return c.comprasDashboardMensal(); },
         "compras.dashboard_mensal", R"({})"},
        {"comprasDashboardTopFornecedores",
         [](CommandCatalogue &c) { return c.comprasDashboardTopFornecedores(obj(R"({"ano":2024,"mes":5})")); },
         "compras.dashboard_top_fornecedores", R"({"limit":10,"ano":2024,"mes":5})"},
        {"comprasDashboardTopProdutos",
         [](CommandCatalogue &c) { return c.comprasDashboardTopProdutos(obj(R"({"ano":2024,"mes":5})")); },
         "compras.dashboard_top_produtos", R"({"limit":15,"ano":2024,"mes":5})"},
        {"comprasDashboardPrazoEntrega",
         [](CommandCatalogue &c) { return c.comprasDashboardPrazoEntrega(obj(R"({"ano":2024,"mes":5})")); },
         "compras.dashboard_prazo_entrega", R"({"limit":10,"ano":2024,"mes":5})"},
        {"comprasDashboardCotacoes", [](CommandCatalogue &c) { return c.comprasDashboardCotacoes(); },
         "compras.dashboard_cotacoes", R"({})"},
        {"comprasDashboardPedidosAbertos", [](CommandCatalogue &c) { return c.comprasDashboardPedidosAbertos(); },
         "compras.dashboard_pedidos_abertos", R"({"limit":30})"},
        {"comprasDashboardPagamentos",
         [](CommandCatalogue &c) { return c.comprasDashboardPagamentos(obj(R"({"pagina":1,"busca":"x"})")); },
         "compras.dashboard_pagamentos", R"({"pagina":1,"busca":"x"})"},
        {"produtoListar", [](CommandCatalogue &c) { return c.produtoListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "produto.listar", R"({"pagina":1,"busca":"x"})"},
        {"produtoObter", [](CommandCatalogue &c) { return c.produtoObter(7); }, "produto.obter", R"({"cod":7})"},
        {"produtoNovo", [](CommandCatalogue &c) { return c.produtoNovo(obj(R"({"pagina":1,"busca":"x"})")); },
         "produto.novo", R"({"pagina":1,"busca":"x"})"},
        {"produtoAlterar", [](CommandCatalogue &c) { return c.produtoAlterar(obj(R"({"pagina":1,"busca":"x"})")); },
         "produto.alterar", R"({"pagina":1,"busca":"x"})"},
        {"produtoExcluir", [](CommandCatalogue &c) { return c.produtoExcluir(7); }, "produto.excluir",
         R"({"cod":7,"permanente":false})"},
        {"produtoSalvarFoto", [](CommandCatalogue &c) { return c.produtoSalvarFoto(7, QStringLiteral("aGVsbG8=")); },
         "produto.salvarfoto", R"({"cod":7,"img":"aGVsbG8="})"},
        {"produtoNovaCategoria",
         [](CommandCatalogue &c) { return c.produtoNovaCategoria(QStringLiteral("Nome"), 4, 6); },
         "produto.novacategoria", R"({"nome":"Nome","codcfc":4,"codgrpprd":6})"},
        {"produtoExcluirCategoria", [](CommandCatalogue &c) { return c.produtoExcluirCategoria(7); },
         "produto.excluircategoria", R"({"cod":7})"},
        {"produtoNovoFabricante", [](CommandCatalogue &c) { return c.produtoNovoFabricante(QStringLiteral("Nome")); },
         "produto.novofabricante", R"({"nome":"Nome"})"},
        {"produtoExcluirFabricante", [](CommandCatalogue &c) { return c.produtoExcluirFabricante(7); },
         "produto.excluirfabricante", R"({"cod":7})"},
        {"produtoListarUnidades", [](CommandCatalogue &c) { return c.produtoListarUnidades(); },
         "produto.listarunidades", R"({})"},
        {"produtoListarCategorias", [](CommandCatalogue &c) { return c.produtoListarCategorias(); },
         "produto.listarcategorias", R"({})"},
        {"produtoListarFabricantes", [](CommandCatalogue &c) { return c.produtoListarFabricantes(); },
         "produto.listarfabricantes", R"({})"},
        {"produtoListarPrecos", [](CommandCatalogue &c) { return c.produtoListarPrecos(5); }, "produto.listarprecos",
         R"({"codprd":5})"},
        {"produtoSalvarPreco",
         [](CommandCatalogue &c) { return c.produtoSalvarPreco(obj(R"({"pagina":1,"busca":"x"})")); },
         "produto.salvarpreco", R"({"pagina":1,"busca":"x"})"},
        {"produtoExcluirPreco", [](CommandCatalogue &c) { return c.produtoExcluirPreco(7); }, "produto.excluirpreco",
         R"({"cod":7})"},
        {"tribListar", [](CommandCatalogue &c) { return c.tribListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "trib.listar", R"({"pagina":1,"busca":"x"})"},
        {"tribObter", [](CommandCatalogue &c) { return c.tribObter(12); }, "trib.obter", R"({"id":12})"},
        {"tribNovo", [](CommandCatalogue &c) { return c.tribNovo(obj(R"({"pagina":1,"busca":"x"})")); }, "trib.novo",
         R"({"pagina":1,"busca":"x"})"},
        {"tribAlterar", [](CommandCatalogue &c) { return c.tribAlterar(obj(R"({"pagina":1,"busca":"x"})")); },
         "trib.alterar", R"({"pagina":1,"busca":"x"})"},
        {"tribExcluir", [](CommandCatalogue &c) { return c.tribExcluir(12); }, "trib.excluir", R"({"id":12})"},
        {"pdvListarGruposAdmin", [](CommandCatalogue &c) { return c.pdvListarGruposAdmin(); }, "pdv.listarGruposAdmin",
         R"({})"},
        {"pdvAtivarGrupo", [](CommandCatalogue &c) { return c.pdvAtivarGrupo(9, true); }, "pdv.ativarGrupo",
         R"({"codgrupo":9,"pdvfood":true})"},
        {"pdvListarVendas", [](CommandCatalogue &c) { return c.pdvListarVendas(obj(R"({"pagina":1,"busca":"x"})")); },
         "pdv.listarVendas", R"({"pagina":1,"busca":"x"})"},
        {"pdvListarItens", [](CommandCatalogue &c) { return c.pdvListarItens(33); }, "pdv.listarItens",
         R"({"codvnd":33})"},
        {"frmpgtoListar", [](CommandCatalogue &c) { return c.frmpgtoListar(); }, "pdv.listarFormasPgto", R"({})"},
        {"cfopListar", [](CommandCatalogue &c) { return c.cfopListar(QStringLiteral("x5")); }, "cfop.listar",
         R"({"busca":"x5","limit":500})"},
        {"cfopNovo", [](CommandCatalogue &c) { return c.cfopNovo(QStringLiteral("5102"), QStringLiteral("Nome")); },
         "cfop.novo", R"({"codop":"5102","nome":"Nome"})"},
        {"cfopAlterar",
         [](CommandCatalogue &c) { return c.cfopAlterar(12, QStringLiteral("5102"), QStringLiteral("Nome")); },
         "cfop.alterar", R"({"id":12,"codop":"5102","nome":"Nome"})"},
        {"cfopExcluir", [](CommandCatalogue &c) { return c.cfopExcluir(12); }, "cfop.excluir", R"({"id":12})"},
        {"csticmsListar", [](CommandCatalogue &c) { return c.csticmsListar(QStringLiteral("ab")); }, "csticms.listar",
         R"({"busca":"ab"})"},
        {"csticmsNovo", [](CommandCatalogue &c) { return c.csticmsNovo(QStringLiteral("00"), QStringLiteral("Nome")); },
         "csticms.novo", R"({"codtrib":"00","nome":"Nome"})"},
        {"csticmsAlterar",
         [](CommandCatalogue &c) { return c.csticmsAlterar(12, QStringLiteral("00"), QStringLiteral("Nome")); },
         "csticms.alterar", R"({"id":12,"codtrib":"00","nome":"Nome"})"},
        {"csticmsExcluir", [](CommandCatalogue &c) { return c.csticmsExcluir(12); }, "csticms.excluir", R"({"id":12})"},
        {"cstipiListar", [](CommandCatalogue &c) { return c.cstipiListar(QStringLiteral("ab")); }, "cstipi.listar",
         R"({"busca":"ab"})"},
        {"cstipiNovo", [](CommandCatalogue &c) { return c.cstipiNovo(12, QStringLiteral("Nome")); }, "cstipi.novo",
         R"({"id":12,"nome":"Nome"})"},
        {"cstipiAlterar", [](CommandCatalogue &c) { return c.cstipiAlterar(7, 12, QStringLiteral("Nome")); },
         "cstipi.alterar", R"({"cod":7,"id":12,"nome":"Nome"})"},
        {"cstipiExcluir", [](CommandCatalogue &c) { return c.cstipiExcluir(7); }, "cstipi.excluir", R"({"cod":7})"},
        {"cstpiscofinsListar", [](CommandCatalogue &c) { return c.cstpiscofinsListar(QStringLiteral("ab")); },
         "cstpiscofins.listar", R"({"busca":"ab"})"},
        {"cstpiscofinsNovo", [](CommandCatalogue &c) { return c.cstpiscofinsNovo(12, QStringLiteral("Nome")); },
         "cstpiscofins.novo", R"({"id":12,"nome":"Nome"})"},
        {"cstpiscofinsAlterar", [](CommandCatalogue &c) { return c.cstpiscofinsAlterar(12, QStringLiteral("Nome")); },
         "cstpiscofins.alterar", R"({"id":12,"nome":"Nome"})"},
        {"cstpiscofinsExcluir", [](CommandCatalogue &c) { return c.cstpiscofinsExcluir(12); }, "cstpiscofins.excluir",
         R"({"id":12})"},
        {"origemprdListar", [](CommandCatalogue &c) { return c.origemprdListar(QStringLiteral("ab")); },
         "origemprd.listar", R"({"busca":"ab"})"},
        {"origemprdNovo",
         [](CommandCatalogue &c) { return c.origemprdNovo(QStringLiteral("0"), QStringLiteral("Nome")); },
         "origemprd.novo", R"({"codigo":"0","nome":"Nome"})"},
        {"origemprdAlterar",
         [](CommandCatalogue &c) { return c.origemprdAlterar(12, QStringLiteral("0"), QStringLiteral("Nome")); },
         "origemprd.alterar", R"({"id":12,"codigo":"0","nome":"Nome"})"},
        {"origemprdExcluir", [](CommandCatalogue &c) { return c.origemprdExcluir(12); }, "origemprd.excluir",
         R"({"id":12})"},
        {"undListar", [](CommandCatalogue &c) { return c.undListar(); }, "und.listar", R"({})"},
        {"undNovo", [](CommandCatalogue &c) { return c.undNovo(QStringLiteral("Nome")); }, "und.novo",
         R"({"nome":"Nome","nomedsc":"","tipn":"I"})"},
        {"undExcluir", [](CommandCatalogue &c) { return c.undExcluir(7); }, "und.excluir", R"({"cod":7})"},
        {"tbprcListar", [](CommandCatalogue &c) { return c.tbprcListar(QStringLiteral("ab")); }, "tbprc.listar",
         R"({"busca":"ab"})"},
        {"tbprcFormulas", [](CommandCatalogue &c) { return c.tbprcFormulas(7); }, "tbprc.formulas", R"({"cod":7})"},
        {"clienteListar", [](CommandCatalogue &c) { return c.clienteListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "cliente.listar", R"({"pagina":1,"busca":"x"})"},
        {"clienteObter", [](CommandCatalogue &c) { return c.clienteObter(7); }, "cliente.obter", R"({"cod":7})"},
        {"clienteLimite", [](CommandCatalogue &c) { return c.clienteLimite(7); }, "cliente.limite", R"({"cod":7})"},
        {"clienteCreditos", [](CommandCatalogue &c) { return c.clienteCreditos(7); }, "cliente.creditos",
         R"({"cod":7,"limite":100})"},
        {"clienteEnderecos", [](CommandCatalogue &c) { return c.clienteEnderecos(7); }, "cliente.enderecos",
         R"({"cod":7})"},
        {"clienteContatos", [](CommandCatalogue &c) { return c.clienteContatos(7); }, "cliente.contatos",
         R"({"cod":7})"},
        {"caixaListar", [](CommandCatalogue &c) { return c.caixaListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "caixa.listar", R"({"pagina":1,"busca":"x"})"},
        {"caixaNovo", [](CommandCatalogue &c) { return c.caixaNovo(obj(R"({"pagina":1,"busca":"x"})")); }, "caixa.novo",
         R"({"pagina":1,"busca":"x"})"},
        {"caixaAlterar", [](CommandCatalogue &c) { return c.caixaAlterar(obj(R"({"pagina":1,"busca":"x"})")); },
         "caixa.alterar", R"({"pagina":1,"busca":"x"})"},
        {"caixaExcluir", [](CommandCatalogue &c) { return c.caixaExcluir(7); }, "caixa.excluir", R"({"cod":7})"},
        {"caixaCtrlListar", [](CommandCatalogue &c) { return c.caixaCtrlListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "caixa.ctrllistar", R"({"pagina":1,"busca":"x"})"},
        {"caixaAbrir", [](CommandCatalogue &c) { return c.caixaAbrir(obj(R"({"pagina":1,"busca":"x"})")); },
         "caixa.abrir", R"({"pagina":1,"busca":"x"})"},
        {"caixaFechar", [](CommandCatalogue &c) { return c.caixaFechar(obj(R"({"pagina":1,"busca":"x"})")); },
         "caixa.fechar", R"({"pagina":1,"busca":"x"})"},
        {"caixaForcarFechar",
         [](CommandCatalogue &c) { return c.caixaForcarFechar(obj(R"({"pagina":1,"busca":"x"})")); },
         "caixa.forcararfechar", R"({"pagina":1,"busca":"x"})"},
        {"previsaoListar", [](CommandCatalogue &c) { return c.previsaoListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "previsao.listar", R"({"pagina":1,"busca":"x"})"},
        {"previsaoObter", [](CommandCatalogue &c) { return c.previsaoObter(12); }, "previsao.obter", R"({"id":12})"},
        {"previsaoNovo", [](CommandCatalogue &c) { return c.previsaoNovo(obj(R"({"pagina":1,"busca":"x"})")); },
         "previsao.novo", R"({"pagina":1,"busca":"x"})"},
        {"previsaoAlterar", [](CommandCatalogue &c) { return c.previsaoAlterar(obj(R"({"pagina":1,"busca":"x"})")); },
         "previsao.alterar", R"({"pagina":1,"busca":"x"})"},
        {"previsaoExcluir", [](CommandCatalogue &c) { return c.previsaoExcluir(QStringLiteral("1,2,3")); },
         "previsao.excluir", R"({"ids":"1,2,3"})"},
        {"previsaoDesfazerExcl", [](CommandCatalogue &c) { return c.previsaoDesfazerExcl(QStringLiteral("1,2,3")); },
         "previsao.desfazerexcl", R"({"ids":"1,2,3"})"},
        {"previsaoBaixar", [](CommandCatalogue &c) { return c.previsaoBaixar(obj(R"({"pagina":1,"busca":"x"})")); },
         "previsao.baixar", R"({"pagina":1,"busca":"x"})"},
        {"previsaoDesfazerBaixa", [](CommandCatalogue &c) { return c.previsaoDesfazerBaixa(QStringLiteral("1,2,3")); },
         "previsao.desfazerbaixa", R"({"ids":"1,2,3"})"},
        {"cntfinListar", [](CommandCatalogue &c) { return c.cntfinListar(); }, "cntfin.listar", R"({})"},
        {"histpadListar", [](CommandCatalogue &c) { return c.histpadListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "histpad.listar", R"({"pagina":1,"busca":"x"})"},
        {"tipdocListar", [](CommandCatalogue &c) { return c.tipdocListar(); }, "tipdoc.listar", R"({})"},
        {"extratoListar", [](CommandCatalogue &c) { return c.extratoListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "extrato.listar", R"({"pagina":1,"busca":"x"})"},
        {"extratoNovo", [](CommandCatalogue &c) { return c.extratoNovo(obj(R"({"pagina":1,"busca":"x"})")); },
         "extrato.novo", R"({"pagina":1,"busca":"x"})"},
        {"extratoAlterar", [](CommandCatalogue &c) { return c.extratoAlterar(obj(R"({"pagina":1,"busca":"x"})")); },
         "extrato.alterar", R"({"pagina":1,"busca":"x"})"},
        {"extratoConciliar", [](CommandCatalogue &c) { return c.extratoConciliar(QStringLiteral("1,2,3")); },
         "extrato.conciliar", R"({"ids":"1,2,3"})"},
        {"extratoDesfazer", [](CommandCatalogue &c) { return c.extratoDesfazer(QStringLiteral("1,2,3")); },
         "extrato.desfazer", R"({"ids":"1,2,3"})"},
        {"extratoExcluir", [](CommandCatalogue &c) { return c.extratoExcluir(QStringLiteral("1,2,3")); },
         "extrato.excluir", R"({"ids":"1,2,3"})"},
        {"conciliacaoComparar",
         [](CommandCatalogue &c) { return c.conciliacaoComparar(obj(R"({"pagina":1,"busca":"x"})")); },
         "conciliacao.comparar", R"({"pagina":1,"busca":"x"})"},
        {"conciliacaoImportar",
         [](CommandCatalogue &c) { return c.conciliacaoImportar(obj(R"({"pagina":1,"busca":"x"})")); },
         "conciliacao.importar", R"({"pagina":1,"busca":"x"})"},
        {"conciliacaoConciliar", [](CommandCatalogue &c) { return c.conciliacaoConciliar(QStringLiteral("1,2,3")); },
         "conciliacao.conciliar", R"({"ids":"1,2,3"})"},
        {"dreListar", [](CommandCatalogue &c) { return c.dreListar(obj(R"({"pagina":1,"busca":"x"})")); }, "dre.listar",
         R"({"pagina":1,"busca":"x"})"},
        {"fluxocaixaListar", [](CommandCatalogue &c) { return c.fluxocaixaListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "fluxocaixa.listar", R"({"pagina":1,"busca":"x"})"},
        {"nfeEntradaListar", [](CommandCatalogue &c) { return c.nfeEntradaListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "nfeentrada.listar", R"({"pagina":1,"busca":"x"})"},
        {"nfeEntradaBuscar", [](CommandCatalogue &c) { return c.nfeEntradaBuscar(12); }, "nfeentrada.buscar",
         R"({"id":12})"},
        {"nfeEntradaManifestacoes",
         [](CommandCatalogue &
                c) { return c.nfeEntradaManifestacoes(QStringLiteral("35240112345678000199550010000000011000000019")); },
         "nfeentrada.manifestacoes", R"({"chave":"35240112345678000199550010000000011000000019"})"},
        {"certificadoVerificar", [](CommandCatalogue &c) { return c.certificadoVerificar(); }, "certificado.verificar",
         R"({})"},
        {"certificadoInfo", [](CommandCatalogue &c) { return c.certificadoInfo(); }, "certificado.info", R"({})"},
        {"certificadoSalvar",
         [](CommandCatalogue &c) { return c.certificadoSalvar(QStringLiteral("Y2VydA=="), QStringLiteral("segredo")); },
         "certificado.salvar", R"({"cert_base64":"Y2VydA==","senha":"segredo"})"},
        {"certificadoRemover", [](CommandCatalogue &c) { return c.certificadoRemover(); }, "certificado.remover",
         R"({})"},
        {"fiscalTestarComunicacao",
         [](CommandCatalogue &c) { return c.fiscalTestarComunicacao(QStringLiteral("http://10.0.0.5:8001")); },
         "fiscal.testar", R"({"orvalafiscal_url":"http://10.0.0.5:8001"})"},
        {"nfeVerificarServico",
         [](CommandCatalogue
                &c) { return c.nfeVerificarServico(QStringLiteral("SP"), QStringLiteral("http://10.0.0.5:8001")); },
         "nfe.verificarservico", R"({"uf":"SP","orvalafiscal_url":"http://10.0.0.5:8001"})"},
        {"nfecnsListar", [](CommandCatalogue &c) { return c.nfecnsListar(obj(R"({"pagina":1,"busca":"x"})")); },
         "nfecns.listar", R"({"pagina":1,"busca":"x"})"},
        // Edge cases.
        {"cfopListar", [](CommandCatalogue &c) { return c.cfopListar(); }, "cfop.listar", R"({"limit":500})"},
        {"csticmsListar", [](CommandCatalogue &c) { return c.csticmsListar(); }, "csticms.listar", R"({})"},
        {"tbprcListar", [](CommandCatalogue &c) { return c.tbprcListar(QString()); }, "tbprc.listar", R"({})"},
        {"dashboardVendasProduto",
         [](CommandCatalogue &c) { return c.dashboardVendasProduto(obj(R"({"limit":3,"ano":2024})"), 10); },
         "dashboard.vendas_produto", R"({"limit":3,"ano":2024})"},
        {"dashboardTopClientes", [](CommandCatalogue &c) { return c.dashboardTopClientes(QJsonObject(), 8); },
         "dashboard.top_clientes", R"({"limit":8})"},
        {"financeiroProjecaoPagamentos",
         [](CommandCatalogue &
                c) { return c.financeiroProjecaoPagamentos(obj(R"({"agrupar_por":"dia"})"), QStringLiteral("semana")); },
         "financeiro.projecao_pagamentos", R"({"agrupar_por":"dia"})"},
        {"estoqueSaldoPorLocal", [](CommandCatalogue &c) { return c.estoqueSaldoPorLocal(7); }, "estoque.saldo",
         R"({"codprd":7,"codlcstq":0})"},
        {"fiscalTestarComunicacao", [](CommandCatalogue &c) { return c.fiscalTestarComunicacao(QString()); },
         "fiscal.testar", R"({})"},
        {"nfeVerificarServico", [](CommandCatalogue &c) { return c.nfeVerificarServico(QString(), QString()); },
         "nfe.verificarservico", R"({})"},
        {"nfeVerificarServico",
         [](CommandCatalogue &c) { return c.nfeVerificarServico(QStringLiteral("RS"), QString()); },
         "nfe.verificarservico", R"({"uf":"RS"})"},
        {"caixaForcarFechar", [](CommandCatalogue &c) { return c.caixaForcarFechar(obj(R"({"cod":4})")); },
         "caixa.forcararfechar", R"({"cod":4})"},
        {"estoqueLocListar", [](CommandCatalogue &c) { return c.estoqueLocListar(2, 50); }, "estoque.loclistar",
         R"({"pagina":2,"limite":50})"},
        // Commands that views send directly.
        {"tpmvListar", [](CommandCatalogue &c) { return c.tpmvListar(); }, "tpmv.listar", R"({})"},
        {"tpmvNovo", [](CommandCatalogue &c) { return c.tpmvNovo(QStringLiteral("  Entrada ")); }, "tpmv.novo",
         R"({"nome":"Entrada"})"},
        {"tpmvAlterar", [](CommandCatalogue &c) { return c.tpmvAlterar(4, QStringLiteral(" Saída\t")); },
         "tpmv.alterar", R"({"id":4,"nome":"Saída"})"},
        {"tpmvExcluir", [](CommandCatalogue &c) { return c.tpmvExcluir(4); }, "tpmv.excluir", R"({"id":4})"},
        {"estoqueLocNovo", [](CommandCatalogue &c) { return c.estoqueLocNovo(QStringLiteral(" Depósito ")); },
         "estoque.locnovo", R"({"nome":"Depósito"})"},
        {"estoqueLocAlterar", [](CommandCatalogue &c) { return c.estoqueLocAlterar(2, QStringLiteral("Loja ")); },
         "estoque.localterar", R"({"cod":2,"nome":"Loja"})"},
        {"estoqueLocExcluir", [](CommandCatalogue &c) { return c.estoqueLocExcluir(2); }, "estoque.locexcluir",
         R"({"cod":2})"},
    };
    // Returns a reference to the function-local static, which lives until the program ends.
    return table;
}

// Each test gets a fresh bridge, log, session and catalogue.
class CatalogueTest : public ::testing::Test
{
protected:
    // The connection happens before every test, so a test that needs another connect reply must
    // change onConnect and connect again itself.
    void SetUp() override
    {
        // Goes through the bridge's default onConnect, which answers with a fresh "conn-token-N".
        const auto token = await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"),
                                                         QStringLiteral("u"), QStringLiteral("p")));
        // A fatal failure in SetUp makes gtest skip the test body, so no table case runs without a
        // connection.
        ASSERT_TRUE(token.ok);
        // Clears the connect recorded by connectWithAuth, so each test's counts start from zero.
        bridge.calls.clear();
    }

    // Declaration order is construction order: session needs bridge and log, and catalogue needs
    // session.
    FakeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
};

} // namespace

// Walks the whole table. Each case must produce exactly one send, with the expected command and
// parameters and a read or write mark.
TEST_F(CatalogueTest, EveryMethodSendsItsCommandAndExactParameters)
{
    // Collects distinct method names. Edge-case entries repeat names, so they add nothing to the
    // final count.
    QSet<QString> methods;
    for (const CatalogueCase &c : cases()) {
        // Names the method in any failure message from this iteration.
        SCOPED_TRACE(c.method);
        methods.insert(QString::fromLatin1(c.method));
        // Cleared per case, so the count and calls.first() below see only this call.
        bridge.calls.clear();
        // The default onSend answers with an "ok" envelope, so each reply is expected to succeed.
        const Result<QJsonValue> reply = await(c.call(catalogue));
        // Exactly one send: a method must neither skip sending nor send more than one command.
        ASSERT_EQ(bridge.count(QStringLiteral("send")), 1);
        const BridgeCall &sent = bridge.calls.first();
        EXPECT_EQ(sent.command, QString::fromLatin1(c.command));
        // Every command the catalogue sends must have an access mark; a command without one fails
        // here.
        EXPECT_TRUE(CommandCatalogue::accessOf(sent.command).has_value()) << "no read/write mark for " << c.command;
        // sent.params is the JSON text passed to the bridge. It is parsed back so the comparison
        // is by value, not by text.
        EXPECT_EQ(QJsonDocument::fromJson(sent.params.toUtf8()).object(), obj(c.params)) << sent.params.toStdString();
        EXPECT_TRUE(reply.ok);
    }
    // 167 catalogue methods plus the 7 tpmv and estoque.loc commands that views send directly.
    // Adding or removing a method means changing this number and the table together.
    EXPECT_EQ(methods.size(), 167 + 7);
}

// Listings, record reads, searches, dashboards, checks and balance queries are marked Read.
// Creating, changing, opening or closing, settling, importing, saving and logging in are marked
// Write.
TEST(CatalogueAccess, ListsRecordsSearchesDashboardsAndChecksAreReadsEverythingElseWrites)
{
    using Access = CommandCatalogue::Access;
    // A sample of marks on both sides. Even auth.login counts as a write.
    const std::vector<std::pair<const char *, Access>> marks = {
        {"produto.listar", Access::Read},         {"previsao.obter", Access::Read},
        {"compras.buscar", Access::Read},         {"dashboard.kpis", Access::Read},
        {"estoque.dashboard_giro", Access::Read}, {"certificado.verificar", Access::Read},
        {"nfe.verificarservico", Access::Read},   {"estoque.saldo", Access::Read},
        {"caixa.abrir", Access::Write},           {"caixa.novo", Access::Write},
        {"caixa.forcararfechar", Access::Write},  {"previsao.baixar", Access::Write},
        {"estoque.ajustarsaldo", Access::Write},  {"conciliacao.importar", Access::Write},
        {"produto.salvarfoto", Access::Write},    {"auth.login", Access::Write},
    };
    // accessOf must return exactly the listed mark for each command.
    for (const auto &[command, access] : marks)
        EXPECT_EQ(CommandCatalogue::accessOf(QString::fromLatin1(command)), access) << command;
    // An unknown command has no mark, and isRead is false for it rather than defaulting to read.
    EXPECT_FALSE(CommandCatalogue::accessOf(QStringLiteral("modulo.desconhecido")).has_value());
    EXPECT_FALSE(CommandCatalogue::isRead(QStringLiteral("modulo.desconhecido")));
}

// The catalogue neither reads the status nor unwraps the data: an error envelope and a bare number
// both come back as sent.
TEST_F(CatalogueTest, MethodsReturnTheEnvelopeUnchangedWhateverItsStatus)
{
    // An envelope with status "error", some data and a message, as a refusal from the server would
    // look.
    const QJsonValue refused =
        envelope(QStringLiteral("error"), QJsonObject{{QStringLiteral("x"), 1}}, QStringLiteral("Registro em uso"));
    // Captured by reference; refused lives until the end of the test, past both awaits.
    bridge.onSend = [&](const BridgeCall &) { return Result<QJsonValue>::success(refused); };
    const Result<QJsonValue> reply = await(catalogue.produtoExcluir(3));
    // The transport succeeded, so the Result is ok even though the envelope reports an error.
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, refused);

    // Not an envelope at all: the bare value 7 must still be returned as is.
    bridge.onSend = [](const BridgeCall &) { return Result<QJsonValue>::success(QJsonValue(7)); };
    EXPECT_EQ(await(catalogue.cntfinListar()).value, QJsonValue(7));
}
