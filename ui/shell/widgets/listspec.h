#pragma once

// A list screen, declared: the command and how it pages, its filters, its
// columns, its footer, the detail under a row, the row and bulk actions and
// its texts. PagedList builds the whole screen from it.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontablemodel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace orvala {

class DetailPanel;
class PagedList;

// A filter tab and the request fields it adds ("Abertos": {"status": "A"}).
struct FilterTab
{
    QString value;
    QString label;
    QJsonObject fields;
};

// A combo box in the toolbar that sends `field` with the chosen value (an
// empty value sends nothing).
struct ComboFilter
{
    QString field;
    QList<std::pair<QString, QString>> options; // value, label
};

// A toggle chip in the toolbar: while on, `fields` go with the request.
struct ChipFilter
{
    QString label;
    QJsonObject fields;
};

// An icon button on every row (drawn, not a widget per row).
struct RowAction
{
    RowAction() = default;
    RowAction(QString id, QString icon, QString tooltip, Tone tone = Tone::Neutral)
        : id(std::move(id)), icon(std::move(icon)), tooltip(std::move(tooltip)), tone(tone)
    {
    }

    QString id;      // stable handle for tests ("edit", "delete")
    QString icon;    // icon name (assets/icons)
    QString tooltip; // "Editar"
    Tone tone = Tone::Neutral;
    std::function<void(const QJsonObject &row)> run;
    // Shown on this row (default: every row).
    std::function<bool(const QJsonObject &row)> visible;
    // While true for a row, the action's request runs there: its icon turns
    // into the busy mark and it does not run again (the view calls
    // PagedList::refreshRowActions() when this changes).
    std::function<bool(const QJsonObject &row)> busy;
    // Enter and double-click run it.
    bool opens = false;
    // The Delete key runs it, after the yes/no `confirmation` naming the row
    // (without one, the action asks its own question).
    bool deletes = false;
    std::function<QString(const QJsonObject &row)> confirmation;
    // Drawn as a small button with this text beside the icon ("Ocultar");
    // empty: the icon alone.
    QString text{};
};

// A button of the selection bar; gets the ticked ids in the order ticked.
// Either `run` does the work itself, or the list does it: asks `question`
// (yes/no), sends `command` with the ids joined by commas, shows a refusal
// above the table, and on success reloads the page and hands the server's
// `message` to `succeeded`.
struct BulkAction
{
    using Command = std::function<CommandCatalogue::Reply(CommandCatalogue &, const QJsonValue &ids)>;

    QString id;
    QString label;
    std::function<void(const QStringList &ids)> run;
    QString question{};
    Command command{};
    std::function<void(const QString &message)> succeeded{};
    QString errorFallback = QStringLiteral("Erro"); // a refusal without a message

    static BulkAction sending(QString id, QString label, QString question, Command command,
                              std::function<void(const QString &message)> succeeded = {})
    {
        BulkAction a;
        a.id = std::move(id);
        a.label = std::move(label);
        a.question = std::move(question);
        a.command = std::move(command);
        a.succeeded = std::move(succeeded);
        return a;
    }
};

// What a footer is computed from.
struct ListFooterContext
{
    const JsonTableModel &model; // the rows shown (the page)
    int total = 0;               // the server's total (or all rows held)
    QJsonObject data;            // the last successful answer's data
    QJsonArray allRows;          // every row held (unpaged and client-paged lists)
};

// A button of the toolbar (before the action button).
struct ToolbarButton
{
    QString id;
    QString text;
    QString icon;
    std::function<void()> run;
};

struct ListSpec
{
    enum class Paging {
        LimitOffset, // server pages: "limite" and "offset" = page × limite
        PageLimit,   // server pages: 1-based "pagina" and "limite"
        Limit,       // "limit" alone: one page of at most pageSize rows
        Unpaged,     // the whole answer, shown at once
        ClientPaged, // the whole answer, paged in the view
    };
    enum class Search {
        None,    // no search field
        AsTyped, // "busca" exactly as typed, left out when empty
        Trimmed, // "busca" trimmed, left out when blank
    };
    using Fetch = std::function<CommandCatalogue::Reply(CommandCatalogue &, const QJsonObject &params)>;

    QString title;         // "Pedidos de Venda"
    QString noneText;      // heading when the total is 0: "Nenhum pedido"
    QString emptyText;     // table after an empty answer: "Nenhum pedido encontrado"
    QString errorFallback; // refusal without message: "Erro ao carregar pedidos"

