/*
 * Builds the stock movements page: a PagedList driven by a ListSpec that fetches through
 * estoqueMvListar, filters by date range and pages by a fixed size, with edit and delete actions
 * on each row. Locations and movement types are fetched once at construction and handed to every
 * MovementDialog that openForm creates; only one dialog can be open at a time, held through a
 * QPointer that becomes null when the dialog deletes itself on close. Rows tied to a sale hide
 * both actions, and openForm and deleteMovement refuse such rows again on their own. m_deleting
 * holds the cods of pending deletions, which marks their delete action busy and drops repeated
 * requests; a save or a successful delete reloads the list.
 */
#include "ui/inventory/movementsview.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/movementdialog.h"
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

// The row's cod as an integer, read through fmt::number; m_deleting uses it as the row's identity.
qint64 codOf(const QJsonObject &row)
{
    return static_cast<qint64>(fmt::number(row.value(u"cod")));
}

// All three checks must pass: an absent codvnd, a JSON null or one whose text is empty leaves the
// row editable and deletable.
bool fromSale(const QJsonObject &row)
{
    const QJsonValue sale = row.value(u"codvnd");
    return !sale.isUndefined() && !sale.isNull() && !json::text(sale).isEmpty();
}

// A quantity column: the amount in its tone when above 0, else "—".
JsonColumn quantityColumn(const QString &header, const QString &field, Tone tone)
{
    // Starts from a three-decimal number column and replaces its format and tone with the same
    // test, value above 0. For qtdent 2.5 the cell shows format::quantity(2.5) in Success tone;
    // for 0 or a negative it shows the dash in Muted.
    JsonColumn c = col::number(header, field, 3);
    c.format = [field](const QJsonObject &row) {
        const double v = fmt::number(row.value(field));
        return v > 0 ? format::quantity(v) : QStringLiteral("—");
    };
    c.tone = [field, tone](const QJsonObject &row) { return fmt::number(row.value(field)) > 0 ? tone : Tone::Muted; };
    return c;
}

} // namespace

MovementsView::MovementsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("movementsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    ListSpec spec;
    spec.title = QStringLiteral("Movimentações");
    spec.noneText = QStringLiteral("Nenhum movimento");
    spec.emptyText = QStringLiteral("Nenhum movimento encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar");
    // The list supplies the request parameters; the rows are read from the answer's items field.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.estoqueMvListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::PageLimit;
    spec.pageSize = kPageSize;
    spec.search = ListSpec::Search::None;
    spec.dateRange = true;
    spec.startField = QStringLiteral("dtainicio");
    spec.endField = QStringLiteral("dtafim");
    spec.refreshText = QStringLiteral("Filtrar");
    spec.refreshBusyText = QStringLiteral("Carregando...");
    spec.summary = [](int total) { return QStringLiteral("%1 movimento(s)").arg(total); };
    spec.pagerText = [](int page, int pages, int) { return QStringLiteral("Pág %1 / %2").arg(page).arg(pages); };
    spec.exportName = QStringLiteral("movimentacoes");
    spec.actionText = QStringLiteral("Novo Movimento");
    // An empty object tells openForm and MovementDialog that this is a new movement.
    spec.action = [this] { openForm({}); };

    // For a row with codvnd 123 and prodnome "Parafuso" the cell reads "VND #123 · Parafuso"; a
    // row without a sale shows only the name, or a dash when it has none.
    JsonColumn product = col::computed(QStringLiteral("Produto"), QStringLiteral("prodnome"), [](const QJsonObject &r) {
        const QString name = json::textOrDash(r, "prodnome");
        // The sale's tag first, so that a long name never hides it.
        return fromSale(r) ? QStringLiteral("VND #%1 · %2").arg(json::text(r.value(u"codvnd")), name) : name;
    });
    product.stretch = true;
    spec.columns = {col::date(QStringLiteral("Data"), QStringLiteral("dtacad")),
                    product,
                    col::text(QStringLiteral("Tipo"), QStringLiteral("entsdanome")),
                    quantityColumn(QStringLiteral("Entrada"), QStringLiteral("qtdent"), Tone::Success),
                    quantityColumn(QStringLiteral("Saída"), QStringLiteral("qtdesda"), Tone::Danger),
                    col::text(QStringLiteral("Local"), QStringLiteral("locnome")),
                    col::name(QStringLiteral("Histórico"), QStringLiteral("histcmp")),
                    col::actions()};

    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    // Only the visibility depends on the row; openForm still refuses a sale row if it is reached
    // some other way.
    edit.visible = [](const QJsonObject &row) { return !fromSale(row); };
    edit.run = [this](const QJsonObject &row) { openForm(row); };
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    remove.visible = [](const QJsonObject &row) { return !fromSale(row); };
    // The trash action shows as busy while its row's delete request is pending, so
    // deleteMovement's guard and the display agree.
    remove.busy = [this](const QJsonObject &row) { return m_deleting.contains(codOf(row)); };
    remove.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir movimento #%1?").arg(json::text(row.value(u"cod")));
    };
    remove.run = [this](const QJsonObject &row) { deleteMovement(row); };
    spec.rowActions = {edit, remove};

    // The spec is moved in, so it must be complete before this line; reload starts the first fetch
    // during construction.
    m_list = new PagedList(m_catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("movementsList"));
    layout->addWidget(m_list);
    m_list->reload();

    // The form's choices; a failure leaves them empty.
    whenReady(this, m_catalogue.estoqueLocListar(1, 200), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result);
        // On a failed answer the array keeps its previous contents, empty at first, and forms
        // opened later get no choices.
        if (answer.ok())
            m_locations = answer.list(QStringLiteral("items"));
    });
    whenReady(this, m_catalogue.tpmvListar(), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result);
        if (answer.ok())
            m_types = answer.list(QStringLiteral("items"));
    });
}

