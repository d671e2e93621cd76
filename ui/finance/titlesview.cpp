/*
 * Shows the receivable or payable titles for one side in a `PagedList` that is fully described by
 * a `ListSpec`. The spec sets the fetch command, status tabs, filters, columns, row tones, totals,
 * and row and bulk actions. Every request carries the side in `tiplnc`. The cash accounts load
 * once, in parallel with the first page, and are passed on to the editor and settlement dialogs.
 * Those dialogs report back through signals, which show a toast and reload the page on screen.
 */
#include "ui/finance/titlesview.h"

#include "ui/finance/financetexts.h"
#include "ui/finance/settlementdialog.h"
#include "ui/finance/titleeditor.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"

#include <QVBoxLayout>

namespace orvala::finance {

namespace {

// Reads a numeric field from the response data and formats it as money. The view uses it for the
// side's total key.
QString moneyOf(const QJsonObject &data, const char *field)
{
    return fmt::money(fmt::number(data.value(QLatin1String(field))));
}

} // namespace

// The side is normalised: anything other than "C" becomes "D", so the object name, texts and
// requests only ever see these two values.
TitlesView::TitlesView(CommandCatalogue &catalogue, QPointer<ToastHost> toasts, const QString &side, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(std::move(toasts)),
      m_side(side == u"C" ? QStringLiteral("C") : QStringLiteral("D"))
{
    setObjectName(m_side == u"C" ? QStringLiteral("receivablesView") : QStringLiteral("payablesView"));
    const bool receivable = m_side == u"C";
    const QString verb = sideVerb(m_side);
    // The header and footer both show this one total from the list response: `tot_vlrc` for
    // receivables and `tot_vlrd` for payables.
    const QString key = receivable ? QStringLiteral("tot_vlrc") : QStringLiteral("tot_vlrd");

    ListSpec spec;
    spec.title = sideTitle(m_side);
    spec.noneText = QStringLiteral("0 registro(s)");
    spec.emptyText = QStringLiteral("Nenhum registro encontrado");
    spec.errorFallback = QStringLiteral("Erro");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.previsaoListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.idField = QStringLiteral("id");
    spec.paging = ListSpec::Paging::PageLimit;
    spec.pageSize = 50;
    spec.compactPager = true;
    spec.tabs = {{QString(), QStringLiteral("Todos"), {}},
                 {QStringLiteral("A"), QStringLiteral("Pendentes"), {{QStringLiteral("status"), QStringLiteral("A")}}},
                 {QStringLiteral("F"),
                  receivable ? QStringLiteral("Recebidos") : QStringLiteral("Pagos"),
                  {{QStringLiteral("status"), QStringLiteral("F")}}},
                 {QStringLiteral("P"), QStringLiteral("Parciais"), {{QStringLiteral("status"), QStringLiteral("P")}}},
                 {QStringLiteral("L"), QStringLiteral("Lixeira"), {{QStringLiteral("status"), QStringLiteral("L")}}}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Favorecido, doc, histórico… (Enter)");
    spec.dateRange = true;
    spec.startField = QStringLiteral("dtaini");
    spec.endField = QStringLiteral("dtafim");
    spec.refreshText = QStringLiteral("Filtrar");
    spec.refreshBusyText = QStringLiteral("Carregando…");
    // Adds the side to every request, so each tab, search and date range lists only this side's
    // titles.
    spec.requestFields = [side = m_side](QJsonObject &params, const PagedList &) {
        params.insert(QStringLiteral("tiplnc"), side);
    };
    spec.summary = [](int total) { return QStringLiteral("%1 registro(s)").arg(fmt::count(total)); };
    spec.headerTotals = [verb, key](const QJsonObject &data) {
        return QList<std::pair<QString, Tone>>{
            {verb + QStringLiteral(": ") + moneyOf(data, key.toLatin1().constData()), Tone::Neutral}};
    };
    spec.footer = [verb, key](const ListFooterContext &ctx) {
        return std::pair{QStringLiteral("A %1:").arg(verb), moneyOf(ctx.data, key.toLatin1().constData())};
    };
    spec.exportName = receivable ? QStringLiteral("contas-a-receber") : QStringLiteral("contas-a-pagar");

    // Rows: settled faint green, trash at half opacity, overdue pending red.
    spec.dimmed = [](const QJsonObject &r) { return json::text(r, "status") == u"L"; };
    // A settled title is green and a title in the trash is neutral, whatever its due date. Only
    // the remaining titles are checked against today for being overdue.
    spec.rowTone = [](const QJsonObject &r) {
        const QString status = json::text(r, "status");
        if (status == u"F")
            return Tone::Success;
        if (status == u"L")
            return Tone::Neutral;
        return isMarkedOverdue(r, fmt::todayIso()) ? Tone::Danger : Tone::Neutral;
    };
    JsonColumn due = col::date(QStringLiteral("Vencimento"), QStringLiteral("dtavnc"));
    due.tone = [](const QJsonObject &r) { return isMarkedOverdue(r, fmt::todayIso()) ? Tone::Danger : Tone::Neutral; };
    due.bold = [](const QJsonObject &r) { return isMarkedOverdue(r, fmt::todayIso()); };
    JsonColumn value = col::money(QStringLiteral("Valor"), QStringLiteral("vlrsld"));
    // The amount's colour follows the row's own `tiplnc`, not the view's side.
    value.tone = [](const QJsonObject &r) { return json::text(r, "tiplnc") == u"C" ? Tone::Success : Tone::Danger; };
    JsonColumn form = col::computed(
        QStringLiteral("Forma"), QStringLiteral("abv"), [](const QJsonObject &r) { return json::text(r, "abv"); },
        ColumnKind::Badge);
    form.tone = [](const QJsonObject &) { return Tone::Info; };
    spec.columns = {col::check(),
                    due,
                    col::name(QStringLiteral("Favorecido"), QStringLiteral("nomefav")),
                    col::text(QStringLiteral("Histórico"), QStringLiteral("nomehistp")),
                    col::code(QStringLiteral("Documento"), QStringLiteral("ndoc")),
                    form,
                    value,
                    col::status(QStringLiteral("Status"), QStringLiteral("status"), titleStatuses()),
                    col::actions()};
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.run = [this](const QJsonObject &r) { openEditor(r); };
    spec.rowActions = {edit};
    spec.selectable = true;
    spec.rowClickSelects = true;
    // Sums `vlrsld` only over rows in the loaded page's model. Because the selection is cleared on
    // every load, this covers the whole selection.
    spec.selectionSummary = [](const QStringList &ids, const JsonTableModel &model) {
        double total = 0;
        for (const QJsonValue &row : model.rows()) {
            if (ids.contains(model.idOf(row.toObject())))
                total += fmt::number(row.toObject().value(u"vlrsld"));
        }
        return fmt::money(total);
    };
    // The toast is skipped when the toast host has already been destroyed.
    const auto toast = [this](const QString &message) {
        if (m_toasts)
            m_toasts->success(message);
    };
    // Settling opens a dialog instead of sending directly. Undo and trash each ask the given
    // question before sending the selected ids.
    spec.bulkActions = {
        {QStringLiteral("settle"), verb, [this](const QStringList &) { openSettlement(); }},
        BulkAction::sending(
            QStringLiteral("undo"), QStringLiteral("Desfazer"),
            QStringLiteral("Desfazer a baixa dos registros selecionados?"),
            [](CommandCatalogue &c, const QJsonValue &ids) { return c.previsaoDesfazerBaixa(ids); }, toast),
        BulkAction::sending(
            QStringLiteral("trash"), QStringLiteral("Excluir"),
            QStringLiteral("Mover os registros selecionados para a lixeira?"),
            [](CommandCatalogue &c, const QJsonValue &ids) { return c.previsaoExcluir(ids); }, toast),
    };
    spec.actionText = QStringLiteral("Nova Conta");
    spec.action = [this] { openEditor({}); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_list = new PagedList(m_catalogue, std::move(spec), this);
    layout->addWidget(m_list);

    // Every successful load clears the selection: it never spans pages.
    connect(m_list, &PagedList::pageLoaded, this, [this] {
        // A failed load keeps the selection, so the user can retry without ticking the rows again.
        if (m_list->errorText().isEmpty())
            m_list->model()->clearSelection();
    });

    m_accountsSlot = new LoadSlot(this);
    // Until this answer arrives, `m_accounts` is empty, so an editor or settlement opened earlier
    // gets no accounts to choose from.
    m_accountsSlot->load([this] { return m_catalogue.cntfinListar(); },
                         [this](const ServerAnswer &answer) { m_accounts = answer.list(QStringLiteral("items")); });
    m_list->reload();
}

// Does the same summation as the selection summary; it is passed to the settlement dialog as the
// amount being settled.
double TitlesView::selectedTotal() const
{
    double total = 0;
    const QStringList ids = m_list->selectedIds();
    for (const QJsonValue &row : m_list->model()->rows()) {
        if (ids.contains(m_list->model()->idOf(row.toObject())))
            total += fmt::number(row.toObject().value(u"vlrsld"));
    }
    return total;
}

void TitlesView::reloadCurrent()
{
    // Reloads the page on screen rather than going back to the first page, so the user stays where
    // they were after a save or settlement.
    m_list->loadPage(m_list->page());
}

// With nothing ticked, no dialog opens and the result is null.
SettlementDialog *TitlesView::openSettlement()
{
    const QStringList ids = m_list->selectedIds();
    if (ids.isEmpty())
        return nullptr;
    auto *dialog = new SettlementDialog(m_catalogue, m_side, ids, selectedTotal(), m_accounts, this);
    connect(dialog, &SettlementDialog::settled, this, [this](const QString &message) {
        if (m_toasts)
            m_toasts->success(message.isEmpty() ? QStringLiteral("Baixa registrada") : message);
        reloadCurrent();
    });
    dialog->open();
    return dialog;
}

// An empty `row` opens a new title on this view's side. The editor deletes itself on close.
TitleEditor *TitlesView::openEditor(const QJsonObject &row)
{
    auto *editor = new TitleEditor(m_catalogue, m_side, row, m_accounts, this);
    connect(editor, &TitleEditor::saved, this, [this] {
        if (m_toasts)
            m_toasts->success(QStringLiteral("Conta salva"));
        reloadCurrent();
    });
    editor->open();
    return editor;
}

} // namespace orvala::finance
