/*
 * Looks up one product. A search picker finds it, and picking a match fills a card with the
 * product's details, a table of balances per location with a total, and a table of its latest
 * movements. The three requests are registered once on a BatchLoader and read m_match when they
 * run, so pick sets m_match before it calls run. clearProduct empties the card and tables, resets
 * m_shown and cancels each panel's pending answer. updateState then sets the loading line, the
 * error line, the hint and the panels' visibility from m_shown, the batch state and the search
 * text.
 */
#include "ui/inventory/quicklookupview.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/batchloader.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/productsearch.h"
#include "ui/shell/widgets/searchpicker.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

// Every numeric field goes through fmt::number, so all of them are read the same way.
double num(const QJsonObject &o, const char *field)
{
    return fmt::number(o.value(QLatin1StringView(field)));
}

void setTone(QLabel *label, Tone tone)
{
    setStyleProperty(label, "tone", toneStyleName(tone));
}

JsonColumn quantityColumn(const QString &header, const char *field)
{
    JsonColumn c = col::count(header, QLatin1String(field));
    // The lambda keeps the field pointer rather than a copy, so the field name must outlive the
    // column; every caller here passes a string literal.
    c.format = [field](const QJsonObject &r) { return format::quantity(num(r, field)); };
    return c;
}

} // namespace

// Builds the Quantidade text: the incoming quantity after "+", the outgoing one after "-". With
// qtdent 5 and qtdesda 0 it gives "+" and format::quantity(5); when both are positive both parts
// appear, joined by a space, and when neither is positive the text is empty.
QString QuickLookupView::movementQuantity(const QJsonObject &m)
{
    QStringList parts;
    if (num(m, "qtdent") > 0)
        parts << u'+' + format::quantity(num(m, "qtdent"));
    if (num(m, "qtdesda") > 0)
        parts << u'-' + format::quantity(num(m, "qtdesda"));
    return parts.join(u' ');
}

