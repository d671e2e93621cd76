/*
 * Builds one quotation item as a card with a clickable header and a body that starts hidden. The
 * constructor picks the best offer with bestOffer and shows it on the right of the header, or
 * shows "Sem ofertas" when there is none. The body holds either an empty-state label or a
 * read-only table of the offers, where the best row is toned and its supplier gets the prefix
 * "MELHOR · ". Clicking the header only emits toggled; the owner decides what to do and calls
 * setOpen, which shows or hides the body and flips the arrow.
 */
#include "ui/purchasing/quotationitementry.h"

#include "ui/purchasing/bestoffer.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/tablefit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::purchasing {

namespace {

// These labels sit on top of the header button. Letting mouse events pass through them means a
// click anywhere on the header reaches the button and emits toggled.
QLabel *passive(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// An offer with no price shows a dash instead of a formatted zero.
QString priceText(const std::optional<double> &price)
{
    return price ? fmt::money(*price) : QStringLiteral("—");
}

} // namespace

QuotationItemEntry::QuotationItemEntry(const QJsonObject &item, QWidget *parent) : QFrame(parent), m_item(item)
{
    setObjectName(QStringLiteral("quotationItem"));
    setProperty("role", QStringLiteral("card"));
    const QJsonArray offers = item.value(u"ofertas").toArray();
    // m_best is an index into offers, or negative when no offer is chosen. Both the header and the
    // table's tone check it with >= 0.
    m_best = bestOffer(offers);
    const double quantity = fmt::number(item.value(u"qtde"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QPushButton(this);
    m_header->setObjectName(QStringLiteral("quotationItemHeader"));
    m_header->setFlat(true);
    m_header->setCursor(Qt::PointingHandCursor);
    // The layout is installed inside the button itself, so the name, summary, best offer and arrow
    // all become part of the clickable header.
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(12, 8, 12, 8);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    QLabel *name =
        passive(plainLabel(json::textOrDash(item, "nomeprod"), m_header, QStringLiteral("quotationItemName")));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    left->addWidget(name);
    // trimmed drops the trailing space when "und" is empty, so the text is "Qtde: <qty>" with no
    // space after it. With two offers the text then gains " · 2 oferta(s)".
    QString line = QStringLiteral("Qtde: %1 %2").arg(fmt::quantity(quantity), json::text(item, "und")).trimmed();
    if (!offers.isEmpty())
        line += QStringLiteral(" · %1 oferta(s)").arg(offers.size());
    QLabel *summary = passive(plainLabel(line, m_header, QStringLiteral("quotationItemSummary")));
    summary->setProperty("tone", QStringLiteral("secondary"));
    left->addWidget(summary);
    head->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    if (m_best >= 0) {
        const QJsonObject best = offers.at(m_best).toObject();
        QLabel *caption = passive(plainLabel(QStringLiteral("Melhor oferta"), m_header));
        caption->setProperty("tone", QStringLiteral("muted"));
        caption->setProperty("textSize", QStringLiteral("small"));
        right->addWidget(caption, 0, Qt::AlignRight);
        QLabel *price =
            passive(plainLabel(priceText(offerPrice(best)), m_header, QStringLiteral("quotationItemBestPrice")));
        price->setProperty("tone", QStringLiteral("success"));
        price->setStyleSheet(QStringLiteral("font-weight: 600;"));
        right->addWidget(price, 0, Qt::AlignRight);
        QLabel *who = passive(
            plainLabel(json::textOrDash(best, "nomefrn"), m_header, QStringLiteral("quotationItemBestSupplier")));
        who->setProperty("tone", QStringLiteral("secondary"));
        right->addWidget(who, 0, Qt::AlignRight);
    } else {
        QLabel *none =
            passive(plainLabel(QStringLiteral("Sem ofertas"), m_header, QStringLiteral("quotationItemNone")));
        none->setProperty("tone", QStringLiteral("muted"));
        right->addWidget(none, 0, Qt::AlignRight);
    }
    head->addLayout(right);
    m_arrow = passive(plainLabel(QStringLiteral("▸"), m_header, QStringLiteral("quotationItemArrow")));
    head->addWidget(m_arrow);
    // The button does not take its size from the child layout, so its minimum height is set from
    // the layout's hint to keep the labels from being clipped.
    m_header->setMinimumHeight(head->sizeHint().height());
    layout->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("quotationItemBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(12, 0, 12, 10);
    // The header shows "Sem ofertas" whenever m_best is negative, which can happen with a
    // non-empty offer list. In that case this branch still builds the table, but isBest marks no
    // row.
    if (offers.isEmpty()) {
        QLabel *empty = plainLabel(QStringLiteral("Nenhuma oferta recebida para este item."), m_body,
                                   QStringLiteral("quotationItemEmpty"));
        empty->setProperty("tone", QStringLiteral("muted"));
        body->addWidget(empty);
    } else {
        const int bestIndex = m_best;
        // isBest compares each row's "id" with the best offer's "id", not with its position, so
        // every offer whose id equals the best one's is marked.
        auto isBest = [offers, bestIndex](const QJsonObject &r) {
            return bestIndex >= 0 && r.value(u"id") == offers.at(bestIndex).toObject().value(u"id");
        };
        // The same bestTone colours the supplier column, both price columns and, through
        // setRowTone, the whole row.
        auto bestTone = [isBest](const QJsonObject &r) { return isBest(r) ? Tone::Success : Tone::Neutral; };
        const auto rightAlign = Qt::AlignRight | Qt::AlignVCenter;
        m_model = new JsonTableModel(
            {
                JsonColumn(
                    QStringLiteral("Fornecedor"), QStringLiteral("nomefrn"),
                    [isBest](const QJsonObject &r) {
                        const QString name = json::textOrDash(r, "nomefrn");
                        return isBest(r) ? QStringLiteral("MELHOR · ") + name : name;
                    },
                    false, {}, bestTone),
                JsonColumn(QStringLiteral("Contato"), QStringLiteral("contatofrn"),
                           [](const QJsonObject &r) {
                               QStringList lines;
                               // Contact and phone each get their own line, and only when they are
                               // non-blank. If both are blank the cell is empty, not a dash.
                               for (const char *field : {"contatofrn", "fonefrn"}) {
                                   if (!json::text(r, field).trimmed().isEmpty())
                                       lines << json::text(r, field).trimmed();
                               }
                               return lines.join(u'\n');
                           }),
                JsonColumn(QStringLiteral("Pagamento"), QStringLiteral("codicaopgto"),
                           [](const QJsonObject &r) { return json::textOrDash(r, "codicaopgto"); }),
                JsonColumn(QStringLiteral("Entrega"), QStringLiteral("dtaent"),
                           [](const QJsonObject &r) { return fmt::date(json::text(r, "dtaent")); }),
                JsonColumn(
                    QStringLiteral("Vl. Unit."), QStringLiteral("vlrunit"),
                    [](const QJsonObject &r) { return priceText(offerPrice(r)); }, false, {}, bestTone, rightAlign),
                JsonColumn(
                    QStringLiteral("Vl. Total"), QStringLiteral("vlrtotal"),
                    [quantity](const QJsonObject &r) {
                        // The shown total is the unit price times the item's quantity; for
                        // example, 12.50 × 4 gives 50.00 formatted as money. The column's key is
                        // "vlrtotal", but that field is not read to produce the text.
                        const std::optional<double> price = offerPrice(r);
                        return price ? fmt::money(*price * quantity) : QStringLiteral("—");
                    },
                    false, {}, bestTone, rightAlign),
            },
            this);
        m_model->setRowTone(bestTone);
        m_model->setRows(offers);
        m_table = new QTableView(m_body);
        m_table->setObjectName(QStringLiteral("quotationOffers"));
        m_table->setModel(m_model);
        m_table->setAlternatingRowColors(true);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setSelectionMode(QAbstractItemView::NoSelection);
        m_table->verticalHeader()->hide();
        m_table->setWordWrap(true);
        // Columns are first sized to their content, then column 0 (Fornecedor) stretches to take
        // the leftover width. Rows are resized after that, so wrapped text is measured at the
        // final column widths.
        m_table->resizeColumnsToContents();
        m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        m_table->resizeRowsToContents();
        // The table gets a fixed height from heightForRows, which is called only after the rows
        // have been resized.
        m_table->setFixedHeight(heightForRows(m_table));
        body->addWidget(m_table);
    }
    layout->addWidget(m_body);
    // Every entry starts closed, which matches m_open being false and the "▸" arrow.
    m_body->hide();
    // The click is only re-emitted as toggled; the entry never opens itself.
    connect(m_header, &QPushButton::clicked, this, &QuotationItemEntry::toggled);
}

void QuotationItemEntry::setOpen(bool open)
{
    // setOpen does not emit toggled, so the dialog calling it from toggleEntry does not set off
    // another toggle.
    m_open = open;
    m_body->setVisible(open);
    m_arrow->setText(open ? QStringLiteral("▾") : QStringLiteral("▸"));
}

} // namespace orvala::purchasing
