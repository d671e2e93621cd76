/*
 * Builds the stock document screen: a paged list of documents above and, below it, a panel for the
 * one selected. Opening a row stores it in m_selected and loads its items through m_itemsSlot into
 * a second, unpaged PagedList. refreshPanel recomputes the title, badge, info line and which
 * buttons are visible and enabled from m_selected's status and m_busy, so every state change ends
 * by calling it. Server actions (create through the dialog, finalise, undo, add item) set the
 * shared busy flag while they run. Failures go to the banner through setError, and successes
 * reload the list or the items.
 */
#include "ui/inventory/documentsview.h"

#include "ui/inventory/documentstatus.h"
#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/newdocumentdialog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/productsearch.h"
#include "ui/shell/widgets/searchpicker.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/toasthost.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

// Reads "cod" through fmt::number and narrows it to qint64. The same helper serves documents,
// picked products and item rows.
qint64 codOf(const QJsonObject &row)
{
    return static_cast<qint64>(fmt::number(row.value(u"cod")));
}

QString statusOf(const QJsonObject &row)
{
    return json::text(row.value(u"staabrfch"));
}

QString statusLabel(const QString &status)
{
    // Codes missing from the status table read "Aberto", matching the table's documented fallback.
    // For example, "X" shows "Aberto" with the warning tone from statusTone below.
    return documentStatuses().contains(status) ? documentStatuses().label(status) : QStringLiteral("Aberto");
}

Tone statusTone(const QString &status)
{
    return documentStatuses().contains(status) ? documentStatuses().tone(status) : Tone::Warning;
}

// Only the exact text "E" counts as an entry. Any other value is shown and titled as an exit
// ("Saída").
bool isEntry(const QJsonObject &row)
{
    return json::text(row.value(u"staentsda")) == u"E";
}

QString historyOf(const QJsonObject &row)
{
    // Prefers the document's own history text and falls back to nomehistp only when the own text
    // is blank after trimming. refreshPanel's info line uses cmphist alone, without this fallback.
    const QString own = json::text(row.value(u"cmphist")).trimmed();
    return own.isEmpty() ? json::text(row.value(u"nomehistp")).trimmed() : own;
}

QString dateOf(const QJsonObject &row)
{
    // Keeps the first ten characters, the yyyy-MM-dd part of a timestamp, so a time suffix does
    // not make the ISO parse fail. Unparsable values show an em dash.
    const QString iso = json::text(row.value(u"dtacad")).left(10);
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("—");
}

// Sets the "variant" dynamic property only when a variant is passed. The object name lets the
// button be found by name.
QPushButton *button(const QString &text, const char *name, QWidget *parent, const char *variant = nullptr)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1StringView(name));
    if (variant)
        b->setProperty("variant", QLatin1StringView(variant));
    return b;
}

} // namespace

