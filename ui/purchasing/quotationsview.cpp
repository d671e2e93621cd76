/*
 * Shows quotations through a PagedList configured by a ListSpec. cotacaoListar fetches pages of
 * kPageSize rows by limit and offset, the rows are read from "cotacoes", and the status tabs add a
 * filter. Opening a row creates a QuotationDialog for that row's id. The view holds the dialog
 * only through a QPointer and closes the previous one before creating another.
 */
#include "ui/purchasing/quotationsview.h"

#include "ui/purchasing/quotationdialog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::purchasing {

QuotationsView::QuotationsView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("quotationsView"));

    ListSpec spec;
    spec.title = QStringLiteral("Cotações");
    spec.noneText = QStringLiteral("Nenhuma cotação");
    spec.emptyText = QStringLiteral("Nenhuma cotação encontrada");
    spec.errorFallback = QStringLiteral("Erro");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.cotacaoListar(p); };
    spec.rowsField = QStringLiteral("cotacoes");
    spec.paging = ListSpec::Paging::LimitOffset;
    spec.pageSize = kPageSize;
    // Each status tab adds just {"status": code} to the request, and "Todas" adds nothing.
    auto status = [](const char *code) { return QJsonObject{{QStringLiteral("status"), QString::fromLatin1(code)}}; };
    spec.tabs = {{QString(), QStringLiteral("Todas"), {}},
                 {QStringLiteral("A"), QStringLiteral("Abertas"), status("A")},
                 {QStringLiteral("F"), QStringLiteral("Finalizadas"), status("F")},
                 {QStringLiteral("C"), QStringLiteral("Canceladas"), status("C")}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Protocolo, observação… (Enter)");
    spec.exportName = QStringLiteral("cotacoes");
    spec.placeholderRows = 5;
    spec.idField = QStringLiteral("id");

    JsonColumn id = col::code(QStringLiteral("ID"), QStringLiteral("id"));
    // The ID column keeps col::code's other settings but shows the id with a leading "#".
    id.format = [](const QJsonObject &r) -> QString { return QStringLiteral("#") + json::text(r, "id"); };
    id.alignment = Qt::AlignRight | Qt::AlignVCenter;
    spec.columns = {
        id,
        col::status(QStringLiteral("Status"), QStringLiteral("status"), QuotationDialog::statuses()),
        col::code(QStringLiteral("Protocolo"), QStringLiteral("protocolo")),
        col::name(QStringLiteral("Observação"), QStringLiteral("obs")),
        col::text(QStringLiteral("Responsável"), QStringLiteral("responsavel")),
        col::date(QStringLiteral("Abertura"), QStringLiteral("dtacd")),
        col::date(QStringLiteral("Baixa"), QStringLiteral("dtabx")),
        col::count(QStringLiteral("Itens"), QStringLiteral("qtd_itens")),
        col::count(QStringLiteral("Fornecedores"), QStringLiteral("qtd_fornecedores")),
    };
    spec.open = [this](const QJsonObject &row) { openQuotation(row.value(u"id")); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("quotationsList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // The first page is requested as soon as the view is built.
    m_list->reload();
}

QuotationDialog *QuotationsView::dialog() const
{
    // Returns null once the dialog has been deleted, because the QPointer clears itself.
    return m_dialog.data();
}

void QuotationsView::openQuotation(const QJsonValue &id)
{
    // An open dialog is closed first, so a second click replaces it instead of stacking another
    // one.
    if (m_dialog)
        m_dialog->close();
    m_dialog = new QuotationDialog(m_catalogue, id, this);
    // Deleting on close keeps closed dialogs from piling up as children of this view.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once; the dialog loads its own data.
    m_dialog->open();
}

} // namespace orvala::purchasing
