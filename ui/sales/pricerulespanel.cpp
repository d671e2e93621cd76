/*
 * Builds the adjustment-rule table shown under one price table's row. ruleColumns defines six
 * columns, and the constructor hands them, with the loading, empty and error texts, to
 * RowTablePanel. It then loads the "formulas" array answered by the catalogue's tbprcFormulas
 * command for the given table code. The payment-form and term cells fall back to an italic
 * "Qualquer" when blank. The operation cell is a badge whose arrow and tone both come from the
 * row's direction code, while its label comes from the direction's text.
 */
#include "ui/sales/pricerulespanel.h"

#include "ui/sales/pricetabletexts.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"

namespace orvala::sales {

namespace {

// A form or term name, or "Qualquer" (in italics) when the rule holds for any.
JsonColumn anyOr(const QString &header, const QString &field)
{
    // Kept as Latin-1 bytes because json::text takes a char pointer; both lambdas capture this
    // same copy, so it outlives the function.
    const QByteArray name = field.toLatin1();
    JsonColumn c = col::text(header, field);
    c.format = [name](const QJsonObject &r) {
        const QString text = json::text(r, name.constData()).trimmed();
        return text.isEmpty() ? QStringLiteral("Qualquer") : text;
    };
    // Uses the same trimmed-empty test as the text, so only the "Qualquer" cells are italic; a
    // whitespace-only name counts as blank.
    c.italic = [name](const QJsonObject &r) { return json::text(r, name.constData()).trimmed().isEmpty(); };
    c.sortable = false;
    return c;
}

QList<JsonColumn> ruleColumns()
{
    JsonColumn operation = col::computed(
        QStringLiteral("Operação"), QStringLiteral("tipvlr"),
        [](const QJsonObject &r) -> QString {
            // The arrow comes from the code field and the label from the text field: a code of "C"
            // gives "↑ " before the tipvlr text, and any other code, including a missing one,
            // gives "↓ ".
            const QString arrow =
                prices::isIncrease(r.value(u"tipvlr_cod")) ? QStringLiteral("↑ ") : QStringLiteral("↓ ");
            return arrow + json::textOrDash(r, "tipvlr");
        },
        ColumnKind::Badge);
    // The tone follows the same test as the arrow, so an upward arrow is always Success and a
    // downward one Danger.
    operation.tone = [](const QJsonObject &r) -> Tone {
        return prices::isIncrease(r.value(u"tipvlr_cod")) ? Tone::Success : Tone::Danger;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    JsonColumn amount =
        col::computed(QStringLiteral("Valor"), QStringLiteral("updvlr"), [](const QJsonObject &r) -> QString {
            // A tipfnc_cod of 1 (number or text) formats updvlr as a two-decimal percentage; any
            // other kind formats it as money.
            return prices::value(fmt::number(r.value(u"updvlr")), prices::isPercentage(r.value(u"tipfnc_cod")));
        });
    amount.alignment = right;
    JsonColumn discount = col::computed(QStringLiteral("Dsc. Máx."), QStringLiteral("dscmax"),
                                        [](const QJsonObject &r) { return prices::discount(r.value(u"dscmax")); });
    discount.alignment = right;
    JsonColumn special =
        col::computed(QStringLiteral("Esp."), QStringLiteral("calcesp"), [](const QJsonObject &r) -> QString {
            // Only a JSON boolean true shows "Sim"; a text or number value reads as false and
            // shows the dash.
            return r.value(u"calcesp").toBool() ? QStringLiteral("Sim") : QStringLiteral("—");
        });
    QList<JsonColumn> columns{anyOr(QStringLiteral("Forma de Pgto"), QStringLiteral("nomefrm")),
                              anyOr(QStringLiteral("Prazo"), QStringLiteral("nomeprz")),
                              operation,
                              amount,
                              discount,
                              special};
    // Every column, including the two built by anyOr, ends up unsortable.
    for (JsonColumn &c : columns)
        c.sortable = false;
    return columns;
}

} // namespace

PriceRulesPanel::PriceRulesPanel(CommandCatalogue &catalogue, const QJsonValue &cod, QWidget *parent)
    : RowTablePanel(QStringLiteral("priceRules"), ruleColumns(),
                    {QStringLiteral("Carregando regras..."),
                     QStringLiteral("Nenhuma regra de ajuste cadastrada para esta tabela."),
                     QStringLiteral("Erro ao carregar")},
                    parent)
{
    setObjectName(QStringLiteral("priceRulesPanel"));
    // The rows are taken from the answer's "formulas" field.
    load(catalogue.tbprcFormulas(cod), QStringLiteral("formulas"));
}

} // namespace orvala::sales
