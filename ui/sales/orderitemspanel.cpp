/*
 * Lists the items of one sales order inside a RowTablePanel and shows their total once the rows
 * arrive. The constructor defines the columns and adds a disabled edit button and a hidden total
 * label. It then starts the pdvListarItens request, naming itens as the field that holds the rows.
 * The rowsShown override sums vlrtot from the base class model into the label.
 */
#include "ui/sales/orderitemspanel.h"

#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

// Reads the field through fmt::number and formats the result as money.
QString moneyOf(const QJsonObject &row, const char *name)
{
    return fmt::money(fmt::number(row.value(QLatin1StringView(name))));
}

QList<JsonColumn> itemColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each entry fills JsonColumn members positionally: header, field, format, then false, two
    // empty members and the right alignment.
    return {
        {QStringLiteral("Produto"), QStringLiteral("nome")},
        {QStringLiteral("Código"), QStringLiteral("codbrras"),
         [](const QJsonObject &r) {
             const QString bar = text(r, "codbrras");
             // A blank barcode falls back to the internal product code.
             return bar.trimmed().isEmpty() ? text(r, "codprod") : bar;
         }},
        {QStringLiteral("Qtde"),
         QStringLiteral("qtde"),
         [](const QJsonObject &r) {
             const QJsonValue qtde = r.value(u"qtde");
             // A numeric quantity uses Brazilian formatting with up to 12 significant digits, so
             // 2.5 gives "2,5"; a non-numeric value is shown as sent. The trim removes the
             // trailing space when unidade is empty.
             const QString amount =
                 qtde.isDouble() ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qtde.toDouble(), 'g', 12)
                                 : text(r, "qtde");
             return QString(amount + u' ' + text(r, "unidade")).trimmed();
         },
         false,
         {},
         {},
         right},
        {QStringLiteral("Unit."),
         QStringLiteral("vlrunit"),
         [](const QJsonObject &r) { return moneyOf(r, "vlrunit"); },
         false,
         {},
         {},
         right},
        {QStringLiteral("Desc."),
         QStringLiteral("vlrdsc"),
         [](const QJsonObject &r) {
             // A zero, negative or non-numeric discount shows a dash instead of a money value.
             return fmt::number(r.value(u"vlrdsc")) > 0 ? moneyOf(r, "vlrdsc") : QStringLiteral("—");
         },
         false,
         {},
         {},
         right},
        {QStringLiteral("Total"),
         QStringLiteral("vlrtot"),
         [](const QJsonObject &r) { return moneyOf(r, "vlrtot"); },
         false,
         {},
         {},
         right},
    };
}

} // namespace

OrderItemsPanel::OrderItemsPanel(CommandCatalogue &catalogue, const QJsonValue &codvnd, QWidget *parent)
    : RowTablePanel(QStringLiteral("orderItems"), itemColumns(),
                    {QStringLiteral("Carregando itens…"), QStringLiteral("Nenhum item neste pedido"),
                     QStringLiteral("Erro ao carregar itens")},
                    parent)
{
    setObjectName(QStringLiteral("orderItemsPanel"));
    auto *bottom = new QHBoxLayout;
    m_edit = new QPushButton(QStringLiteral("✏️ Editar pedido"), this);
    m_edit->setObjectName(QStringLiteral("orderEditButton"));
    m_edit->setEnabled(false);
    m_edit->setToolTip(QStringLiteral("Em breve"));
    m_total = plainLabel({}, this, QStringLiteral("orderItemsTotal"));
    m_total->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_total->hide();
    bottom->addWidget(m_edit);
    bottom->addStretch();
    bottom->addWidget(m_total);
    panelLayout()->addLayout(bottom);
    // The request starts last, after m_total exists, because rowsShown writes to that label.
    load(catalogue.pdvListarItens(codvnd), QStringLiteral("itens"));
}

void OrderItemsPanel::rowsShown(const QJsonArray &rows)
{
    // The total is taken from the model rather than from `rows`, so it covers every row the model
    // holds.
    Q_UNUSED(rows);
    m_total->setText(QStringLiteral("Total  ") + fmt::money(model()->sum(QStringLiteral("vlrtot"))));
    m_total->show();
}

} // namespace orvala::sales
