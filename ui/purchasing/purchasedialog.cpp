/*
 * Shows one purchase order, fetched by id. The constructor builds the invoice, supplier and totals
 * sections, a hidden observation card, and an item table with a total label under it. It then
 * hands load a fetch through comprasBuscar and a callback that passes the answer's "compra" object
 * to fill. fill rewrites every part from that one object: the subtitle and status, each section's
 * pairs, the six totals, the note and the items. The item columns come from itemColumns, and each
 * numeric cell is read through numberOf.
 */
#include "ui/purchasing/purchasedialog.h"

#include "ui/purchasing/purchasestatus.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::purchasing {

namespace {

using json::text;

// Reads one field of a row as a number through fmt::number. The item columns, the six totals and
// the items' sum all go through here, so they convert fields the same way.
double numberOf(const QJsonObject &row, const char *field)
{
    return fmt::number(row.value(QLatin1StringView(field)));
}

// "{rate}%" above 0, else "—".
QString rate(const QJsonObject &row, const char *field)
{
    const double value = numberOf(row, field);
    // Rates are shown with 2 decimals. A zero or negative rate gets the dash rather than a "0%".
    return value > 0 ? fmt::quantity(value, 2) + QStringLiteral("%") : QStringLiteral("—");
}

QList<JsonColumn> itemColumns()
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Built apart from the other columns because it also has a tone function. A positive vlrdsc
    // shows as "-" plus the money value in the Danger tone. Zero or below shows "—" in Neutral.
    JsonColumn discount(
        QStringLiteral("Desconto"), QStringLiteral("vlrdsc"),
        [](const QJsonObject &r) {
            const double value = numberOf(r, "vlrdsc");
            return value > 0 ? QStringLiteral("-") + fmt::money(value) : QStringLiteral("—");
        },
        false, {}, [](const QJsonObject &r) { return numberOf(r, "vlrdsc") > 0 ? Tone::Danger : Tone::Neutral; },
        right);
    // Column order matters: Produto must stay at index 0, because the constructor and fill stretch
    // section 0 of the header.
    return {
        JsonColumn(QStringLiteral("Produto"), QStringLiteral("nome_produto"),
                   [](const QJsonObject &r) { return json::textOrDash(r, "nome_produto"); }),
        JsonColumn(QStringLiteral("Und"), QStringLiteral("und"),
                   [](const QJsonObject &r) { return json::textOrDash(r, "und"); }),
        JsonColumn(
            QStringLiteral("Qtde"), QStringLiteral("qtde"),
            [](const QJsonObject &r) { return fmt::quantity(numberOf(r, "qtde")); }, false, {}, {}, right),
        JsonColumn(
            QStringLiteral("Vl. Unit."), QStringLiteral("vlrunit"),
            [](const QJsonObject &r) { return fmt::money(numberOf(r, "vlrunit")); }, false, {}, {}, right),
        discount,
        JsonColumn(
            QStringLiteral("Total"), QStringLiteral("vlrtot"),
            [](const QJsonObject &r) { return fmt::money(numberOf(r, "vlrtot")); }, false, {}, {}, right),
        JsonColumn(
            QStringLiteral("IPI%"), QStringLiteral("ipiperc"), [](const QJsonObject &r) { return rate(r, "ipiperc"); },
            false, {}, {}, right),
        JsonColumn(
            QStringLiteral("ICMS%"), QStringLiteral("icmsperc"),
            [](const QJsonObject &r) { return rate(r, "icmsperc"); }, false, {}, {}, right),
    };
}

} // namespace