// Builds the error banner (hidden until setError gets text), the document list spec, the splitter
// holding list and panel, then starts the location fetch and the first list load.
DocumentsView::DocumentsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_toasts(toasts)
{
    setObjectName(QStringLiteral("documentsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_errorLabel = plainLabel({}, "documentsError", this, "danger");
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    ListSpec spec;
    spec.title = QStringLiteral("Entradas / Saídas de Produto");
    spec.noneText = QStringLiteral("Nenhum documento");
    spec.emptyText = QStringLiteral("Nenhum documento encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar");
    // The list supplies the params for each fetch: paging, the active tab's filter, the status
    // combo and the date range.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.estoqueDocListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::LimitOffset;
    spec.pageSize = kPageSize;
    spec.search = ListSpec::Search::None;
    spec.tabs = {
        {QStringLiteral("todos"), QStringLiteral("Todos"), {}},
        {QStringLiteral("E"), QStringLiteral("Entradas"), {{QStringLiteral("staentsda"), QStringLiteral("E")}}},
        {QStringLiteral("S"), QStringLiteral("Saídas"), {{QStringLiteral("staentsda"), QStringLiteral("S")}}}};
    // The empty code means no status filter. Only "A" and "F" are offered, although the status
    // table also knows "C" and "L".
    spec.combos = {{QStringLiteral("staabrfch"),
                    {{QString(), QStringLiteral("Todos os status")},
                     {QStringLiteral("A"), QStringLiteral("Aberto")},
                     {QStringLiteral("F"), QStringLiteral("Finalizado")}}}};
    spec.dateRange = true;
    spec.startField = QStringLiteral("dtaini");
    spec.endField = QStringLiteral("dtafim");
    // The range runs from the first day of the current month to today, both as ISO strings derived
    // from fmt::todayIso.
    spec.initialDates = [] {
        const QDate today = QDate::fromString(fmt::todayIso(), Qt::ISODate);
        return std::pair{QDate(today.year(), today.month(), 1).toString(Qt::ISODate), today.toString(Qt::ISODate)};
    };
    spec.refreshText = QStringLiteral("Filtrar");
    spec.refreshBusyText = QStringLiteral("Carregando...");
    spec.summary = [](int total) { return QStringLiteral("%1 documento(s)").arg(total); };
    spec.pagerText = [](int page, int pages, int total) {
        return QStringLiteral("Pág %1/%2 · %3 docs").arg(page).arg(pages).arg(total);
    };
    spec.compactPager = true;
    spec.exportName = QStringLiteral("documentos-de-estoque");
    spec.actionText = QStringLiteral("Novo Documento");
    spec.action = [this] { openNewDialog(); };
    spec.open = [this](const QJsonObject &row) { select(row); };
    spec.placeholderRows = 6;

    JsonColumn type = col::computed(QStringLiteral("Tipo"), QStringLiteral("staentsda"), [](const QJsonObject &r) {
        return isEntry(r) ? QStringLiteral("↓ Entrada") : QStringLiteral("↑ Saída");
    });
    type.tone = [](const QJsonObject &r) { return isEntry(r) ? Tone::Success : Tone::Danger; };
    JsonColumn history = col::computed(QStringLiteral("Histórico"), QStringLiteral("cmphist"),
                                       [](const QJsonObject &r) { return json::orDash(historyOf(r)); });
    history.stretch = true;
    JsonColumn status = col::status(QStringLiteral("Status"), QStringLiteral("staabrfch"), documentStatuses());
    // Format and tone are replaced so that a code outside the table reads "Aberto" with a warning
    // tone, through statusLabel and statusTone.
    status.format = [](const QJsonObject &r) { return statusLabel(statusOf(r)); };
    status.tone = [](const QJsonObject &r) { return statusTone(statusOf(r)); };
    spec.columns = {col::date(QStringLiteral("Data"), QStringLiteral("dtacad")),
                    type,
                    col::text(QStringLiteral("Local"), QStringLiteral("locnome")),
                    history,
                    status,
                    col::actions()};
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    // The trash action is shown only where documentActions allows removal, which is status "A".
    // deleteDocument checks the same rule again.
    remove.visible = [](const QJsonObject &row) { return documentActions(statusOf(row)).remove; };
    remove.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir documento #%1?").arg(json::text(row.value(u"cod")));
    };
    remove.run = [this](const QJsonObject &row) { deleteDocument(row); };
    spec.rowActions = {remove};

    // The documents above, the chosen one's panel below: side by side, the
    // list's filters and the panel do not both fit a laptop's width.
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("documentsSplit"));
    split->setChildrenCollapsible(false);
    m_list = new PagedList(m_catalogue, std::move(spec), split);
    m_list->setObjectName(QStringLiteral("documentsList"));
    split->addWidget(m_list);
    split->addWidget(buildPanel());
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // The locations are fetched once. On failure m_locations stays empty, and each new-document
    // dialog receives whatever is held when it opens.
    whenReady(this, m_catalogue.estoqueLocListar(1, 200), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result);
        if (answer.ok())
            m_locations = answer.list(QStringLiteral("items"));
    });
    m_list->reload();
    // Nothing is selected yet, so this shows the hint and hides the panel.
    refreshPanel();
}