QuickLookupView::QuickLookupView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("quickLookupView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    QLabel *title = plainLabel(QStringLiteral("Consulta Rápida"), "lookupTitle", this);
    title->setProperty("textSize", QStringLiteral("title"));
    layout->addWidget(title);
    layout->addWidget(plainLabel(QStringLiteral("Busque um produto para ver saldo e movimentações"), "lookupSubtitle",
                                 this, "muted"));

    SearchPicker::Spec spec = productSearch(catalogue, kMatches, 2);
    spec.placeholder = QStringLiteral("Nome do produto ou código de barras...");
    m_picker = new SearchPicker(std::move(spec), this);
    m_picker->setObjectName(QStringLiteral("lookupPicker"));
    m_picker->edit()->setClearButtonEnabled(true);
    layout->addWidget(m_picker);

    m_hint =
        plainLabel(QStringLiteral("Digite o nome ou código do produto para consultar"), "lookupHint", this, "muted");
    m_hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hint);
    m_loading = plainLabel(QStringLiteral(" Carregando..."), "lookupLoading", this, "muted");
    layout->addWidget(m_loading);
    m_error = plainLabel({}, "lookupError", this, "danger");
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    // The card.
    m_card = new DashboardPanel(QStringLiteral("Produto"), this);
    m_card->setObjectName(QStringLiteral("lookupCard"));
    auto *card = new QWidget;
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(0, 0, 0, 0);
    m_name = plainLabel({}, "lookupName", card);
    m_name->setProperty("textSize", QStringLiteral("subtitle"));
    m_name->setWordWrap(true);
    m_code = plainLabel({}, "lookupCode", card, "muted");
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_code, 1, 0);
    // Four detail lines in a fixed order (barcode, category, unit, cost); applyProduct fills
    // m_lines 0 to 3 in this same order.
    for (const char *name : {"lookupBarcode", "lookupCategory", "lookupUnit", "lookupCost"}) {
        QLabel *line = plainLabel({}, name, card, "secondary");
        grid->addWidget(line, grid->rowCount(), 0);
        m_lines.append(line);
    }
    grid->addWidget(plainLabel(QStringLiteral("Saldo Total"), "lookupTotalLabel", card, "muted"), 0, 1, Qt::AlignRight);
    m_total = plainLabel({}, "lookupTotal", card);
    m_total->setProperty("textSize", QStringLiteral("title"));
    // The total spans rows 1 and 2 of the right column, beside the code and the first detail line.
    grid->addWidget(m_total, 1, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    m_card->setContent(card);
    layout->addWidget(m_card);

    // Balance by location and the last movements, side by side.
    auto *panels = new QHBoxLayout;
    m_balances = new DashboardPanel(QStringLiteral("Saldo por Local"), this);
    m_balances->setObjectName(QStringLiteral("lookupBalances"));
    m_balances->setEmptyText(QStringLiteral("Sem movimentações registradas"));
    JsonColumn location = col::computed(QStringLiteral("Local"), QStringLiteral("locnome"), [](const QJsonObject &r) {
        const QString name = json::text(r, "locnome").trimmed();
        // A location with a blank name shows "Local" followed by its codlcstq.
        return name.isEmpty() ? QStringLiteral("Local %1").arg(json::text(r, "codlcstq")) : name;
    });
    location.stretch = true;
    JsonColumn balance = quantityColumn(QStringLiteral("Saldo"), "saldo");
    // The Saldo cell takes its tone from format::balanceTone, the same rule the total label uses.
    balance.tone = [](const QJsonObject &r) { return format::balanceTone(num(r, "saldo")); };
    m_balanceModel = new JsonTableModel({location, quantityColumn(QStringLiteral("Entradas"), "total_entrada"),
                                         quantityColumn(QStringLiteral("Saídas"), "total_saida"), balance},
                                        this);
    m_balances->setTable(m_balanceModel);
    m_movements = new DashboardPanel(QStringLiteral("Últimas Movimentações"), this);
    m_movements->setObjectName(QStringLiteral("lookupMovements"));
    m_movements->setEmptyText(QStringLiteral("Sem movimentações"));
    JsonColumn quantity = col::computed(QStringLiteral("Quantidade"), QStringLiteral("qtdent"),
                                        [](const QJsonObject &r) { return movementQuantity(r); });
    quantity.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // A row with a positive qtdent is shown in the Success tone; any other row is shown in Danger.
    quantity.tone = [](const QJsonObject &r) { return num(r, "qtdent") > 0 ? Tone::Success : Tone::Danger; };
    m_movementModel = new JsonTableModel({col::date(QStringLiteral("Data"), QStringLiteral("dtacad")),
                                          col::text(QStringLiteral("Local"), QStringLiteral("locnome")), quantity},
                                         this);
    m_movements->setTable(m_movementModel);
    panels->addWidget(m_balances, 1);
    panels->addWidget(m_movements, 1);
    layout->addLayout(panels);
    layout->addStretch();

    // The three commands of a pick: applied together once all answered (none
    // when a call failed), the newest pick's only.
    m_batch = new BatchLoader(this);
    m_batch->setAllOrNothing(true);
    CommandCatalogue *c = &catalogue;
    // Each request reads m_match when the batch runs, not when it is added here, so every run uses
    // the product of the latest pick.
    m_batch->add(
        m_card->slot(), [this, c] { return c->produtoObter(m_match.value(u"cod")); },
        [this](const ServerAnswer &a) {
            // The card is filled only when the answer holds a "produto" object; otherwise it stays
            // as clearProduct left it.
            if (a.data().value(u"produto").isObject())
                applyProduct(a.data().value(u"produto").toObject());
        });
    m_batch->add(
        m_balances->slot(), [this, c] { return c->estoqueSaldoPorLocal(m_match.value(u"cod")); },
        [this](const ServerAnswer &a) { applyBalances(a.data()); });
    m_batch->add(
        m_movements->slot(),
        [this, c] {
            // Asks for at most kMovements movements of the picked product.
            return c->estoqueMvListar(
                QJsonObject{{QStringLiteral("codprd"), m_match.value(u"cod")}, {QStringLiteral("limite"), kMovements}});
        },
        [this](const ServerAnswer &a) {
            const QJsonArray rows = a.list(QStringLiteral("items"));
            m_movementModel->setRows(rows);
            m_movements->setEmpty(rows.isEmpty());
        });
    // Both signals re-derive the loading and error lines from the batch.
    connect(m_batch, &BatchLoader::inFlightChanged, this, [this] { updateState(); });
    connect(m_batch, &BatchLoader::connectionErrorChanged, this, [this] { updateState(); });
    connect(m_picker, &SearchPicker::picked, this, [this](const QJsonObject &row) { pick(row); });
    // Emptying the field (its clear button) empties everything.
    connect(m_picker->edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            clearProduct();
            // Focus goes back to the field so the next search can be typed at once.
            m_picker->edit()->setFocus();
        }
        // Runs on every edit, because the hint depends on how many characters are typed.
        updateState();
    });
    clearProduct();
}

void QuickLookupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the search field each time the view is shown.
    m_picker->edit()->setFocus();
}

void QuickLookupView::pick(const QJsonObject &match)
{
    // Clearing first cancels the previous pick's pending answers before m_match changes.
    clearProduct();
    m_match = match;
    m_shown = true;
    // The name stands in the field; setting it starts no search.
    m_picker->edit()->setText(json::text(match, "nome"));
    // Starts the three requests, which read the m_match just set.
    m_batch->run();
    updateState();
}

void QuickLookupView::clearProduct()
{
    m_match = {};
    m_shown = false;
    m_name->clear();
    m_code->clear();
    for (QLabel *line : std::as_const(m_lines))
        line->hide();
    m_total->clear();
    m_balanceModel->setRows({});
    m_movementModel->setRows({});
    // Answers of an earlier pick still on their way are dropped.
    for (DashboardPanel *panel : {m_card, m_balances, m_movements})
        panel->slot()->cancel();
    updateState();
}

void QuickLookupView::applyProduct(const QJsonObject &p)
{
    m_name->setText(json::text(p, "nome"));
    m_code->setText(u'#' + json::text(p, "cod"));
    const std::pair<const char *, QString> lines[] = {
        {"codbrras", QStringLiteral("Cód. barras: %1")},
        {"categoria", QStringLiteral("Categoria: %1")},
        {"undnome", QStringLiteral("Unidade: %1")},
        {"vlrcusto", QStringLiteral("Custo: %1")},
    };
    for (int i = 0; i < 4; ++i) {
        const QJsonValue v = p.value(QLatin1StringView(lines[i].first));
        // The cost counts as present unless it is missing, null or an empty string, so a cost of 0
        // still shows; the other three lines show only when their text is not blank after
        // trimming.
        const bool present = i == 3 ? (!v.isUndefined() && !v.isNull() && !(v.isString() && v.toString().isEmpty()))
                                    : !json::text(p, lines[i].first).trimmed().isEmpty();
        // The cost is written as money from its numeric value; the other fields show their text as
        // received.
        const QString value = i == 3 ? format::money(fmt::number(v)) : json::text(p, lines[i].first);
        m_lines[i]->setText(lines[i].second.arg(value));
        m_lines[i]->setVisible(present);
    }
}

void QuickLookupView::applyBalances(const QJsonObject &data)
{
    const QJsonArray rows = data.value(u"por_local").toArray();
    m_balanceModel->setRows(rows);
    m_balances->setEmpty(rows.isEmpty());
    const double total = num(data, "saldo_total");
    m_total->setText(format::quantity(total));
    // The total's tone comes from the same format::balanceTone rule as the Saldo column.
    setTone(m_total, format::balanceTone(total));
}

bool QuickLookupView::isLoading() const
{
    return m_batch->isLoading();
}

bool QuickLookupView::hintShown() const
{
    // isVisibleTo(this) reports whether the hint would show inside this view, so the answer holds
    // even while the view itself is hidden.
    return m_hint->isVisibleTo(this);
}

QString QuickLookupView::errorText() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

QStringList QuickLookupView::cardLines() const
{
    QStringList out{m_name->text(), m_code->text()};
    // Only the lines that applyProduct left visible are returned; hidden ones are skipped.
    for (QLabel *line : m_lines) {
        if (line->isVisibleTo(m_card))
            out << line->text();
    }
    return out;
}

QString QuickLookupView::totalText() const
{
    return m_total->text();
}

void QuickLookupView::updateState()
{
    const bool loading = m_batch->isLoading();
    // A connection error is shown only while a product is picked; once the pick is cleared, the
    // error is hidden.
    const QString error = m_shown ? m_batch->connectionError() : QString();
    m_loading->setVisible(loading);
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // The hint shows when nothing is picked, nothing is loading and fewer than two non-blank
    // characters are typed: "a" keeps it, "ab" hides it.
    m_hint->setVisible(!m_shown && !loading && m_picker->edit()->text().trimmed().size() < 2);
    // The card and both panels show only while a product is picked.
    for (DashboardPanel *panel : {m_card, m_balances, m_movements})
        panel->setVisible(m_shown);
}

} // namespace orvala::inventory