// The window title is "Pedido de Compra #" followed by the id's text, so an id of 57 gives "Pedido
// de Compra #57".
PurchaseDialog::PurchaseDialog(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent)
    : DetailDialog(QStringLiteral("Pedido de Compra #") + json::text(id), parent)
{
    setObjectName(QStringLiteral("purchaseDialog"));
    resize(880, 680);
    slot()->setFallback(QStringLiteral("Erro"));

    m_invoice = addSection(QStringLiteral("Nota Fiscal"), 3);
    m_invoice->setObjectName(QStringLiteral("purchaseInvoice"));
    m_supplier = addSection(QStringLiteral("Fornecedor"), 3);
    m_supplier->setObjectName(QStringLiteral("purchaseSupplier"));
    m_totals = addSection(QStringLiteral("Totais"), 6);
    m_totals->setObjectName(QStringLiteral("purchaseTotals"));

    // The observation card starts hidden. fill shows it only when the trimmed "obs" text is not
    // empty.
    m_note = new QFrame;
    m_note->setObjectName(QStringLiteral("purchaseNote"));
    m_note->setProperty("role", QStringLiteral("card"));
    auto *noteLayout = new QVBoxLayout(m_note);
    QLabel *noteTitle = plainLabel(QStringLiteral("Observação"), m_note);
    noteTitle->setProperty("tone", QStringLiteral("muted"));
    noteTitle->setProperty("textSize", QStringLiteral("small"));
    noteLayout->addWidget(noteTitle);
    m_noteText = plainLabel({}, m_note, QStringLiteral("purchaseNoteText"));
    m_noteText->setWordWrap(true);
    noteLayout->addWidget(m_noteText);
    addContent(m_note);
    m_note->hide();

    m_items = new JsonTableModel(itemColumns(), this);
    // Until the answer arrives, the table's title reads "Itens (0)". fill calls setItems again
    // with the real count.
    QTableView *table = setItems(m_items, QStringLiteral("Itens (0)"));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Only the product column takes the spare width; the last column (ICMS%) keeps its natural
    // width.
    table->horizontalHeader()->setStretchLastSection(false);
    // This label sits under the table and has no text until fill sums the items.
    m_itemsTotal = plainLabel({}, nullptr, QStringLiteral("purchaseItemsTotal"));
    m_itemsTotal->setAlignment(Qt::AlignRight);
    m_itemsTotal->setStyleSheet(QStringLiteral("font-weight: 600;"));
    addContent(m_itemsTotal);

    // The fetch lambda keeps a raw pointer to the catalogue, so the catalogue has to outlive this
    // dialog.
    CommandCatalogue *c = &catalogue;
    // If the answer has no "compra" object, toObject yields an empty object and fill runs on it.
    load([c, id] { return c->comprasBuscar(id); },
         [this](const ServerAnswer &answer) { fill(answer.data().value(u"compra").toObject()); });
}

void PurchaseDialog::fill(const QJsonObject &p)
{
    setSubtitle(text(p, "nome_fornecedor"));
    const QString status = text(p, "status");
    // The status code is looked up in purchaseStatuses twice, once for its label and once for its
    // tone. The same code also feeds the Status pair below.
    setStatus(purchaseStatuses().label(status), purchaseStatuses().tone(status));
    m_invoice->setPairs({
        {QStringLiteral("Nota Fiscal"), text(p, "ndoc")},
        {QStringLiteral("Série"), text(p, "serie")},
        {QStringLiteral("Emissão"), fmt::date(text(p, "dtaemissao"))},
        {QStringLiteral("Entrada"), fmt::date(text(p, "dtaentrada"))},
        {QStringLiteral("Chave NF-e"), text(p, "chnfe")},
        {QStringLiteral("Status"), status.isEmpty() ? QString() : purchaseStatuses().label(status)},
    });
    // The CNPJ is trimmed and only formatted when something is left, so a blank CNPJ stays blank
    // instead of being formatted.
    const QString cnpj = text(p, "cnpj_fornecedor").trimmed();
    m_supplier->setPairs({
        {QStringLiteral("Nome"), text(p, "nome_fornecedor")},
        {QStringLiteral("CNPJ"), cnpj.isEmpty() ? QString() : fmt::document(cnpj)},
        {QStringLiteral("Telefone"), text(p, "fone_fornecedor").trimmed()},
    });
    // The caption/field pairs in their display order. "Total NF" must match the caption passed to
    // setValueTone below, or that total loses its Info tone.
    const std::pair<const char *, const char *> totals[] = {
        {"Produtos", "totvlrprod"}, {"Frete", "totvlrfrete"}, {"Desconto", "totvlrdsc"},
        {"IPI", "totvlripi"},       {"ICMS", "totvlricms"},   {"Total NF", "totvlrnota"},
    };
    // The section is cleared before the pairs are added, so each fill rebuilds the totals from
    // scratch.
    m_totals->clear();
    for (const auto &[caption, field] : totals)
        m_totals->addPair(QString::fromUtf8(caption), fmt::money(numberOf(p, field)));
    m_totals->setValueTone(QStringLiteral("Total NF"), Tone::Info);

    const QString note = text(p, "obs").trimmed();
    m_noteText->setText(note);
    m_note->setVisible(!note.isEmpty());

    // A missing "itens" gives an empty array. The title then reads "Itens (0)" and the total line
    // shows a sum of 0.
    const QJsonArray items = p.value(u"itens").toArray();
    m_items->setRows(items);
    // setItems is called again only to put the real count in the title. It returns the table so it
    // can be re-laid out.
    QTableView *table = setItems(m_items, QStringLiteral("Itens (%1)").arg(items.size()));
    table->resizeColumnsToContents();
    // After resizing to contents, column 0 is set to stretch again so the product name still takes
    // the spare width.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The items' own total is the sum of each item's vlrtot and is separate from totvlrnota. For
    // example, items worth 100 and 50.5 give "TOTAL (2 itens)" followed by the money form of
    // 150.5.
    double sum = 0;
    for (const QJsonValue &item : items)
        sum += numberOf(item.toObject(), "vlrtot");
    m_itemsTotal->setText(QStringLiteral("TOTAL (%1 itens)    %2").arg(items.size()).arg(fmt::money(sum)));
}

} // namespace orvala::purchasing