MovementDialog *MovementsView::dialog() const
{
    return m_dialog;
}

void MovementsView::openForm(const QJsonObject &row)
{
    // A second request while a dialog is open is ignored; the QPointer turns null once the dialog
    // closes and is deleted.
    if (m_dialog)
        return;
    // The sale check applies only to existing rows, since an empty row means a new movement.
    if (!row.isEmpty() && fromSale(row)) {
        m_list->showError(QStringLiteral("Não é possível alterar movimentos vinculados a vendas."));
        return;
    }
    m_dialog = new MovementDialog(m_catalogue, row, m_locations, m_types, this);
    // Deleting on close is what clears m_dialog, which lets openForm create the next dialog.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &MovementDialog::saved, this, [this](bool wasNew) {
        if (m_toasts)
            m_toasts->success(wasNew ? QStringLiteral("Movimento registrado") : QStringLiteral("Movimento alterado"));
        // A new movement reloads page 0; an edited one reloads the page currently shown so the
        // operator stays in place.
        m_list->loadPage(wasNew ? 0 : m_list->page());
    });
    m_dialog->show();
}

void MovementsView::deleteMovement(const QJsonObject &row)
{
    // Checked again because the method is public and can be called without the hidden row action.
    if (fromSale(row)) {
        m_list->showError(QStringLiteral("Não é possível excluir movimentos vinculados a vendas."));
        return;
    }
    const qint64 cod = codOf(row);
    // A second delete of the same cod while the first is pending is dropped.
    if (m_deleting.contains(cod))
        return;
    m_deleting.append(cod);
    // Redraws the row actions so the busy state from m_deleting shows at once.
    m_list->refreshRowActions();
    whenReady(this, m_catalogue.estoqueMvExcluir(cod), [this, cod](const Result<QJsonValue> &result) {
        // The cod is removed before the answer is examined, so the action becomes usable again
        // after a failure too.
        m_deleting.removeAll(cod);
        m_list->refreshRowActions();
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao excluir"));
        if (!answer.ok()) {
            m_list->showError(answer.errorText());
            return;
        }
        if (m_toasts)
            m_toasts->success(QStringLiteral("Movimento excluído"));
        // A successful delete reloads the current page rather than page 0.
        m_list->loadPage(m_list->page());
    });
}

} // namespace orvala::inventory
