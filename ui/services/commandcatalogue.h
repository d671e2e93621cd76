/*
 * Declares the catalogue of server commands the interface uses, one method per module and action,
 * each returning a QFuture of a Result that holds the reply. The only state is a reference to the
 * SessionManager, so the catalogue itself keeps nothing between calls. Parameters arrive as whole
 * objects, as single QJsonValues, or as a filter paired with defaults that the private withFilter
 * merges, while searchParams builds search-only parameters. Default arguments are evaluated at
 * each call site, where ints, bools and strings convert to QJsonValue. The static accessOf and
 * isRead let callers ask how a command is marked without sending anything.
 */
#pragma once

#include "core/session/result.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvala {

// The class only holds a reference to it, so a forward declaration is enough here.
class SessionManager;

// The server commands that the interface sends, one method each. A method
// shapes its parameter object and sends `module.action` through the session
// manager; it returns the server's response envelope unchanged (no method
// reads `status` or unpacks `data`: the calling view does both).
//
// Arguments: `object` is sent as it is; `filter` is laid over the method's
// own key (a field of the same name in the filter wins); other values go out
// under the key of the same name.
class CommandCatalogue
{
public:
    using Reply = QFuture<Result<QJsonValue>>;

    // What a command does to the server's data.
    enum class Access { Read, Write };

    // Stores a reference to session without taking ownership, so the SessionManager must outlive
    // this catalogue and every call made on it.
    explicit CommandCatalogue(SessionManager &session);

    // The mark of `command` ("module.action") in the catalogue's table;
    // nothing for a command the table does not know.
    static std::optional<Access> accessOf(const QString &command);
    // Whether `command` only reads, so that sending it again after its
    // answer was lost does no harm. Unknown commands count as writes.
    static bool isRead(const QString &command);

    // Returns the reference stored at construction, not a copy: the same SessionManager the
    // commands are sent through.
    SessionManager &session() { return m_session; }

    // Any command, for the few that views send directly.
    Reply send(const QString &module, const QString &action, const QJsonObject &params = {});

    // auth
    Reply listarEmpresas();
    // The credentials are QStrings, while empresa_cod stays a QJsonValue, so it may be a number or
    // a string.
    Reply login(const QString &login, const QString &senha, const QJsonValue &empresa_cod);

    // parametros
    Reply obterParametros();
    Reply parametrosObterConfig();
    Reply parametrosSalvar(const QJsonObject &object);

    // dashboard
    Reply dashboardKpis(const QJsonObject &object);
    Reply dashboardVendasMensais(const QJsonValue &ano);
    // The limit defaults (10 here, 5 for top clients, 20 for open orders) become JSON numbers at
    // the call site, and a limit key inside filter replaces them.
    Reply dashboardVendasProduto(const QJsonObject &filter, const QJsonValue &limit = 10);
    Reply dashboardMetasVendedores(const QJsonObject &filter, const QJsonValue &limit = 10);
    Reply dashboardTopClientes(const QJsonObject &filter, const QJsonValue &limit = 5);
    Reply dashboardStatus(const QJsonObject &object);
    Reply dashboardVendasCanal(const QJsonObject &object);
    Reply dashboardVendasHoraDia(const QJsonObject &object);
    Reply dashboardVendasFormaPagamento(const QJsonObject &object);
    Reply dashboardPerformanceVendedores(const QJsonObject &filter, const QJsonValue &limit = 10);
    Reply dashboardPedidosAbertos(const QJsonObject &filter, const QJsonValue &limit = 20);

    // financeiro
    Reply financeiroSaldoAtual();
    // Both the filter and the limit have defaults, so a call with no arguments is valid; the limit
    // defaults to 20 for both methods.
    Reply financeiroContasReceber(const QJsonObject &filter = {}, const QJsonValue &limit = 20);
    Reply financeiroContasPagar(const QJsonObject &filter = {}, const QJsonValue &limit = 20);
    Reply financeiroFluxoCaixa(const QJsonValue &dias = 30);
    Reply financeiroInadimplencia();
    Reply financeiroReceitasPorCategoria(const QJsonObject &object = {});
    Reply financeiroDespesasPorCategoria(const QJsonObject &object = {});
    Reply financeiroTitulosVencidos(const QJsonValue &limit = 20);
    // agrupar_por defaults to the string mes, a JSON string rather than a number.
    Reply financeiroProjecaoPagamentos(const QJsonObject &filter = {},
                                       const QJsonValue &agrupar_por = QStringLiteral("mes"));

