#include "ui/sales/pricerulespanel.h"

#include "ui/sales/pricetabletexts.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

// A form or term name, or "Qualquer" (in italics) when the rule holds for any.
JsonColumn anyOr(const QString &header, const QString &field)
{
    const QByteArray name = field.toLatin1();
    JsonColumn c = col::text(header, field);
    c.format = [name](const QJsonObject &r) {
        const QString text = json::text(r, name.constData()).trimmed();
        return text.isEmpty() ? QStringLiteral("Qualquer") : text;
    };
    c.italic = [name](const QJsonObject &r) { return json::text(r, name.constData()).trimmed().isEmpty(); };
    c.sortable = false;
    return c;
}

QList<JsonColumn> ruleColumns()
{
    JsonColumn operation = col::computed(
        QStringLiteral("Operação"), QStringLiteral("tipvlr"),
        [](const QJsonObject &r) -> QString {
            const QString arrow =
                prices::isIncrease(r.value(u"tipvlr_cod")) ? QStringLiteral("↑ ") : QStringLiteral("↓ ");
            return arrow + json::textOrDash(r, "tipvlr");
        },
        ColumnKind::Badge);
    operation.tone = [](const QJsonObject &r) -> Tone {
        return prices::isIncrease(r.value(u"tipvlr_cod")) ? Tone::Success : Tone::Danger;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    JsonColumn amount =
        col::computed(QStringLiteral("Valor"), QStringLiteral("updvlr"), [](const QJsonObject &r) -> QString {
            return prices::value(fmt::number(r.value(u"updvlr")), prices::isPercentage(r.value(u"tipfnc_cod")));
        });
    amount.alignment = right;
    JsonColumn discount = col::computed(QStringLiteral("Dsc. Máx."), QStringLiteral("dscmax"),
                                        [](const QJsonObject &r) { return prices::discount(r.value(u"dscmax")); });
    discount.alignment = right;
    JsonColumn special =
        col::computed(QStringLiteral("Esp."), QStringLiteral("calcesp"), [](const QJsonObject &r) -> QString {
            return r.value(u"calcesp").toBool() ? QStringLiteral("Sim") : QStringLiteral("—");
        });
    QList<JsonColumn> columns{anyOr(QStringLiteral("Forma de Pgto"), QStringLiteral("nomefrm")),
                              anyOr(QStringLiteral("Prazo"), QStringLiteral("nomeprz")),
                              operation,
                              amount,
                              discount,
                              special};
    for (JsonColumn &c : columns)
        c.sortable = false;
    return columns;
}

} // namespace

PriceRulesPanel::PriceRulesPanel(CommandCatalogue &catalogue, const QJsonValue &cod, QWidget *parent)
    : DetailPanel(parent)
{
    setObjectName(QStringLiteral("priceRulesPanel"));
    m_model = new JsonTableModel(ruleColumns(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_status = plainLabel(QStringLiteral("Carregando regras..."), this, QStringLiteral("priceRulesStatus"));
    m_status->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(m_status);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("priceRulesTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ListDelegate({}, m_table));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->hide();
    layout->addWidget(m_table);

    request(0, catalogue.tbprcFormulas(cod), [this](const Result<QJsonValue> &r) { show(r); });
}

QString PriceRulesPanel::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

void PriceRulesPanel::show(const Result<QJsonValue> &result)
{
    const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao carregar"));
    if (!answer.ok()) {
        m_status->setText(answer.errorText().isEmpty() ? QStringLiteral("Erro") : answer.errorText());
        m_status->setProperty("tone", QStringLiteral("danger"));
        m_status->style()->unpolish(m_status);
        m_status->style()->polish(m_status);
        return;
    }
    const QJsonArray rules = answer.list(QStringLiteral("formulas"));
    m_model->setRows(rules);
    if (rules.isEmpty()) {
        m_status->setText(QStringLiteral("Nenhuma regra de ajuste cadastrada para esta tabela."));
        return;
    }
    m_status->hide();
    m_table->show();
    m_table->resizeColumnsToContents();
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + m_table->verticalHeader()->length()
                            + 2 * m_table->frameWidth() + 2);
}

} // namespace orvala::sales
