/*
 * Shows the products whose stock is below the minimum. All rows are fetched in one request and
 * filtered locally. `reload` asks the server for every status, sorts the rows by name and keeps
 * them in `m_rows`. `showRows` then updates each tab's count and feeds the list the rows that pass
 * the current tab. A tab change followed by a refresh reuses the held rows, while a plain refresh
 * asks the server again.
 */
#include "ui/inventory/criticalitemsview.h"

#include "ui/inventory/inventorycolumns.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QCollator>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvala::inventory {

namespace {

const QList<std::pair<QString, QString>> kFilters = {{QStringLiteral("todos"), QStringLiteral("Todos")},
                                                     {QStringLiteral("zerado"), QStringLiteral("Zerado")},
                                                     {QStringLiteral("negativo"), QStringLiteral("Negativo")},
                                                     {QStringLiteral("critico"), QStringLiteral("Abaixo mín.")}};

bool passes(const QJsonValue &row, const QString &filter)
{
    return filter == u"todos" || json::text(row.toObject(), "status") == filter;
}

} // namespace

// Sorts with Brazilian Portuguese collation, ignoring case. The sort is stable, so rows with equal
// names keep the server's order.
QJsonArray CriticalItemsView::sortedByName(const QJsonArray &rows)
{
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<QJsonValue> sorted(rows.begin(), rows.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const QJsonValue &a, const QJsonValue &b) {
        return collator.compare(json::text(a.toObject(), "nome"), json::text(b.toObject(), "nome")) < 0;
    });
    QJsonArray out;
    for (const QJsonValue &v : std::as_const(sorted))
        out.append(v);
    return out;
}

CriticalItemsView::CriticalItemsView(CommandCatalogue &catalogue, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("criticalItemsView"));
    ListSpec spec;
    spec.title = QStringLiteral("Itens Críticos");
    spec.emptyText = QStringLiteral("Nenhum item crítico encontrado");
    spec.errorFallback = QStringLiteral("Erro");
    spec.rowsField = QStringLiteral("criticos");
    spec.idField = QStringLiteral("codprd");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    for (const auto &[value, label] : kFilters)
        spec.tabs.append({value, label, {}});
    // Counts every held row, not just those in the current tab.
    spec.summary = [this](int) {
        return QStringLiteral("%1 produto(s) com estoque abaixo do mínimo").arg(m_rows.size());
    };
    spec.columns = {columns::product(), columns::category(), columns::criticalBalance(),
                    columns::integer(QStringLiteral("Mínimo"), QStringLiteral("estmin")),
                    columns::criticalStatus(QStringLiteral("Status"))};
    spec.exportName = QStringLiteral("itens-criticos");
    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("criticalItems"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(m_list);

    m_slot = new LoadSlot(this, QStringLiteral("Erro"));
    // A failed load shows its error in the list instead of rows.
    connect(m_slot, &LoadSlot::failed, m_list, [this](const QString &error) { m_list->feedFailure(error); });
    // A filter shows the rows held; the refresh button asks again.
    connect(m_list, &PagedList::tabChanged, this, [this] { m_filterChanged = true; });
    // The flag is read and cleared in one step, so only the first refresh after a tab change
    // reuses the held rows; later ones go back to the server.
    connect(m_list, &PagedList::refreshRequested, this, [this] {
        if (std::exchange(m_filterChanged, false))
            showRows();
        else
            reload();
    });
    reload(); // on opening
}

void CriticalItemsView::reload()
{
    m_list->feedLoading();
    CommandCatalogue *c = &m_catalogue;
    m_slot->load([c] { return c->estoqueDashboardCriticos(QStringLiteral("todos"), kLimit); },
                 [this](const ServerAnswer &answer) {
                     // If the answer has no `criticos` array, the previously held rows are shown
                     // again.
                     if (answer.data().value(u"criticos").isArray())
                         m_rows = sortedByName(answer.list(QStringLiteral("criticos")));
                     showRows();
                 });
}

void CriticalItemsView::showRows()
{
    const QString filter = m_list->currentTab();
    QJsonArray shown;
    for (const auto &[value, label] : kFilters) {
        const auto n =
            std::count_if(m_rows.begin(), m_rows.end(), [&](const QJsonValue &r) { return passes(r, value); });
        // Labels each tab with its count, e.g. "Zerado (3)", counted over every held row.
        m_list->setTabLabel(value, QStringLiteral("%1 (%2)").arg(label).arg(n));
    }
    for (const QJsonValue &row : std::as_const(m_rows)) {
        if (passes(row, filter))
            shown.append(row);
    }
    // Tells apart having no critical items at all from having none in the chosen filter.
    m_list->setEmptyText(m_rows.isEmpty() ? QStringLiteral("Nenhum item crítico encontrado")
                                          : QStringLiteral("Nenhum item neste filtro"));
    m_list->feed(shown);
}

} // namespace orvala::inventory