    // estoque
    Reply estoqueDashboardKpis();
    Reply estoqueDashboardCurvaABC(const QJsonObject &filter = {}, const QJsonValue &limit = 100);
    Reply estoqueDashboardCriticos(const QJsonValue &tipo = QStringLiteral("todos"), const QJsonValue &limit = 50);
    Reply estoqueDashboardMovimentacao();
    Reply estoqueDashboardPorCategoria();
    Reply estoqueDashboardPorLocal();
    Reply estoqueDashboardSemMovimento(const QJsonValue &dias_sem_movimento = 60, const QJsonValue &limit = 50);
    Reply estoqueDashboardTopEstoque(const QJsonValue &limit = 20);
    Reply estoqueDashboardGiro(const QJsonValue &limit = 50);
    Reply estoqueDashboardReposicao(const QJsonValue &limit = 100);
    Reply estoqueMvListar(const QJsonObject &object = {});
    Reply estoqueMvNovo(const QJsonObject &object);
    Reply estoqueMvAlterar(const QJsonObject &object);
    Reply estoqueMvExcluir(const QJsonValue &cod);
    // The paging values pagina and limite default to 1 and 200.
    Reply estoqueLocListar(const QJsonValue &pagina = 1, const QJsonValue &limite = 200);
    Reply estoqueEntSdaListar();
    Reply estoqueDocListar(const QJsonObject &object = {});
    Reply estoqueDocCriar(const QJsonObject &object);
    Reply estoqueDocExcluir(const QJsonValue &cod);
    Reply estoqueDocFinalizar(const QJsonValue &cod);
    Reply estoqueDocDesfin(const QJsonValue &cod);
    Reply estoqueDocItens(const QJsonValue &cod);
    Reply estoqueDocItemAdd(const QJsonObject &object);
    Reply estoqueDocItemDel(const QJsonValue &cod);
    Reply estoqueSaldo(const QJsonValue &codprd, const QJsonValue &codlcstq);
    Reply estoqueAjustarSaldo(const QJsonObject &object);
    // produtos is a single QJsonValue, so a list of products can be passed as one array.
    Reply estoqueSaldoLista(const QJsonValue &produtos);
    Reply estoqueSaldoPorLocal(const QJsonValue &codprd);

    // cotacao
    Reply cotacaoListar(const QJsonObject &object = {});
    Reply cotacaoBuscar(const QJsonValue &id);

    // fornecedor
    Reply fornecedorListar(const QJsonObject &object = {});
    Reply fornecedorEnderecos(const QJsonValue &cod);
    Reply fornecedorContatos(const QJsonValue &cod);

    // compras
    Reply comprasListar(const QJsonObject &object = {});
    Reply comprasBuscar(const QJsonValue &id);
    // busca defaults to an empty QString, which is sent as an empty busca key rather than left
    // out.
    Reply comprasListarFornecedores(const QString &busca = {}, const QJsonValue &limit = 50);
    Reply comprasDashboardKpis(const QJsonObject &object = {});
    Reply comprasDashboardPorStatus(const QJsonObject &object = {});
    Reply comprasDashboardMensal();
    // These three each lay their filter over a limit of 10, 15 and 10 respectively.
    Reply comprasDashboardTopFornecedores(const QJsonObject &filter = {}, const QJsonValue &limit = 10);
    Reply comprasDashboardTopProdutos(const QJsonObject &filter = {}, const QJsonValue &limit = 15);
    Reply comprasDashboardPrazoEntrega(const QJsonObject &filter = {}, const QJsonValue &limit = 10);
    Reply comprasDashboardCotacoes();
    Reply comprasDashboardPedidosAbertos(const QJsonValue &limit = 30);
    Reply comprasDashboardPagamentos(const QJsonObject &object = {});

