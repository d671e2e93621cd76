#include "ui/sales/orderitemspanel.h"

#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

QString moneyOf(const QJsonObject &row, const char *name)
{
    return fmt::money(fmt::number(row.value(QLatin1StringView(name))));
}

} // namespace

OrderItemsPanel::OrderItemsPanel(CommandCatalogue &catalogue, const QJsonValue &codvnd, QWidget *parent)
    : DetailPanel(parent)
{
    setObjectName(QStringLiteral("orderItemsPanel"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_model = new JsonTableModel(
        {
            {QStringLiteral("Produto"), QStringLiteral("nome")},
            {QStringLiteral("Código"), QStringLiteral("codbrras"),
             [](const QJsonObject &r) {
                 const QString bar = text(r, "codbrras");
                 return bar.trimmed().isEmpty() ? text(r, "codprod") : bar;
             }},
            {QStringLiteral("Qtde"),
             QStringLiteral("qtde"),
             [](const QJsonObject &r) {
                 const QJsonValue qtde = r.value(u"qtde");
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
        },
        this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_status = plainLabel(QStringLiteral("Carregando itens…"), this, QStringLiteral("orderItemsStatus"));
    m_status->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(m_status);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("orderItemsTable"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->hide();
    layout->addWidget(m_table);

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
    layout->addLayout(bottom);

    request(0, catalogue.pdvListarItens(codvnd), [this](const Result<QJsonValue> &r) { show(r); });
}

QString OrderItemsPanel::statusText() const
{
    return m_status->isVisibleTo(this) ? m_status->text() : QString();
}

void OrderItemsPanel::show(const Result<QJsonValue> &result)
{
    const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao carregar itens"));
    if (!answer.ok()) {
        m_status->setText(answer.errorText());
        m_status->setProperty("tone", QStringLiteral("danger"));
        m_status->style()->unpolish(m_status);
        m_status->style()->polish(m_status);
        return;
    }
    const QJsonArray items = answer.list(QStringLiteral("itens"));
    m_model->setRows(items);
    if (items.isEmpty()) {
        m_status->setText(QStringLiteral("Nenhum item neste pedido"));
        return;
    }
    m_status->hide();
    m_table->show();
    m_table->resizeColumnsToContents();
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + m_table->verticalHeader()->length()
                            + 2 * m_table->frameWidth() + 2);
    m_total->setText(QStringLiteral("Total  ") + fmt::money(m_model->sum(QStringLiteral("vlrtot"))));
    m_total->show();
}

} // namespace orvala::sales
