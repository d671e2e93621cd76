/*
 * Shows the bank statement as a paged, filterable list described by one ListSpec: status tabs, a
 * date range, search, header totals and a balance footer. Selected rows can be reconciled,
 * un-reconciled or moved to the trash in bulk. The edit row action or the main button opens a
 * PostingEditor. Cash/bank accounts are loaded once at construction and handed to each editor, and
 * a save reloads the current page.
 */
#include "ui/finance/statementview.h"

#include "ui/finance/financetexts.h"
#include "ui/finance/postingeditor.h"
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

double balanceOf(const QJsonObject &data)
{
    // Credits minus debits from the response totals: tot_vlrc 150 and tot_vlrd 200 give -50, shown
    // in the danger tone.
    return fmt::number(data.value(u"tot_vlrc")) - fmt::number(data.value(u"tot_vlrd"));
}

Tone balanceTone(double balance)
{
    // A zero balance counts as success.
    return balance >= 0 ? Tone::Success : Tone::Danger;
}

// A money column shown only above zero, in its tone.
JsonColumn flow(const QString &header, const QString &field, Tone tone)
{
    JsonColumn c = col::money(header, field);
    // Zero or negative values show a dash; only positive values get the money text and the
    // column's tone.
    c.format = [field](const QJsonObject &r) -> QString {
        const double v = fmt::number(r.value(field));
        return v > 0 ? fmt::money(v) : QStringLiteral("—");
    };
    c.tone = [field, tone](const QJsonObject &r) { return fmt::number(r.value(field)) > 0 ? tone : Tone::Neutral; };
    return c;
}

} // namespace