    // produto
    Reply produtoListar(const QJsonObject &object = {});
    Reply produtoObter(const QJsonValue &cod);
    Reply produtoNovo(const QJsonObject &object);
    Reply produtoAlterar(const QJsonObject &object);
    // permanente defaults to false, a JSON boolean.
    Reply produtoExcluir(const QJsonValue &cod, const QJsonValue &permanente = false);
    Reply produtoSalvarFoto(const QJsonValue &cod, const QJsonValue &img);
    Reply produtoNovaCategoria(const QJsonValue &nome, const QJsonValue &codcfc, const QJsonValue &codgrpprd);
    Reply produtoExcluirCategoria(const QJsonValue &cod);
    Reply produtoNovoFabricante(const QJsonValue &nome);
    Reply produtoExcluirFabricante(const QJsonValue &cod);
    Reply produtoListarUnidades();
    Reply produtoListarCategorias();
    Reply produtoListarFabricantes();
    Reply produtoListarPrecos(const QJsonValue &codprd);
    Reply produtoSalvarPreco(const QJsonObject &object);
    Reply produtoExcluirPreco(const QJsonValue &cod);

    // trib
    Reply tribListar(const QJsonObject &object = {});
    Reply tribObter(const QJsonValue &id);
    Reply tribNovo(const QJsonObject &object);
    Reply tribAlterar(const QJsonObject &object);
    Reply tribExcluir(const QJsonValue &id);

    // pdv
    Reply pdvListarGruposAdmin();
    Reply pdvAtivarGrupo(const QJsonValue &codgrupo, const QJsonValue &pdvfood);
    Reply pdvListarVendas(const QJsonObject &object = {});
    Reply pdvListarItens(const QJsonValue &codvnd);
    Reply frmpgtoListar();

    // cfop
    Reply cfopListar(const QString &busca = {}, const QJsonValue &limit = 500);
    Reply cfopNovo(const QJsonValue &codop, const QJsonValue &nome);
    Reply cfopAlterar(const QJsonValue &id, const QJsonValue &codop, const QJsonValue &nome);
    Reply cfopExcluir(const QJsonValue &id);

    // csticms
    Reply csticmsListar(const QString &busca = {});
    Reply csticmsNovo(const QJsonValue &codtrib, const QJsonValue &nome);
    Reply csticmsAlterar(const QJsonValue &id, const QJsonValue &codtrib, const QJsonValue &nome);
    Reply csticmsExcluir(const QJsonValue &id);

    // cstipi
    Reply cstipiListar(const QString &busca = {});
    Reply cstipiNovo(const QJsonValue &id, const QJsonValue &nome);
    // The parameter order is cod, id, nome, while novo takes only id and nome.
    Reply cstipiAlterar(const QJsonValue &cod, const QJsonValue &id, const QJsonValue &nome);
    Reply cstipiExcluir(const QJsonValue &cod);

    // cstpiscofins
    Reply cstpiscofinsListar(const QString &busca = {});
    Reply cstpiscofinsNovo(const QJsonValue &id, const QJsonValue &nome);
    Reply cstpiscofinsAlterar(const QJsonValue &id, const QJsonValue &nome);
    Reply cstpiscofinsExcluir(const QJsonValue &id);

    // origemprd
    Reply origemprdListar(const QString &busca = {});
    Reply origemprdNovo(const QJsonValue &codigo, const QJsonValue &nome);
    Reply origemprdAlterar(const QJsonValue &id, const QJsonValue &codigo, const QJsonValue &nome);
    Reply origemprdExcluir(const QJsonValue &id);

    // und
    Reply undListar();
    // nomedsc defaults to an empty QString and tipn to the string I.
    Reply undNovo(const QJsonValue &nome, const QJsonValue &nomedsc = QString(),
                  const QJsonValue &tipn = QStringLiteral("I"));
    Reply undExcluir(const QJsonValue &cod);

    // tbprc
    Reply tbprcListar(const QString &busca = {});
    Reply tbprcFormulas(const QJsonValue &cod);

    // cliente
    Reply clienteListar(const QJsonObject &object = {});
    Reply clienteObter(const QJsonValue &cod);
    Reply clienteLimite(const QJsonValue &cod);
    // limite defaults to 100 and is sent under the key limite.
    Reply clienteCreditos(const QJsonValue &cod, const QJsonValue &limite = 100);
    Reply clienteEnderecos(const QJsonValue &cod);
    Reply clienteContatos(const QJsonValue &cod);

