/*
 * Declares the sales parameter form as data. The helpers in the anonymous namespace build
 * SettingsField values with their defaults, and sections() groups them into seven sections placed
 * on four tabs. The constructor hands those sections to a SettingsForm that fills the whole view,
 * together with load and save calls on the catalogue and the record field "parametros".
 */
#include "ui/sales/salessettingsview.h"

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/settingsform.h"

#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using Kind = SettingsField::Kind;

// The third argument names the lookup list that fills the select, for example "tabelas_preco"; it
// is passed through unchanged.
SettingsField select(const char *key, const char *label, const char *list)
{
    return SettingsField::select(QLatin1StringView(key), QString::fromUtf8(label), QLatin1StringView(list));
}

// Bounds, decimals and kind go to SettingsField::number. The fallback becomes the default value.
// For example, "viasn" runs from 1 to 5 with default 1, and "dscmax" is a percentage from 0 to 100
// with two decimals.
SettingsField number(const char *key, const char *label, double minimum, double maximum, double fallback,
                     int decimals = 0, Kind kind = Kind::Number)
{
    SettingsField f =
        SettingsField::number(QLatin1StringView(key), QString::fromUtf8(label), minimum, maximum, decimals, kind);
    f.defaultValue = fallback;
    return f;
}

// Toggles default to off. A missing description becomes an empty string instead of being read from
// a null pointer.
SettingsField toggle(const char *key, const char *label, const char *description = nullptr)
{
    SettingsField f = SettingsField::check(QLatin1StringView(key), QString::fromUtf8(label),
                                           description ? QString::fromUtf8(description) : QString());
    f.defaultValue = false;
    return f;
}

// Each option's stored value is its position in texts, starting at 0, and the default is the first
// option. For example, "bxstq" stores 1 for "Baixar ao finalizar venda", so reordering texts
// changes what stored values mean.
SettingsField choice(const char *key, const char *label, const QStringList &texts)
{
    QList<std::pair<QJsonValue, QString>> choices;
    for (qsizetype i = 0; i < texts.size(); ++i)
        choices.append({static_cast<int>(i), texts.at(i)});
    SettingsField f = SettingsField::choice(QLatin1StringView(key), QString::fromUtf8(label), choices);
    f.defaultValue = 0;
    return f;
}

// A plain wide text field with a placeholder. Unlike the helpers above, it sets no default value.
SettingsField text(const char *key, const char *label, const QString &placeholder)
{
    SettingsField f(QLatin1StringView(key), QString::fromUtf8(label));
    f.placeholder = placeholder;
    f.wide = true;
    return f;
}