StatementView::StatementView(CommandCatalogue &catalogue, QPointer<ToastHost> toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(std::move(toasts))
{
    setObjectName(QStringLiteral("statementView"));
    ListSpec spec;
    spec.title = QStringLiteral("Extrato Bancário");
    spec.noneText = QStringLiteral("0 registro(s)");
    spec.emptyText = QStringLiteral("Nenhum registro encontrado");
    spec.errorFallback = QStringLiteral("Erro");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.extratoListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.idField = QStringLiteral("id");
    spec.paging = ListSpec::Paging::PageLimit;
    spec.pageSize = 50;
    spec.compactPager = true;
    // The first tab has no key and adds no parameter. The others filter by status A, F or L.
    spec.tabs = {
        {QString(), QStringLiteral("Todos"), {}},
        {QStringLiteral("A"), QStringLiteral("Pendentes"), {{QStringLiteral("status"), QStringLiteral("A")}}},
        {QStringLiteral("F"), QStringLiteral("Conciliados"), {{QStringLiteral("status"), QStringLiteral("F")}}},
        {QStringLiteral("L"), QStringLiteral("Lixeira"), {{QStringLiteral("status"), QStringLiteral("L")}}}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Favorecido, conta, histórico… (Enter)");
    spec.dateRange = true;
    spec.startField = QStringLiteral("dtaini");
    spec.endField = QStringLiteral("dtafim");
    spec.refreshText = QStringLiteral("Filtrar");
    spec.refreshBusyText = QStringLiteral("Carregando…");
    spec.summary = [](int total) { return QStringLiteral("%1 registro(s)").arg(fmt::count(total)); };
    // The header figures are read from the response's totals, not summed from the visible rows.
    spec.headerTotals = [](const QJsonObject &data) {
        const double balance = balanceOf(data);
        return QList<std::pair<QString, Tone>>{
            {QStringLiteral("Entradas: ") + fmt::money(fmt::number(data.value(u"tot_vlrc"))), Tone::Success},
            {QStringLiteral("Saídas: ") + fmt::money(fmt::number(data.value(u"tot_vlrd"))), Tone::Danger},
            {QStringLiteral("Saldo: ") + fmt::money(balance), balanceTone(balance)}};
    };
    spec.footer = [](const ListFooterContext &ctx) {
        return std::pair{QStringLiteral("Saldo filtrado:"), fmt::money(balanceOf(ctx.data))};
    };
    spec.footerTone = [](const ListFooterContext &ctx) { return balanceTone(balanceOf(ctx.data)); };
    spec.exportName = QStringLiteral("extrato-bancario");
    // Trashed rows (L) are dimmed, and reconciled rows (F) get the success tone.
    spec.dimmed = [](const QJsonObject &r) { return json::text(r, "status") == u"L"; };
    spec.rowTone = [](const QJsonObject &r) { return json::text(r, "status") == u"F" ? Tone::Success : Tone::Neutral; };
    JsonColumn history =
        col::computed(QStringLiteral("Histórico"), QStringLiteral("nomehistp"), [](const QJsonObject &r) -> QString {
            // Falls back to the complementary history, then to a dash when both are empty.
            const QString name = json::text(r, "nomehistp");
            return json::orDash(name.isEmpty() ? json::text(r, "histcmp") : name);
        });
    history.stretch = true;
    history.sortable = true;
    JsonColumn form = col::computed(
        QStringLiteral("Forma"), QStringLiteral("abv"), [](const QJsonObject &r) { return json::text(r, "abv"); },
        ColumnKind::Badge);
    form.tone = [](const QJsonObject &) { return Tone::Info; };
    spec.columns = {col::check(),
                    col::date(QStringLiteral("Data"), QStringLiteral("dtalnc")),
                    col::name(QStringLiteral("Conta"), QStringLiteral("nomecnt")),
                    col::name(QStringLiteral("Favorecido"), QStringLiteral("nomefav")),
                    history,
                    form,
                    flow(QStringLiteral("Entrada"), QStringLiteral("vlrc"), Tone::Success),
                    flow(QStringLiteral("Saída"), QStringLiteral("vlrd"), Tone::Danger),
                    col::status(QStringLiteral("Status"), QStringLiteral("status"), postingStatuses()),
                    col::actions()};
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.run = [this](const QJsonObject &r) { openEditor(r); };
    spec.rowActions = {edit};
    spec.selectable = true;
    spec.rowClickSelects = true;
    // m_toasts is a QPointer, so the toast is skipped once the host is gone.
    const auto toast = [this](const QString &message) {
        if (m_toasts)
            m_toasts->success(message);
    };
    // Each bulk action asks with its own question and sends the selection's ids through the
    // catalogue command named in its lambda, with toast passed along.
    spec.bulkActions = {
        BulkAction::sending(
            QStringLiteral("reconcile"), QStringLiteral("Conciliar"),
            QStringLiteral("Conciliar os registros selecionados?"),
            [](CommandCatalogue &c, const QJsonValue &ids) { return c.extratoConciliar(ids); }, toast),
        BulkAction::sending(
            QStringLiteral("undo"), QStringLiteral("Desfazer"),
            QStringLiteral("Desfazer a conciliação dos registros selecionados?"),
            [](CommandCatalogue &c, const QJsonValue &ids) { return c.extratoDesfazer(ids); }, toast),
        BulkAction::sending(
            QStringLiteral("trash"), QStringLiteral("Excluir"), QStringLiteral("Mover para a lixeira?"),
            [](CommandCatalogue &c, const QJsonValue &ids) { return c.extratoExcluir(ids); }, toast),
    };
    spec.actionText = QStringLiteral("Novo Lançamento");
    // An empty row opens the editor for a new posting.
    spec.action = [this] { openEditor({}); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_list = new PagedList(m_catalogue, std::move(spec), this);
    layout->addWidget(m_list);
    connect(m_list, &PagedList::pageLoaded, this, [this] {
        // The selection is cleared only after a load without error, so a failed reload keeps the
        // rows that were checked.
        if (m_list->errorText().isEmpty())
            m_list->model()->clearSelection();
    });

    m_accountsSlot = new LoadSlot(this);
    // m_accounts stays empty until cntfinListar answers; an editor opened earlier gets the list as
    // it stands then.
    m_accountsSlot->load([this] { return m_catalogue.cntfinListar(); },
                         [this](const ServerAnswer &answer) { m_accounts = answer.list(QStringLiteral("items")); });
    m_list->reload();
}

PostingEditor *StatementView::openEditor(const QJsonObject &row)
{
    // The editor is parented to the view and opened at once; the pointer is returned to the
    // caller.
    auto *editor = new PostingEditor(m_catalogue, row, m_accounts, this);
    connect(editor, &PostingEditor::saved, this, [this] {
        if (m_toasts)
            m_toasts->success(QStringLiteral("Lançamento salvo"));
        // Reloads the page being viewed rather than the first, keeping the paging position.
        m_list->loadPage(m_list->page());
    });
    editor->open();
    return editor;
}

} // namespace orvala::finance