    // caixa
    Reply caixaListar(const QJsonObject &object = {});
    Reply caixaNovo(const QJsonObject &object);
    Reply caixaAlterar(const QJsonObject &object);
    Reply caixaExcluir(const QJsonValue &cod);
    Reply caixaCtrlListar(const QJsonObject &object = {});
    Reply caixaAbrir(const QJsonObject &object);
    Reply caixaFechar(const QJsonObject &object);
    Reply caixaForcarFechar(const QJsonObject &object);

    // previsao
    Reply previsaoListar(const QJsonObject &object = {});
    Reply previsaoObter(const QJsonValue &id);
    Reply previsaoNovo(const QJsonObject &object);
    Reply previsaoAlterar(const QJsonObject &object);
    // ids is one QJsonValue, so either a single value or an array can be passed.
    Reply previsaoExcluir(const QJsonValue &ids);
    Reply previsaoDesfazerExcl(const QJsonValue &ids);
    Reply previsaoBaixar(const QJsonObject &object);
    Reply previsaoDesfazerBaixa(const QJsonValue &ids);

    // cntfin
    Reply cntfinListar();

    // histpad
    Reply histpadListar(const QJsonObject &object = {});

    // tipdoc
    Reply tipdocListar();

    // extrato
    Reply extratoListar(const QJsonObject &object = {});
    Reply extratoNovo(const QJsonObject &object);
    Reply extratoAlterar(const QJsonObject &object);
    // As with previsao, ids is one QJsonValue that may hold a single id or an array.
    Reply extratoConciliar(const QJsonValue &ids);
    Reply extratoDesfazer(const QJsonValue &ids);
    Reply extratoExcluir(const QJsonValue &ids);

    // conciliacao
    Reply conciliacaoComparar(const QJsonObject &object);
    Reply conciliacaoImportar(const QJsonObject &object);
    Reply conciliacaoConciliar(const QJsonValue &ids);

    // dre
    Reply dreListar(const QJsonObject &object = {});

    // fluxocaixa
    Reply fluxocaixaListar(const QJsonObject &object = {});

    // nfeentrada
    Reply nfeEntradaListar(const QJsonObject &object = {});
    Reply nfeEntradaBuscar(const QJsonValue &id);
    Reply nfeEntradaManifestacoes(const QJsonValue &chave);

    // certificado
    Reply certificadoVerificar();
    Reply certificadoInfo();
    Reply certificadoSalvar(const QJsonValue &cert_base64, const QJsonValue &senha);
    Reply certificadoRemover();

    // fiscal
    Reply fiscalTestarComunicacao(const QString &url);

    // nfe
    Reply nfeVerificarServico(const QString &uf, const QString &url);

    // nfecns
    Reply nfecnsListar(const QJsonObject &object = {});

    // Commands that views send directly (tipos de movimento and locais de
    // estoque); names are trimmed.
    Reply tpmvListar();
    // Unlike the other novo methods, the name is a QString, not a QJsonValue, so it is always sent
    // as text.
    Reply tpmvNovo(const QString &nome);
    // id stays a QJsonValue; only the name is typed as a string.
    Reply tpmvAlterar(const QJsonValue &id, const QString &nome);
    Reply tpmvExcluir(const QJsonValue &id);
    // These have the same shape as the tpmv methods: a QString name, with cod as the value passed
    // to alterar and excluir.
    Reply estoqueLocNovo(const QString &nome);
    Reply estoqueLocAlterar(const QJsonValue &cod, const QString &nome);
    Reply estoqueLocExcluir(const QJsonValue &cod);

private:
    // `base`, then every field of `filter` (replacing one of the same name).
    static QJsonObject withFilter(QJsonObject base, const QJsonObject &filter);
    // `busca` when it is not empty, else nothing.
    static QJsonObject searchParams(const QString &busca);

    // As a reference member, it is bound once in the constructor and cannot be reseated, which
    // also makes the class non-copy-assignable.
    SessionManager &m_session;
};

} // namespace orvala