// Builds the lower panel: a hint shown while nothing is selected, and the document panel shown
// otherwise, with a header of title, badge and action buttons, the add-item form and the items
// list.
QWidget *DocumentsView::buildPanel()
{
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("documentSide"));
    side->setMinimumHeight(220);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 12, 0, 0);
    m_hint = plainLabel(QStringLiteral("Selecione um documento para ver os itens"), "documentHint", side, "muted");
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    sideLayout->addWidget(m_hint, 1);

    m_panel = new QWidget(side);
    m_panel->setObjectName(QStringLiteral("documentPanel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    m_title = plainLabel({}, "documentTitle", m_panel);
    m_title->setProperty("role", QStringLiteral("heading"));
    // The starting tone is a placeholder. refreshPanel sets the label and colour from the selected
    // document's status.
    m_badge = new Badge({}, badgeColourOf(Tone::Warning), m_panel);
    m_badge->setObjectName(QStringLiteral("documentBadge"));
    head->addWidget(m_title);
    head->addWidget(m_badge);
    head->addStretch();
    m_itemButton = button(QStringLiteral("Item"), "documentItemButton", m_panel);
    m_finaliseButton = button(QStringLiteral("Finalizar"), "documentFinalise", m_panel, "primary");
    m_undoButton = button(QStringLiteral("Desfazer"), "documentUndo", m_panel);
    head->addWidget(m_itemButton);
    head->addWidget(m_finaliseButton);
    head->addWidget(m_undoButton);
    panel->addLayout(head);
    m_info = plainLabel({}, "documentInfo", m_panel, "secondary");
    m_info->setWordWrap(true);
    panel->addWidget(m_info);

    m_addPanel = new QWidget(m_panel);
    m_addPanel->setObjectName(QStringLiteral("documentAddPanel"));
    m_addPanel->setProperty("role", QStringLiteral("card"));
    auto *add = new QVBoxLayout(m_addPanel);
    add->addWidget(plainLabel(QStringLiteral("Adicionar Item"), "documentAddTitle", m_addPanel, "secondary"));
    // m_chosen (the picked product's name with a "Trocar" button) and m_picker take turns.
    // chooseProduct keeps exactly one of them visible.
    m_chosen = new QWidget(m_addPanel);
    auto *chosen = new QHBoxLayout(m_chosen);
    chosen->setContentsMargins(0, 0, 0, 0);
    m_productName = plainLabel({}, "documentProductName", m_chosen);
    m_productName->setWordWrap(true);
    auto *clear = button(QStringLiteral("Trocar"), "documentProductClear", m_chosen);
    clear->setToolTip(QStringLiteral("Escolher outro produto"));
    chosen->addWidget(m_productName, 1);
    chosen->addWidget(clear);
    m_picker = new SearchPicker(productSearch(m_catalogue, 20, 2), m_addPanel);
    m_picker->setObjectName(QStringLiteral("documentProductPicker"));
    add->addWidget(m_chosen);
    add->addWidget(m_picker);
    auto *line = new QHBoxLayout;
    m_quantity = new QLineEdit(m_addPanel);
    m_quantity->setObjectName(QStringLiteral("documentQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("Qtde"));
    // This is only an input hint. addItem validates the text through format::positiveQuantity.
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_lot = new QLineEdit(m_addPanel);
    m_lot->setObjectName(QStringLiteral("documentLot"));
    m_lot->setPlaceholderText(QStringLiteral("Lote (opcional)"));
    m_lot->setMaxLength(40);
    m_addButton = button(QStringLiteral("Adicionar"), "documentAdd", m_addPanel, "primary");
    line->addWidget(m_quantity, 1);
    line->addWidget(m_lot, 2);
    line->addWidget(m_addButton);
    add->addLayout(line);
    panel->addWidget(m_addPanel);

    ListSpec itemsSpec;
    itemsSpec.title = QStringLiteral("Itens");
    itemsSpec.emptyText = QStringLiteral("Sem itens");
    itemsSpec.rowsField = QStringLiteral("items");
    // The items list has no fetch of its own. Rows reach it through feed from loadItems, and its
    // refresh request is routed to loadItems further down.
    itemsSpec.paging = ListSpec::Paging::Unpaged;
    itemsSpec.search = ListSpec::Search::None;
    itemsSpec.exportable = false;
    itemsSpec.placeholderRows = 3;
    itemsSpec.summary = [](int total) { return QStringLiteral("%1 item(ns)").arg(total); };
    JsonColumn product = col::computed(QStringLiteral("Produto"), QStringLiteral("nome"), [](const QJsonObject &r) {
        const QString unit = json::text(r.value(u"und")).trimmed();
        const QString name = json::textOrDash(r, "nome");
        return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
    });
    product.stretch = true;
    JsonColumn quantity = col::number(QStringLiteral("Qtde"), QStringLiteral("qtde"), 3);
    // Shows the quantity through format::quantity instead of the plain three-decimal number
    // column.
    quantity.format = [](const QJsonObject &r) { return format::quantity(fmt::number(r.value(u"qtde"))); };
    itemsSpec.columns = {product, quantity, col::text(QStringLiteral("Lote"), QStringLiteral("lote")), col::actions()};
    RowAction removeItem{QStringLiteral("remove"), QStringLiteral("trash"), QStringLiteral("Remover"), Tone::Danger};
    removeItem.deletes = true;
    // Visibility depends on the selected document's status, not on the item row, so all item trash
    // buttons appear or vanish together.
    removeItem.visible = [this](const QJsonObject &) { return documentActions(statusOf(m_selected)).editItems; };
    removeItem.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Remover %1?").arg(json::text(row.value(u"nome")));
    };
    // The local RowAction named removeItem hides the member function, so the call needs this->.
    removeItem.run = [this](const QJsonObject &row) { this->removeItem(row); };
    itemsSpec.rowActions = {removeItem};
    m_items = new PagedList(m_catalogue, std::move(itemsSpec), m_panel);
    m_items->setObjectName(QStringLiteral("documentItems"));
    panel->addWidget(m_items, 1);
    m_itemsSlot = new LoadSlot(this, QStringLiteral("Erro ao carregar"));
    // On failure the items list shows the error, the banner repeats it, and refreshPanel
    // recomputes finalise, which needs held rows and no load in flight.
    connect(m_itemsSlot, &LoadSlot::failed, this, [this](const QString &error) {
        m_items->feedFailure(error);
        setError(error);
        refreshPanel();
    });
    sideLayout->addWidget(m_panel, 1);

    connect(m_itemButton, &QPushButton::clicked, this, [this] { m_addPanel->setVisible(!m_addPanel->isVisible()); });
    connect(m_finaliseButton, &QPushButton::clicked, this, [this] { finalise(); });
    connect(m_undoButton, &QPushButton::clicked, this, [this] { undo(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { addItem(); });
    connect(m_quantity, &QLineEdit::returnPressed, this, [this] { addItem(); });
    // Clears the chosen product and brings the search picker back.
    connect(clear, &QPushButton::clicked, this, [this] { chooseProduct(0, {}); });
    connect(m_picker, &SearchPicker::picked, this,
            [this](const QJsonObject &product) { chooseProduct(codOf(product), json::text(product.value(u"nome"))); });
    connect(m_items, &PagedList::refreshRequested, this, [this] { loadItems(); });
    // The form starts hidden with the picker showing, because no product is chosen yet.
    m_addPanel->hide();
    chooseProduct(0, {});
    return side;
}

// An empty string hides the banner. m_error is what errorText returns.
void DocumentsView::setError(const QString &error)
{
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

// Besides the add button's text, refreshPanel disables the action buttons and the new-document
// dialog's submit button while busy.
void DocumentsView::setBusy(bool busy)
{
    m_busy = busy;
    m_addButton->setText(busy ? QStringLiteral("Aguarde...") : QStringLiteral("Adicionar"));
    refreshPanel();
}

// Runs even with nothing selected. The panel is then hidden, so its contents do not matter.
void DocumentsView::refreshPanel()
{
    const bool chosen = !m_selected.isEmpty();
    m_hint->setVisible(!chosen);
    m_panel->setVisible(chosen);
    const DocumentActions actions = documentActions(statusOf(m_selected));
    const QString status = statusOf(m_selected);
    m_title->setText(
        QStringLiteral("%1 #%2").arg(isEntry(m_selected) ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                                     json::text(m_selected.value(u"cod"))));
    m_badge->setText(statusLabel(status));
    m_badge->setColourName(badgeColourOf(statusTone(status)));
    QString info = QStringLiteral("%1 · %2").arg(dateOf(m_selected), json::textOrDash(m_selected, "locnome"));
    const QString history = json::text(m_selected.value(u"cmphist")).trimmed();
    if (!history.isEmpty())
        info += QStringLiteral(" · ") + history;
    m_info->setText(info);
    m_itemButton->setVisible(actions.editItems);
    m_finaliseButton->setVisible(actions.finalise);
    m_undoButton->setVisible(actions.undo);
    // Finalising needs at least one held item row and no items load in flight, so stale rows from
    // a running reload cannot enable it.
    const bool hasItems = m_items->model()->rowsHeld() > 0 && !m_items->isLoading();
    m_itemButton->setEnabled(!m_busy);
    m_finaliseButton->setEnabled(!m_busy && hasItems);
    m_undoButton->setEnabled(!m_busy);
    m_addButton->setEnabled(!m_busy);
    // Closes the add form when the status stops allowing item edits, for example once the status
    // has changed.
    if (!actions.editItems)
        m_addPanel->hide();
    // The dialog shares m_busy with this view, so its submit button follows the same flag.
    if (m_newDialog)
        m_newDialog->submitButton()->setEnabled(!m_busy);
}

// Clears the item form and empties the items table before loading, so the previous document's
// items never show under the new title.
void DocumentsView::select(const QJsonObject &document)
{
    m_selected = document;
    m_addPanel->hide();
    clearItemForm();
    m_items->feed({});
    loadItems();
}

void DocumentsView::loadItems()
{
    // Does nothing without a selection, which also covers a refresh request from the empty items
    // list.
    if (m_selected.isEmpty())
        return;
    // The code is captured at request time. Per the note below, only the answer for the document
    // selected now fills the table.
    const qint64 cod = codOf(m_selected);
    // Marks the items list as loading before refreshPanel, which keeps finalise disabled until
    // rows arrive.
    m_items->feedLoading();
    refreshPanel();
    // Only the answer for the document selected now fills the table; a
    // failure shows its text and keeps the rows.
    m_itemsSlot->load([this, cod] { return m_catalogue.estoqueDocItens(cod); },
                      [this](const ServerAnswer &answer) {
                          m_items->feed(answer.list(QStringLiteral("items")));
                          refreshPanel();
                      });
}

void DocumentsView::clearSelection()
{
    m_selected = {};
    // Cancels any pending items load so a late answer cannot refill the table after the selection
    // is gone.
    m_itemsSlot->cancel();
    m_items->feed({});
    clearItemForm();
    m_addPanel->hide();
    refreshPanel();
}

void DocumentsView::clearItemForm()
{
    chooseProduct(0, {});
    m_quantity->clear();
    m_lot->clear();
}

// A code of 0 means no product. The picker's text is cleared in both cases.
void DocumentsView::chooseProduct(qint64 cod, const QString &name)
{
    m_picker->clear();
    m_product = cod;
    m_productName->setText(name);
    m_chosen->setVisible(cod != 0);
    m_picker->setVisible(cod == 0);
}

NewDocumentDialog *DocumentsView::newDialog() const
{
    return m_newDialog;
}

// Only one dialog at a time. m_newDialog is a QPointer, and WA_DeleteOnClose deletes the dialog on
// close, so the pointer becomes null and a later call can open a new one.
void DocumentsView::openNewDialog()
{
    if (m_newDialog)
        return;
    setError({});
    m_newDialog = new NewDocumentDialog(m_catalogue, m_locations, this);
    m_newDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_newDialog, &NewDocumentDialog::busyChanged, this, [this](bool busy) { setBusy(busy); });
    connect(m_newDialog, &NewDocumentDialog::refused, this, [this](const QString &error) { setError(error); });
    // After a creation the list reloads so the new document appears. The selection is left as it
    // was.
    connect(m_newDialog, &NewDocumentDialog::created, this, [this] {
        setError({});
        if (m_toasts)
            m_toasts->success(QStringLiteral("Documento criado"));
        m_list->reload();
    });
    connect(m_newDialog, &QDialog::rejected, this, [this] { setError({}); });
    m_newDialog->show();
}

void DocumentsView::deleteDocument(const QJsonObject &document)
{
    // Checked here again because this method is public and does not go only through the row
    // action.
    if (!documentActions(statusOf(document)).remove)
        return;
    const qint64 cod = codOf(document);
    whenReady(this, m_catalogue.estoqueDocExcluir(cod), [this, cod](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro"));
        if (!answer.ok()) {
            // The document stays, and so does the selection.
            setError(answer.errorText());
            return;
        }
        setError({});
        // Clears the panel only when the deleted document is the one selected. Either way the
        // current page is reloaded.
        if (codOf(m_selected) == cod)
            clearSelection();
        m_list->loadPage(m_list->page());
    });
}

void DocumentsView::finalise()
{
    // Mirrors the finalise button's enablement, so a direct call cannot finalise a document with
    // no items or while busy.
    if (m_busy || !documentActions(statusOf(m_selected)).finalise || m_items->model()->rowsHeld() == 0)
        return;
    Confirmation::ask(this, QStringLiteral("Finalizar e baixar no estoque?"), [this] { runStatusChange(true); });
}

void DocumentsView::undo()
{
    if (m_busy || !documentActions(statusOf(m_selected)).undo)
        return;
    Confirmation::ask(this, QStringLiteral("Desfazer a finalização deste documento?"),
                      [this] { runStatusChange(false); });
}

// Runs from the confirmation callback. Busy state and selection are checked again at that point.
void DocumentsView::runStatusChange(bool finalising)
{
    if (m_busy || m_selected.isEmpty())
        return;
    const qint64 cod = codOf(m_selected);
    setBusy(true);
    whenReady(this, finalising ? m_catalogue.estoqueDocFinalizar(cod) : m_catalogue.estoqueDocDesfin(cod),
              [this, finalising](const Result<QJsonValue> &result) {
                  // Busy is cleared before the answer is read, so the buttons come back on both
                  // the failure and the success path.
                  setBusy(false);
                  const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro"));
                  if (!answer.ok()) {
                      setError(answer.errorText());
                      return;
                  }
                  setError({});
                  if (m_toasts)
                      m_toasts->success(finalising ? QStringLiteral("Documento finalizado")
                                                   : QStringLiteral("Finalização desfeita"));
                  // On success the status has changed, so the selection is dropped and the current
                  // page reloads to show the new status.
                  clearSelection();
                  m_list->loadPage(m_list->page());
              });
}

void DocumentsView::addItem()
{
    if (m_busy || !documentActions(statusOf(m_selected)).editItems)
        return;
    // A missing product or a blank quantity gets one shared message. Only after that does the
    // quantity go through positiveQuantity, whose refusal text comes from format::quantityRefusal.
    if (m_product == 0 || m_quantity->text().trimmed().isEmpty()) {
        setError(QStringLiteral("Selecione produto e informe quantidade"));
        return;
    }
    const std::optional<double> quantity = format::positiveQuantity(m_quantity->text());
    if (!quantity) {
        setError(format::quantityRefusal());
        return;
    }
    setError({});
    setBusy(true);
    // codentsdaprd is the selected document's code, codprd the chosen product, and lote the raw
    // lot text, limited to 40 characters by the field.
    const QJsonObject params{{QStringLiteral("codentsdaprd"), codOf(m_selected)},
                             {QStringLiteral("codprd"), m_product},
                             {QStringLiteral("qtde"), *quantity},
                             {QStringLiteral("lote"), m_lot->text()}};
    whenReady(this, m_catalogue.estoqueDocItemAdd(params), [this](const Result<QJsonValue> &result) {
        setBusy(false);
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro"));
        // On failure the form keeps its values so the operator can correct them and try again.
        if (!answer.ok()) {
            setError(answer.errorText());
            return;
        }
        clearItemForm();
        m_addPanel->hide();
        loadItems();
    });
}

void DocumentsView::removeItem(const QJsonObject &item)
{
    // Item edits are allowed only while the selected document's status permits them. The item's
    // own row is not consulted.
    if (!documentActions(statusOf(m_selected)).editItems)
        return;
    whenReady(this, m_catalogue.estoqueDocItemDel(codOf(item)), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro"));
        if (!answer.ok())
            setError(answer.errorText());
        else
            setError({});
        // Reloads the items on both outcomes so the table matches the server.
        loadItems();
    });
}

} // namespace orvala::inventory