    // Asks the server for a page; without it the view feeds the rows itself
    // (PagedList::feed), for a list over rows the view already holds.
    Fetch fetch;
    QString rowsField; // data.{rowsField} holds the rows
    QString totalField = QStringLiteral("total");
    Paging paging = Paging::LimitOffset;
    int pageSize = 50;
    // The page size's field for LimitOffset and PageLimit ("limit" where a
    // command takes the English name).
    QString limitField = QStringLiteral("limite");

    QList<FilterTab> tabs;
    int initialTab = 0;
    Search search = Search::AsTyped;
    QString searchField = QStringLiteral("busca");
    bool searchOnKeystroke = false; // else on Enter (and the clear button)
    QString searchPlaceholder;
    std::function<QString(const QString &tab)> searchPlaceholderFor;
    // Lists that hold the whole answer (Unpaged, ClientPaged, Limit): the
    // rows shown are those the filter keeps for the search text as typed,
    // on top of the server's own search.
    std::function<bool(const QJsonObject &row, const QString &search)> clientFilter{};
    QList<ComboFilter> combos;
    QList<ChipFilter> chips;
    // A start and end date, sent as startField and endField (left out when
    // empty); the operator can clear them.
    bool dateRange = false;
    bool datesStartToday = false;
    // The dates the range starts with (yyyy-mm-dd start and end), when set.
    std::function<std::pair<QString, QString>()> initialDates{};
    QString startField = QStringLiteral("dtainicio");
    QString endField = QStringLiteral("dtafim");
    std::function<bool(const QString &tab)> datesShownFor;
    // Last word on the request (fields that depend on several filters).
    std::function<void(QJsonObject &params, const PagedList &list)> requestFields;

    QList<JsonColumn> columns;
    QString idField = QStringLiteral("cod"); // identifies a row across reloads
    std::function<bool(const QJsonObject &)> dimmed;
    std::function<Tone(const QJsonObject &)> rowTone;
    // Footer under the rows: a text and a figure (empty text hides it).
    std::function<std::pair<QString, QString>(const ListFooterContext &)> footer;
    // The figure's tone (default: the normal text colour).
    std::function<Tone(const ListFooterContext &)> footerTone;
    // Figures on the right of the heading, from the last answer's data
    // ("Receber: R$ 10,00"), each in its tone.
    std::function<QList<std::pair<QString, Tone>>(const QJsonObject &data)> headerTotals;
    // The page bar as "‹ 2 / 5 ›" instead of "Página 2 de 5" with buttons.
    bool compactPager = false;
    // The page bar's text from the 1-based page, the page count and the
    // total ("Pág 2 / 5"); empty: the default text.
    std::function<QString(int page, int pages, int total)> pagerText{};
    // The panel shown under a row (click, Enter or double-click).
    std::function<DetailPanel *(const QJsonObject &row)> detail;
    // Without a detail panel: what a click on a row (or Enter) opens, such
    // as a dialog of the record.
    std::function<void(const QJsonObject &row)> open;

    QList<RowAction> rowActions; // drawn in a col::actions() column
    bool selectable = false;     // adds the tick column and the selection bar
    // A click anywhere on a row ticks or unticks it (selectable lists).
    bool rowClickSelects = false;
    // Text after the selection count ("R$ 1.234,56"), from the ticked ids and
    // the rows shown; empty: the count alone.
    std::function<QString(const QStringList &ids, const JsonTableModel &model)> selectionSummary;
    QList<BulkAction> bulkActions;
    QList<ToolbarButton> buttons;
    QString actionText; // the toolbar's main button ("Novo Caixa"); empty: none
    // With the "plus" icon the button makes a new record: it is the view's
    // "new" action (Ctrl+N, the palette).
    QString actionIcon = QStringLiteral("plus");
    std::function<void()> action;

    // The refresh button's texts ("Buscar" / "Buscando…" where it searches).
    QString refreshText = QStringLiteral("Atualizar");
    QString refreshBusyText = QStringLiteral("Carregando…");
    // The heading's count instead of "{first}–{last} de {total}".
    std::function<QString(int total)> summary;

    // How an opened row is named among the last records opened (the command
    // palette); default: the texts of its first two columns.
    std::function<QString(const QJsonObject &row)> recordLabel{};

    bool exportable = true;
    QString exportName; // file name proposed ("clientes"); default: the title
    int placeholderRows = 8;
};

} // namespace orvala
