/*
 * Runs the four Inventory reports and turns each server answer into figure cards, table columns
 * and an optional note for ReportScreen. run reads the period and then does one of two things. For
 * movements, finished documents or critical items it requests a single list. For the stock
 * position it starts a chain: products are read page by page into m_products, balances are read in
 * chunks into m_balances, and stockPosition then computes the rows and ABC classes. Every request
 * loads through slot(), and each answer callback issues the next one, so the chain runs one call
 * at a time. showReport builds the result, then calls abandon to empty the position state before
 * showResult, so the next position run starts from nothing.
 */
#include "ui/inventory/inventoryreportsview.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/stockposition.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/serveranswer.h"

namespace orvala::inventory {

namespace {

using Kind = InventoryReportsView::Kind;

// Each choice binds a Kind to an object name, title, description, card tone and whether the report
// uses the period picker. Only Movements and Documents take a period.
QList<ReportChoice> choices()
{
    // The titles and descriptions are read as UTF-8, so accented text such as "Saídas" keeps its
    // characters.
    const auto choice = [](Kind kind, const char *name, const char *title, const char *description, Tone tone,
                           bool hasPeriod) {
        return ReportChoice{static_cast<int>(kind),
                            QLatin1StringView(name),
                            QString::fromUtf8(title),
                            QString::fromUtf8(description),
                            tone,
                            hasPeriod};
    };
    return {
        choice(Kind::Movements, "reportMovements", "Movimentações",
               "Lista de entradas e saídas no período com totais por tipo", Tone::Info, true),
        choice(Kind::Position, "reportPosition", "Posição de Estoque",
               "Saldo atual por produto e local com curva ABC de valor em estoque", Tone::Success, false),
        choice(Kind::Critical, "reportCritical", "Itens Críticos",
               "Produtos zerados, negativos ou abaixo do estoque mínimo", Tone::Warning, false),
        choice(Kind::Documents, "reportDocuments", "Entradas / Saídas",
               "Documentos de entrada e saída finalizados no período", Tone::Info, true),
    };
}

// Right alignment for the numeric columns, given as the last JsonColumn argument.
const auto kRight = Qt::AlignRight | Qt::AlignVCenter;

// Every quantity, money and percent cell below reads its value through this, via fmt::number.
double num(const QJsonObject &row, const char *field)
{
    return fmt::number(row.value(QLatin1StringView(field)));
}

// Only the first ten characters are formatted, so a value that carries a time after its date is
// shown by its date part. An empty field shows "—".
QString dateText(const QJsonObject &row, const char *field)
{
    const QString d = json::text(row, field);
    return d.isEmpty() ? QStringLiteral("—") : fmt::date(d.left(10));
}

// A missing or empty field shows a dash, through json::textOrDash.
JsonColumn textColumn(const QString &header, const char *field, bool stretch = false)
{
    JsonColumn c(header, QLatin1StringView(field),
                 [field](const QJsonObject &r) { return json::textOrDash(r, field); });
    c.stretch = stretch;
    return c;
}

// With dashUnlessPositive, zero, negative and NaN values all show "—", because !(v > 0) is true
// for each of them. A movement row with qtdent 0 and qtdesda 3 therefore shows "—" under Entrada
// and "3" under Saída.
JsonColumn quantityColumn(const QString &header, const char *field, bool dashUnlessPositive = false,
                          JsonColumn::ToneOf tone = {})
{
    return JsonColumn(
        header, QLatin1StringView(field),
        [field, dashUnlessPositive](const QJsonObject &r) {
            const double v = num(r, field);
            return dashUnlessPositive && !(v > 0) ? QStringLiteral("—") : format::quantity(v);
        },
        false, {}, std::move(tone), kRight);
}

JsonColumn moneyColumn(const QString &header, const char *field)
{
    return JsonColumn(
        header, QLatin1StringView(field), [field](const QJsonObject &r) { return format::money(num(r, field)); }, false,
        {}, {}, kRight);
}

// Label and tone both come from the same CodeTable. The table is captured by reference, so it must
// outlive the column. The format functions used below return such references.
JsonColumn badgeColumn(const QString &header, const char *field, const CodeTable &codes)
{
    JsonColumn c(
        header, QLatin1StringView(field),
        [field, &codes](const QJsonObject &r) { return codes.label(json::text(r, field)); }, false, {},
        [field, &codes](const QJsonObject &r) { return codes.tone(json::text(r, field)); });
    // Makes the table draw this column as a badge rather than as plain text.
    c.kind = ColumnKind::Badge;
    return c;
}

} // namespace

// The catalogue is held by reference and must outlive the view.
InventoryReportsView::InventoryReportsView(CommandCatalogue &catalogue, QWidget *parent)
    : ReportScreen(QStringLiteral("inventoryReportsView"), choices(), parent), m_catalogue(catalogue)
{
}

// Empties the stock position state: products, balances and product total. It overrides the
// ReportScreen hook and is also called by showReport after every report, so a later position run
// never appends to old pages.
void InventoryReportsView::abandon()
{
    m_products = {};
    m_balances = {};
    m_productTotal = 0;
}

// The period is read even for reports that do not use it. Note that the movements and documents
// commands take their start date under different keys, dtainicio and dtaini.
void InventoryReportsView::run(int id)
{
    const auto [start, end] = period()->range();
    const Kind kind = static_cast<Kind>(id);
    switch (kind) {
    case Kind::Movements:
        requestList(kind, {{QStringLiteral("dtainicio"), start},
                           {QStringLiteral("dtafim"), end},
                           {QStringLiteral("limite"), kListLimit}});
        break;
    case Kind::Documents:
        // Only documents with staabrfch "F" are requested, which is why the Documents table labels
        // every row Finalizado.
        requestList(kind, {{QStringLiteral("staabrfch"), QStringLiteral("F")},
                           {QStringLiteral("dtaini"), start},
                           {QStringLiteral("dtafim"), end},
                           {QStringLiteral("limite"), kListLimit}});
        break;
    case Kind::Critical:
        // Critical needs no params: requestList gives its command its own arguments.
        requestList(kind, {});
        break;
    case Kind::Position:
        // The position starts at page 1 and appends to m_products, which abandon leaves empty
        // after each report.
        requestProducts(1);
        break;
    case Kind::None:
        break;
    }
}

// The critical list is answered under "criticos" and the other lists under "items". field is the
// key that requireList checks and list reads.
void InventoryReportsView::requestList(Kind kind, const QJsonObject &params)
{
    CommandCatalogue *c = &m_catalogue;
    const QString field = kind == Kind::Critical ? QStringLiteral("criticos") : QStringLiteral("items");
    slot()->load(
        [c, kind, params] {
            if (kind == Kind::Critical)
                return c->estoqueDashboardCriticos(QStringLiteral("todos"), kListLimit);
            return kind == Kind::Movements ? c->estoqueMvListar(params) : c->estoqueDocListar(params);
        },
        [this, kind, field](const ServerAnswer &a) {
            if (requireList(a, field))
                showReport(kind, a.list(field), static_cast<int>(fmt::number(a.data().value(u"total"))));
        });
}

// Reads one page of at most kProductPage active products. Its answer then either asks for the next
// page or moves on to the balances.
void InventoryReportsView::requestProducts(int page)
{
    const QJsonObject params{{QStringLiteral("pagina"), page},
                             {QStringLiteral("limite"), kProductPage},
                             {QStringLiteral("somente_ativos"), true}};
    CommandCatalogue *c = &m_catalogue;
    slot()->load(
        [c, params] { return c->produtoListar(params); },
        [this, page](const ServerAnswer &a) {
            if (!requireList(a, QStringLiteral("items")))
                return;
            // Each page is appended, so pages accumulate across callbacks in m_products.
            const QJsonArray items = a.list(QStringLiteral("items"));
            for (const QJsonValue &v : items)
                m_products.append(v);
            // The max keeps the total from falling below what was actually read, in case the
            // server's total is missing or smaller. Worked example with a total of 1200: page 1
            // reads 500 (full page, below total and cap), page 2 brings it to 1000, page 3 returns
            // 200, a short page, and the balances start. With a total of 8000, reading stops at
            // 5000 after ten pages, because of kPositionCap.
            m_productTotal =
                std::max(static_cast<int>(fmt::number(a.data().value(u"total"))), static_cast<int>(m_products.size()));
            // Every page up to the cap; a short page ends the list.
            if (m_products.size() < m_productTotal && items.size() == kProductPage && m_products.size() < kPositionCap)
                requestProducts(page + 1);
            else
                requestBalances(0);
        });
}

// Sends the codes of m_products from index `from` in chunks of at most kBalanceChunk. Each
// answer's "saldos" are appended to m_balances and the next chunk is requested. For 2500 products
// the chunks start at 0, 1000 and 2000 (the last holds 500), and the call with 2500 shows the
// report.
void InventoryReportsView::requestBalances(int from)
{
    // End of the chain, reached at once when there are no products. The rows argument is empty
    // because showReport builds the position rows from m_products and m_balances.
    if (from >= m_products.size()) {
        showReport(Kind::Position, {}, m_productTotal);
        return;
    }
    QJsonArray keys;
    for (qsizetype i = from; i < m_products.size() && keys.size() < kBalanceChunk; ++i)
        keys.append(m_products.at(i).toObject().value(u"cod"));
    // next adds the keys actually taken, so a short last chunk ends exactly at m_products.size().
    const int next = from + static_cast<int>(keys.size());
    CommandCatalogue *c = &m_catalogue;
    slot()->load([c, keys] { return c->estoqueSaldoLista(keys); },
                 [this, next](const ServerAnswer &a) {
                     if (!requireList(a, QStringLiteral("saldos")))
                         return;
                     for (const QJsonValue &v : a.list(QStringLiteral("saldos")))
                         m_balances.append(v);
                     requestBalances(next);
                 });
}

void InventoryReportsView::showReport(Kind kind, const QJsonArray &rows, int total)
{
    ReportResult result;
    result.id = static_cast<int>(kind);
    result.rows = rows;
    // listed is the number of rows received, except for Position, where it becomes the number of
    // products read.
    int listed = static_cast<int>(rows.size());
    switch (kind) {
    case Kind::Movements: {
        // The entry and exit totals cover only the rows received, at most kListLimit, not the
        // whole period on the server.
        double in = 0;
        double out = 0;
        for (const QJsonValue &v : rows) {
            in += num(v.toObject(), "qtdent");
            out += num(v.toObject(), "qtdesda");
        }
        result.figures = {{QStringLiteral("Total de Movimentos"), format::integer(rows.size())},
                          {QStringLiteral("Total Entradas"), format::quantity(in), Tone::Success},
                          {QStringLiteral("Total Saídas"), format::quantity(out), Tone::Danger}};
        result.columns = {
            JsonColumn(QStringLiteral("Data"), QStringLiteral("dtacad"),
                       [](const QJsonObject &r) { return dateText(r, "dtacad"); }),
            textColumn(QStringLiteral("Produto"), "prodnome", true),
            textColumn(QStringLiteral("Tipo"), "entsdanome"),
            quantityColumn(QStringLiteral("Entrada"), "qtdent", true),
            quantityColumn(QStringLiteral("Saída"), "qtdesda", true),
            textColumn(QStringLiteral("Local"), "locnome"),
            textColumn(QStringLiteral("Histórico"), "histcmp", true),
        };
        break;
    }
    case Kind::Position: {
        // stockPosition pairs each product with its balance and returns the rows, the count in
        // each ABC class and the total stock value. Its rows replace the empty array passed in.
        const StockPosition position = stockPosition(m_products, m_balances);
        result.rows = position.rows;
        // The number of products read, not the rows with a balance, is compared with the server's
        // product total. With 5000 read of 8000, the note reads "Exibindo 5.000 de 8.000".
        listed = static_cast<int>(m_products.size());
        result.figures = {{QStringLiteral("Produtos com Saldo"), format::integer(position.rows.size())},
                          {QStringLiteral("Classe A (80%)"), format::integer(position.classA), Tone::Success},
                          {QStringLiteral("Classe B (15%)"), format::integer(position.classB), Tone::Warning},
                          {QStringLiteral("Classe C (5%)"), format::integer(position.classC), Tone::Muted}};
        result.columns = {
            badgeColumn(QStringLiteral("ABC"), "classe", format::abcClasses()),
            textColumn(QStringLiteral("Produto"), "nome", true),
            textColumn(QStringLiteral("Cód. Barras"), "codbrras"),
            quantityColumn(QStringLiteral("Saldo"), "saldo", false,
                           [](const QJsonObject &r) { return format::balanceTone(num(r, "saldo")); }),
            moneyColumn(QStringLiteral("Custo Unit."), "vlrcusto"),
            moneyColumn(QStringLiteral("Valor Total"), "vlrtotal"),
            JsonColumn(
                QStringLiteral("% Acum."), QStringLiteral("pctAcum"),
                [](const QJsonObject &r) { return format::percent(num(r, "pctAcum")); }, false, {}, {}, kRight),
        };
        // "Total em estoque" under the first column, its value under "Valor Total".
        const QString label = QStringLiteral("Total em estoque");
        const QString value = format::money(position.total);
        result.footer = label + QStringLiteral(": ") + value;
        // Index 5 is the position of "Valor Total" in the columns above. Reordering those columns
        // means changing this index too.
        result.printedFooter = {{0, label}, {5, value}};
        break;
    }
    case Kind::Critical: {
        int zero = 0;
        int negative = 0;
        int below = 0;
        for (const QJsonValue &v : rows) {
            // Any status other than "zerado" or "negativo", including an empty one, counts as
            // below minimum.
            const QString status = json::text(v.toObject(), "status");
            (status == u"zerado" ? zero : status == u"negativo" ? negative : below) += 1;
        }
        result.figures = {{QStringLiteral("Zerados"), format::integer(zero), Tone::Danger},
                          {QStringLiteral("Negativos"), format::integer(negative), Tone::Warning},
                          {QStringLiteral("Abaixo mín."), format::integer(below), Tone::Warning}};
        result.columns = {
            textColumn(QStringLiteral("Produto"), "nome", true),
            textColumn(QStringLiteral("Categoria"), "categoria"),
            quantityColumn(QStringLiteral("Saldo Atual"), "saldo_atual", false,
                           [](const QJsonObject &r) { return format::criticalBalanceTone(num(r, "saldo_atual")); }),
            quantityColumn(QStringLiteral("Estoque Mín."), "estmin"),
            badgeColumn(QStringLiteral("Status"), "status", format::criticalStatuses()),
        };
        break;
    }
    case Kind::Documents: {
        int entries = 0;
        int exits = 0;
        // Any staentsda other than "E" counts as an exit, here and in the Tipo column alike.
        for (const QJsonValue &v : rows)
            (json::text(v.toObject(), "staentsda") == u"E" ? entries : exits) += 1;
        result.figures = {{QStringLiteral("Total Documentos"), format::integer(rows.size())},
                          {QStringLiteral("Entradas"), format::integer(entries), Tone::Success},
                          {QStringLiteral("Saídas"), format::integer(exits), Tone::Danger}};
        const auto isEntry = [](const QJsonObject &r) { return json::text(r, "staentsda") == u"E"; };
        // Shows the document's own cmphist text when it has one and falls back to nomehistp
        // otherwise. It shows a dash when the chosen field is empty.
        JsonColumn historyColumn(QStringLiteral("Histórico"), QStringLiteral("cmphist"), [](const QJsonObject &r) {
            const QString own = json::text(r, "cmphist");
            return json::textOrDash(r, own.isEmpty() ? "nomehistp" : "cmphist");
        });
        historyColumn.stretch = true;
        result.columns = {
            JsonColumn(QStringLiteral("Data"), QStringLiteral("dtacad"),
                       [](const QJsonObject &r) { return dateText(r, "dtacad"); }),
            JsonColumn(
                QStringLiteral("Tipo"), QStringLiteral("staentsda"),
                [isEntry](const QJsonObject &r) {
                    return isEntry(r) ? QStringLiteral("↓ Entrada") : QStringLiteral("↑ Saída");
                },
                false, {}, [isEntry](const QJsonObject &r) { return isEntry(r) ? Tone::Success : Tone::Danger; }),
            JsonColumn(QStringLiteral("Nº Doc"), QStringLiteral("numdoc"),
                       [](const QJsonObject &r) {
                           const QString number = json::text(r, "numdoc");
                           // A document without a number shows its code instead: cod 42 reads
                           // "#42".
                           return number.isEmpty() ? QStringLiteral("#") + json::text(r, "cod") : number;
                       }),
            textColumn(QStringLiteral("Local"), "locnome"),
            historyColumn,
            JsonColumn(
                QStringLiteral("Status"), QStringLiteral("staabrfch"),
                [](const QJsonObject &) { return QStringLiteral("Finalizado"); }, false, {},
                [](const QJsonObject &) { return Tone::Success; }),
        };
        break;
    }
    case Kind::None:
        // Nothing is shown and the position state is not cleared.
        return;
    }
    // What the server holds beyond what was read is said, never hidden.
    if (total > listed)
        result.note = QStringLiteral("Exibindo %1 de %2").arg(fmt::count(listed), fmt::count(total));
    // abandon runs only after the position rows have been built from the products and balances.
    // With 500 movements listed of 742 on the server, the note above reads "Exibindo 500 de 742".
    abandon();
    showResult(result);
}

} // namespace orvala::inventory