QList<SettingsSection> sections()
{
    // The customer is chosen by a search that is not here yet: the choice
    // shows "Buscar cliente..." (or the stored code) and keeps its value.
    SettingsField customer =
        SettingsField::select(QStringLiteral("idclientepadrao"), QStringLiteral("Cliente Padrão"), QString());
    customer.noneLabel = QStringLiteral("Buscar cliente...");
    customer.readOnly = true;

    // The sale section has no title of its own; its tab names it. Two columns.
    SettingsSection sale(
        QStringLiteral("venda"), QString(),
        {customer, select("idtbprc", "Tabela de Preço Padrão", "tabelas_preco"),
         select("idlcstq", "Local de Estoque Padrão", "locais_estoque"),
         select("idtipvnd", "Tipo de Venda", "tipos_venda"), select("idtipvndpdv", "Tipo de Venda PDV", "tipos_venda"),
         select("idfrmpgto", "Forma de Pgto Padrão", "formas_pgto"),
         select("codprzpgto", "Prazo de Pgto Padrão", "prazos_pgto"), select("idcfop", "CFOP Padrão (Venda)", "cfops"),
         number("dscmax", "Desconto Máximo", 0, 100, 0, 2, Kind::Percentage),
         number("casasdecimais", "Casas Decimais Qtde", 0, 6, 2), number("viasn", "Número de Vias", 1, 5, 1),
         text("frazeorc", "Frase do Orçamento / Rodapé", QStringLiteral("Texto que aparece no rodapé do orçamento...")),
         toggle("arredondar", "Arredondar Valores", "Arredonda preços calculados para 2 casas decimais"),
         toggle("mprdoc", "Imprimir Documento", "Imprime automaticamente ao finalizar venda")});
    sale.tab = QStringLiteral("Parâmetros de Venda");
    sale.columns = 2;

    // NF-e settings get their own tab, with a note that sends certificate, series and environment
    // settings elsewhere.
    SettingsSection nfe(
        QStringLiteral("nfe"), QString(),
        {choice("tipmprnfce", "Tipo de Impressão NF-e",
                {QStringLiteral("Retrato"), QStringLiteral("Paisagem"), QStringLiteral("Simplificado (NFC-e)")}),
         text("lcslvxml", "Diretório de Salvamento XML", QStringLiteral("C:\\Orvala\\XML")),
         toggle("nfevndabr", "Abrir NF-e ao Finalizar Venda",
                "Abre automaticamente a emissão de NF-e ao fechar uma venda")});
    nfe.tab = QStringLiteral("NF-e");
    nfe.noteTitle = QStringLiteral("Configurações de certificado digital e série");
    nfe.noteText =
        QStringLiteral("Para configurar certificado A1/A3, série e ambiente (produção/homologação), acesse o "
                       "módulo Setup → Config NF-e.");

    SettingsSection prices(
        QStringLiteral("precos"), QStringLiteral("Preços e Descontos"),
        {toggle("trvtbpreco", "Travar Tabela de Preço", "Operador não pode alterar a tabela de preço na venda"),
         toggle("trvvlrunit", "Travar Valor Unitário", "Não permite editar o preço unitário dos itens"),
         toggle("trvvlrunitmenor", "Travar Valor Unit. Menor que Tabela", "Impede vender abaixo do preço tabelado"),
         toggle("trvvlrunitpdv", "Travar Valor Unit. no PDV", "Não permite editar preço unitário no PDV"),
         toggle("trvvlrdsc", "Travar Desconto", "Não permite aplicar desconto por item"),
         toggle("trvvlrdscvnd", "Travar Desconto na Venda", "Não permite desconto no total da venda"),
         toggle("trvvlrtot", "Travar Valor Total", "Não permite editar o valor total da venda"),
         toggle("ctrldscvnd", "Controlar Desconto na Venda", "Valida desconto contra o máximo configurado")});
    prices.tab = QStringLiteral("Restrições");
    prices.columns = 2;
    SettingsSection pdv(QStringLiteral("pdv"), QStringLiteral("PDV"),
                        {toggle("pdvhbdesconto", "Habilitar Desconto no PDV"),
                         toggle("pdvhbfaturar", "Habilitar Faturamento no PDV"),
                         number("dscpdv", "Desconto Máximo PDV (%)", 0, 100, 0, 2, Kind::Percentage)});
    // Price restrictions, PDV and stock share the "Restrições" tab by copying its name from
    // prices.
    pdv.tab = prices.tab;
    pdv.columns = 2;
    SettingsSection stock(
        QStringLiteral("estoque"), QStringLiteral("Estoque"),
        {choice("bxstq", "Baixa de Estoque Automática",
                {QStringLiteral("Não baixar automaticamente"), QStringLiteral("Baixar ao finalizar venda"),
                 QStringLiteral("Baixar ao emitir NF-e")}),
         toggle("liberavalorincorretos", "Liberar Valores Incorretos",
                "Permite salvar venda com divergências de valor")});
    stock.tab = prices.tab;
    stock.columns = 2;

    SettingsSection autoPrint(QStringLiteral("impressaoPdv"), QStringLiteral("Impressão Automática PDV"),
                              {toggle("mprcupomautopdv", "Imprimir Cupom Automático (PDV)",
                                      "Imprime cupom fiscal automaticamente ao finalizar venda no PDV"),
                               toggle("mprmatricialautopdv", "Imprimir Matricial Automático (PDV)",
                                      "Usa impressora matricial para impressão automática"),
                               toggle("prvmprautopdv", "Pré-visualizar antes de Imprimir (PDV)",
                                      "Abre a pré-visualização antes de enviar para a impressora")});
    autoPrint.tab = QStringLiteral("Impressão");
    SettingsSection general(
        QStringLiteral("geral"), QStringLiteral("Comportamento Geral"),
        {toggle("undpdv", "Usar Unidade de Medida no PDV",
                "Exibe e permite selecionar a unidade de medida durante a venda"),
         toggle("metragem", "Controle de Metragem", "Habilita campos de metragem para produtos que vendem por m²/m³")});
    // General behaviour shares the "Impressão" tab with automatic printing.
    general.tab = autoPrint.tab;

    // The sections are returned in this order.
    return {sale, nfe, prices, pdv, stock, autoPrint, general};
}

} // namespace

// The view holds only the settings form, laid out edge to edge.
SalesSettingsView::SalesSettingsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesSettingsView"));
    SettingsSpec spec;
    spec.sections = sections();
    // The load and save lambdas capture the catalogue by reference, so it must outlive this view
    // and its form.
    spec.load = [&catalogue] { return catalogue.parametrosObterConfig(); };
    spec.recordField = QStringLiteral("parametros");
    spec.save = [&catalogue](const QJsonObject &record) { return catalogue.parametrosSalvar(record); };
    spec.saveText = QStringLiteral("Salvar Configurações");
    // discardable is set to false on the form spec.
    spec.discardable = false;
    // The form takes the spec by move and is parented to this view, which owns it.
    m_form = new SettingsForm(std::move(spec), toasts, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
}

} // namespace orvala::sales
