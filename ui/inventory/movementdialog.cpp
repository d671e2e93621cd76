/*
 * A form dialog that creates or edits one stock movement: direction (entry or exit), product,
 * stock location, optional movement type, quantity, history and lot. An empty row means a new
 * movement; otherwise the fields are filled from the row and its cod is kept for the update call.
 * Choosing a product or a location calls loadBalance(), which asks the catalogue for the balance
 * of that product at that location and shows it coloured by its sign. save() checks product,
 * location and quantity, builds the request in params() and sends it as a new or a changed
 * movement; saved() tells which.
 */
#include "ui/inventory/movementdialog.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/productsearch.h"
#include "ui/shell/widgets/searchpicker.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/styleproperty.h"
#include "ui/shell/widgets/tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace orvala::inventory {

namespace {

// Reads the field named `key` of a JSON row as a number through fmt::number.
double numberOf(const QJsonObject &row, const char *key)
{
    return fmt::number(row.value(QLatin1String(key)));
}

void setToneProperty(QWidget *w, const QString &tone)
{
    setStyleProperty(w, "tone", tone);
}

} // namespace

MovementDialog::MovementDialog(CommandCatalogue &catalogue, const QJsonObject &row, const QJsonArray &locations,
                               const QJsonArray &types, QWidget *parent)
    : FormDialog(row.isEmpty() ? QStringLiteral("Novo Movimento de Estoque")
                               : QStringLiteral("Editar Movimento #%1").arg(json::text(row, "cod")),
                 {}, row.isEmpty() ? QStringLiteral("Registrar") : QStringLiteral("Salvar"), parent),
      m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("movementDialog"));
    // 0 marks a new movement; params() sends cod only when it is not 0.
    m_cod = row.isEmpty() ? 0 : static_cast<qint64>(numberOf(row, "cod"));

    auto *typeRow = new QWidget(this);
    auto *typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    m_entryButton = new QPushButton(QStringLiteral("↑ Entrada"), typeRow);
    m_entryButton->setObjectName(QStringLiteral("movementEntry"));
    m_exitButton = new QPushButton(QStringLiteral("↓ Saída"), typeRow);
    m_exitButton->setObjectName(QStringLiteral("movementExit"));
    // Each shows in its colour while chosen.
    m_entryButton->setProperty("tone", QStringLiteral("success"));
    m_exitButton->setProperty("tone", QStringLiteral("danger"));
    // Both buttons are checkable; setEntry() keeps exactly one of them checked.
    for (QPushButton *b : {m_entryButton, m_exitButton}) {
        b->setCheckable(true);
        typeLayout->addWidget(b, 1);
    }
    addField(QStringLiteral("Tipo"), typeRow);

    auto *productBox = new QWidget(this);
    auto *productLayout = new QVBoxLayout(productBox);
    productLayout->setContentsMargins(0, 0, 0, 0);
    m_chosen = new QWidget(productBox);
    auto *chosenLayout = new QHBoxLayout(m_chosen);
    chosenLayout->setContentsMargins(0, 0, 0, 0);
    m_productName = plainLabel({}, m_chosen, QStringLiteral("movementProductName"));
    m_productName->setWordWrap(true);
    auto *clear = new QPushButton(QStringLiteral("Trocar"), m_chosen);
    clear->setObjectName(QStringLiteral("movementProductClear"));
    clear->setToolTip(QStringLiteral("Escolher outro produto"));
    chosenLayout->addWidget(m_productName, 1);
    chosenLayout->addWidget(clear);
    m_picker = new SearchPicker(productSearch(catalogue, 10, 1), productBox);
    m_picker->setObjectName(QStringLiteral("movementProductPicker"));
    productLayout->addWidget(m_chosen);
    productLayout->addWidget(m_picker);
    // The box shows either the chosen product's name with its change button or the picker, never
    // both.
    addField(QStringLiteral("Produto"), productBox);

    LookupSelect::Options locationOptions;
    locationOptions.noneLabel = QStringLiteral("— Selecione —");
    m_location = new LookupSelect(locationOptions, this);
    m_location->setObjectName(QStringLiteral("movementLocation"));
    m_location->setOptions(locations);
    addField(QStringLiteral("Local de Estoque"), m_location);
    m_balance = plainLabel({}, this, QStringLiteral("movementBalance"));
    m_balance->hide();
    body()->addWidget(m_balance);
    // The balance request runs through this slot, which loadBalance() cancels before each new
    // request.
    m_balanceSlot = new LoadSlot(this);

    LookupSelect::Options typeOptions;
    // Movement types are matched by their "id" field, and none is value 0.
    typeOptions.valueField = QStringLiteral("id");
    typeOptions.noneLabel = QStringLiteral("— Nenhum —");
    m_type = new LookupSelect(typeOptions, this);
    m_type->setObjectName(QStringLiteral("movementType"));
    m_type->setOptions(types);
    addField(QStringLiteral("Tipo de Movimento (opcional)"), m_type);

    m_quantity = new QLineEdit(QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("movementQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addField(QStringLiteral("Quantidade"), m_quantity);
    m_history = new QLineEdit(this);
    m_history->setObjectName(QStringLiteral("movementHistory"));
    m_history->setPlaceholderText(QStringLiteral("Opcional"));
    m_history->setMaxLength(200);
    addField(QStringLiteral("Histórico"), m_history);
    m_lot = new QLineEdit(this);
    m_lot->setObjectName(QStringLiteral("movementLot"));
    m_lot->setPlaceholderText(QStringLiteral("Opcional"));
    m_lot->setMaxLength(40);
    addField(QStringLiteral("Lote"), m_lot);

    connect(m_entryButton, &QPushButton::clicked, this, [this] { setEntry(true); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { setEntry(false); });
    connect(clear, &QPushButton::clicked, this, [this] { clearProduct(); });
    connect(m_picker, &SearchPicker::picked, this, [this](const QJsonObject &product) {
        chooseProduct(static_cast<qint64>(fmt::number(product.value(u"cod"))), json::text(product, "nome"));
    });
    connect(m_location, &LookupSelect::edited, this, [this] { loadBalance(); });
    // The draft is kept per record: one shared key for new movements, the cod for an edited one.
    keepDraft(m_cod == 0 ? FormDraft::kNewRecord : QString::number(m_cod));
    // Submitting the form runs save(), which may refuse before anything is sent.
    connect(this, &FormDialog::submitted, this, &MovementDialog::save);

    // A new movement starts as an entry with no product, which shows the picker.
    if (row.isEmpty()) {
        setEntry(true);
        clearProduct();
    } else {
        // A row with a positive qtdent is an entry; any other row is an exit and shows its qtdesda
        // as the quantity.
        const double in = numberOf(row, "qtdent");
        m_entry = in > 0;
        setEntry(m_entry);
        m_quantity->setText(format::quantity(m_entry ? in : numberOf(row, "qtdesda")));
        m_history->setText(json::text(row, "histcmp"));
        m_lot->setText(json::text(row, "lote"));
        // The location is set before chooseProduct(), whose loadBalance() reads it, so an edited
        // movement shows its balance straight away.
        m_location->setValue(row.value(u"codlcstq"));
        chooseProduct(static_cast<qint64>(numberOf(row, "codprd")), json::text(row, "prodnome"));
    }
    // Marks the loaded values as the clean state, so only later edits count as changes.
    markClean();
}

void MovementDialog::setEntry(bool entry)
{
    m_entry = entry;
    m_entryButton->setChecked(entry);
    m_exitButton->setChecked(!entry);
    // A type of the other direction would not fit: back to none.
    m_type->setValue(0);
}

void MovementDialog::chooseProduct(qint64 cod, const QString &name)
{
    m_product = cod;
    m_productName->setText(name);
    // A product code of 0 means none, which shows the picker again.
    m_chosen->setVisible(cod != 0);
    m_picker->setVisible(cod == 0);
    loadBalance();
}

void MovementDialog::clearProduct()
{
    // Empties the picker as well, so the search starts over.
    m_picker->clear();
    m_product = 0;
    m_productName->clear();
    m_chosen->hide();
    m_picker->show();
    loadBalance();
}

void MovementDialog::loadBalance()
{
    // Whatever was shown belonged to the previous choice.
    m_balance->hide();
    // An earlier request is cancelled, so an answer for the previous product or location cannot
    // show.
    m_balanceSlot->cancel();
    const qint64 location = static_cast<qint64>(fmt::number(m_location->value()));
    // Without both a product and a location there is nothing to ask, and the label stays hidden.
    if (m_product == 0 || location == 0)
        return;
    // The product is copied at request time, so the request asks for the choice made now.
    const qint64 product = m_product;
    m_balanceSlot->load(
        [this, product, location] { return m_catalogue.estoqueSaldo(product, location); },
        [this](const ServerAnswer &answer) {
            const QJsonValue saldo = answer.data().value(u"saldo");
            // A missing or null saldo leaves the label hidden.
            if (saldo.isUndefined() || saldo.isNull())
                return;
            const double value = fmt::number(saldo);
            m_balance->setText(QStringLiteral("Saldo atual neste local: %1").arg(format::quantity(value)));
            // Green only for a positive balance; 0 or a negative balance shows in the danger
            // colour.
            setToneProperty(m_balance, value > 0 ? QStringLiteral("success") : QStringLiteral("danger"));
            m_balance->show();
        });
}

QJsonObject MovementDialog::params() const
{
    // A quantity that is not a valid positive number becomes 0 here; save() refuses it before
    // params() is used.
    const double quantity = format::positiveQuantity(m_quantity->text()).value_or(0);
    QJsonObject p{{QStringLiteral("codprd"), m_product},
                  {QStringLiteral("codlcstq"), m_location->value()},
                  {QStringLiteral("qtdent"), m_entry ? quantity : 0.0},
                  {QStringLiteral("qtdesda"), m_entry ? 0.0 : quantity},
                  {QStringLiteral("histcmp"), m_history->text()},
                  {QStringLiteral("lote"), m_lot->text()}};
    const QJsonValue type = m_type->value();
    // A type of 0 means none, and the key is left out of the request.
    if (fmt::number(type) != 0)
        p.insert(QStringLiteral("idtpmv"), type);
    if (m_cod != 0)
        p.insert(QStringLiteral("cod"), m_cod);
    return p;
}

void MovementDialog::save()
{
    clearFieldErrors();
    // Checks product, then location, then quantity, and stops at the first failure with its
    // message.
    if (m_product == 0) {
        setError(QStringLiteral("Selecione o produto"));
        return;
    }
    if (fmt::number(m_location->value()) == 0) {
        setError(QStringLiteral("Selecione o local de estoque"));
        return;
    }
    if (!format::positiveQuantity(m_quantity->text())) {
        setError(format::quantityRefusal());
        setFieldError(m_quantity, format::quantityRefusal());
        return;
    }
    setError({});
    // Read before the request is sent, so saved() reports whether this submission created the
    // movement.
    const bool wasNew = isNew();
    const QJsonObject p = params();
    // A new movement goes to estoqueMvNovo, an existing one to estoqueMvAlterar with its cod in
    // the parameters.
    FormDialog::save(wasNew ? m_catalogue.estoqueMvNovo(p) : m_catalogue.estoqueMvAlterar(p), {},
                     QStringLiteral("Erro ao salvar"), [this, wasNew](const ServerAnswer &) { Q_EMIT saved(wasNew); });
}

} // namespace orvala::inventory
