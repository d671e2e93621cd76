/*
 * Shows the product catalogue as a PagedList configured by a ListSpec and opens the product editor
 * over it. The spec supplies the fetch command, paging, the active/all tabs, search, the columns
 * and two row actions. Edit and "Novo Produto" both go through openEditor. deactivate sends its
 * request while m_deactivating marks the row busy. After a save in the editor or a successful
 * deactivation the current page is loaded again, so the list stays on the same page.
 */
#include "ui/inventory/productsview.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/producteditor.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"

#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

qint64 codOf(const QJsonObject &row)
{
    // The server's cod is read as a number and cast to qint64; openEditor takes 0 as a new
    // product.
    return static_cast<qint64>(fmt::number(row.value(u"cod")));
}

bool isActive(const QJsonObject &row)
{
    const QJsonValue v = row.value(u"staprod");
    // staprod may arrive as a boolean or as a number; any non-zero number counts as active.
    return v.isBool() ? v.toBool() : fmt::number(v) != 0;
}

} // namespace

ProductsView::ProductsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("productsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    ListSpec spec;
    spec.title = QStringLiteral("Produtos");
    spec.noneText = QStringLiteral("Nenhum produto");
    spec.emptyText = QStringLiteral("Nenhum produto encontrado");
    spec.errorFallback = QStringLiteral("Erro");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.produtoListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::PageLimit;
    spec.pageSize = 25;
    spec.tabs = {
        {QStringLiteral("ativos"), QStringLiteral("Somente ativos"),
         QJsonObject{{QStringLiteral("somente_ativos"), true}}},
        {QStringLiteral("todos"), QStringLiteral("Todos"), QJsonObject{{QStringLiteral("somente_ativos"), false}}}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Nome, código de barras, cód. interno… (Enter)");
    spec.placeholderRows = 6;
    spec.exportName = QStringLiteral("produtos");
    spec.actionText = QStringLiteral("Novo Produto");
    spec.action = [this] { openEditor(0); };
    spec.dimmed = [](const QJsonObject &row) { return !isActive(row); };

    JsonColumn balance = col::number(QStringLiteral("Saldo"), QStringLiteral("saldo_total"), 3);
    balance.format = [](const QJsonObject &row) { return format::quantity(fmt::number(row.value(u"saldo_total"))); };
    balance.tone = [](const QJsonObject &row) {
        return format::balanceToneMutedZero(fmt::number(row.value(u"saldo_total")));
    };
    JsonColumn status = col::computed(
        QStringLiteral("Status"), QStringLiteral("staprod"),
        [](const QJsonObject &row) { return isActive(row) ? QStringLiteral("Ativo") : QStringLiteral("Inativo"); },
        ColumnKind::Badge);
    status.tone = [](const QJsonObject &row) { return isActive(row) ? Tone::Success : Tone::Danger; };
    spec.columns = {col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
                    col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                    col::code(QStringLiteral("Cód. Barras"), QStringLiteral("codbrras")),
                    col::text(QStringLiteral("Grupo"), QStringLiteral("gruponome")),
                    col::text(QStringLiteral("Unid."), QStringLiteral("undnome")),
                    balance,
                    col::money(QStringLiteral("Venda"), QStringLiteral("vlrvnd")),
                    col::money(QStringLiteral("Custo"), QStringLiteral("vlrcustounit")),
                    status,
                    col::actions()};

    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    edit.run = [this](const QJsonObject &row) { openEditor(codOf(row)); };
    RowAction off{QStringLiteral("deactivate"), QStringLiteral("x"), QStringLiteral("Desativar"), Tone::Danger};
    off.deletes = true;
    // Only active rows offer deactivation, and busy marks the icon while that product's request
    // runs.
    off.visible = [](const QJsonObject &row) { return isActive(row); };
    off.busy = [this](const QJsonObject &row) { return m_deactivating.contains(codOf(row)); };
    off.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Desativar o produto \"%1\"?").arg(json::text(row, "nome"));
    };
    off.run = [this](const QJsonObject &row) { deactivate(row); };
    spec.rowActions = {edit, off};

    m_list = new PagedList(m_catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("productsList"));
    layout->addWidget(m_list);
    m_list->reload();
}

void ProductsView::openEditor(qint64 cod)
{
    // m_editor is a QPointer, which becomes null once the editor is deleted on close. So only one
    // editor is open at a time, and a call while one is open is ignored.
    if (m_editor)
        return;
    m_editor = new ProductEditor(m_catalogue, cod, this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    // Loading the same page again, rather than the first, keeps the operator's position after a
    // save.
    connect(m_editor, &ProductEditor::saved, this, [this] { m_list->loadPage(m_list->page()); });
    m_editor->show();
}

void ProductsView::deactivate(const QJsonObject &row)
{
    const qint64 cod = codOf(row);
    // A second request for a product already being deactivated is dropped.
    if (m_deactivating.contains(cod))
        return;
    m_deactivating.insert(cod);
    // Row actions are refreshed on both sides of the request so the busy state appears and then
    // clears.
    m_list->refreshRowActions();
    whenReady(this, m_catalogue.produtoExcluir(cod, false), [this, cod](const Result<QJsonValue> &result) {
        m_deactivating.remove(cod);
        m_list->refreshRowActions();
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao desativar"));
        if (answer.ok()) {
            m_list->loadPage(m_list->page());
            return;
        }
        // The toast host may be absent or already gone. When answer.failed() a fixed message is
        // shown, otherwise the server's error text.
        if (m_toasts)
            m_toasts->error(answer.failed() ? QStringLiteral("Erro ao desativar produto") : answer.errorText());
    });
}

} // namespace orvala::inventory
