/*
 * Shows a product's stock by location and lets the operator set a desired balance. The constructor
 * builds two cards, the balance table fed by a LoadSlot and the adjustment form, and wires every
 * state change to refresh. refresh alone decides what is visible, enabled and toned. reload fills
 * m_total and m_locations from the server; apply sends the adjustment, and on success clears the
 * form and calls reload so the new total shows. The live preview is recomputed in refresh from the
 * typed text and m_total, so it stays hidden until a balance has loaded.
 */
#include "ui/inventory/productstockpanel.h"

#include "ui/inventory/inventoryformats.h"
#include "ui/inventory/productrecord.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/styleproperty.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

// Tones are applied through a dynamic "tone" style property, so the stylesheet, not this code,
// picks the colours.
void setTone(QLabel *label, Tone tone)
{
    setStyleProperty(label, "tone", toneStyleName(tone));
}

QLabel *heading(const QString &text, const char *name, QWidget *parent)
{
    QLabel *label = plainLabel(text, name, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Replaces the number column's text with format::quantity. Only a column built with toned true
// also gets a tone from format::balanceTone, and here that is the "Saldo" column alone.
JsonColumn quantityColumn(const QString &header, const QString &field, bool toned)
{
    JsonColumn c = col::number(header, field, 3);
    c.format = [field](const QJsonObject &row) { return format::quantity(fmt::number(row.value(field))); };
    if (toned)
        c.tone = [field](const QJsonObject &row) { return format::balanceTone(fmt::number(row.value(field))); };
    return c;
}

} // namespace

ProductStockPanel::ProductStockPanel(CommandCatalogue &catalogue, qint64 product, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_product(product)
{
    setObjectName(QStringLiteral("productStockPanel"));
    auto *layout = new QVBoxLayout(this);

    auto *balanceCard = new QFrame(this);
    balanceCard->setProperty("role", QStringLiteral("card"));
    auto *balance = new QVBoxLayout(balanceCard);
    auto *top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Saldo Atual"), "stockBalanceTitle", balanceCard), 1);
    m_reload = new QPushButton(QStringLiteral("Atualizar"), balanceCard);
    m_reload->setObjectName(QStringLiteral("stockReload"));
    top->addWidget(m_reload);
    balance->addLayout(top);
    m_loading = plainLabel(QStringLiteral("Carregando..."), "stockLoading", balanceCard, "muted");
    balance->addWidget(m_loading);
    m_loadError = plainLabel({}, "stockLoadError", balanceCard, "danger");
    m_loadError->setWordWrap(true);
    balance->addWidget(m_loadError);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(plainLabel(QStringLiteral("Total Geral"), "stockTotalCaption", balanceCard, "secondary"));
    m_totalLabel = plainLabel(QStringLiteral("—"), "stockTotal", balanceCard);
    QFont big = m_totalLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_totalLabel->setFont(big);
    totalRow->addWidget(m_totalLabel);
    totalRow->addStretch();
    balance->addLayout(totalRow);
    JsonColumn place = col::name(QStringLiteral("Local"), QStringLiteral("locnome"));
    // A location with a blank or whitespace-only name is shown by its code, e.g. codlcstq 4
    // becomes "Local 4".
    place.format = [](const QJsonObject &row) {
        const QString name = json::text(row, "locnome").trimmed();
        return name.isEmpty() ? QStringLiteral("Local %1").arg(json::text(row, "codlcstq")) : name;
    };
    m_model =
        new JsonTableModel({place, quantityColumn(QStringLiteral("Entradas"), QStringLiteral("total_entrada"), false),
                            quantityColumn(QStringLiteral("Saídas"), QStringLiteral("total_saida"), false),
                            quantityColumn(QStringLiteral("Saldo"), QStringLiteral("saldo"), true)},
                           this);
    m_table = new QTableView(balanceCard);
    m_table->setObjectName(QStringLiteral("stockTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ListDelegate({}, m_table));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column sizes to its contents except the first, the location name, which takes the
    // spare width.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMinimumHeight(140);
    balance->addWidget(m_table);
    m_none = plainLabel(QStringLiteral("Sem movimentações registradas"), "stockNone", balanceCard, "muted");
    balance->addWidget(m_none);
    layout->addWidget(balanceCard);

    auto *adjustCard = new QFrame(this);
    adjustCard->setProperty("role", QStringLiteral("card"));
    auto *adjust = new QVBoxLayout(adjustCard);
    adjust->addWidget(heading(QStringLiteral("Ajuste de Saldo"), "stockAdjustTitle", adjustCard));
    QLabel *explain = plainLabel(QStringLiteral("Informe o saldo desejado. O sistema calcula a diferença e lança um "
                                                "ajuste automático em Movimentações."),
                                 "stockAdjustNote", adjustCard, "muted");
    explain->setWordWrap(true);
    adjust->addWidget(explain);
    auto *form = new QFormLayout;
    m_desired = new QLineEdit(adjustCard);
    m_desired->setObjectName(QStringLiteral("stockDesired"));
    m_desired->setPlaceholderText(QStringLiteral("Ex: 100"));
    m_desired->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_motive = new QLineEdit(adjustCard);
    m_motive->setObjectName(QStringLiteral("stockMotive"));
    m_motive->setPlaceholderText(QStringLiteral("Ex: Inventário físico"));
    form->addRow(QStringLiteral("Saldo Desejado *"), m_desired);
    form->addRow(QStringLiteral("Motivo (opcional)"), m_motive);
    adjust->addLayout(form);
    m_preview = plainLabel({}, "stockPreview", adjustCard);
    adjust->addWidget(m_preview);
    m_error = plainLabel({}, "stockError", adjustCard, "danger");
    m_error->setWordWrap(true);
    adjust->addWidget(m_error);
    m_success = plainLabel({}, "stockSuccess", adjustCard, "success");
    m_success->setWordWrap(true);
    adjust->addWidget(m_success);
    m_apply = new QPushButton(QStringLiteral("Aplicar Ajuste"), adjustCard);
    m_apply->setObjectName(QStringLiteral("stockApply"));
    m_apply->setProperty("variant", QStringLiteral("primary"));
    adjust->addWidget(m_apply, 0, Qt::AlignRight);
    layout->addWidget(adjustCard);
    layout->addStretch();

    // The slot holds the loading and error state of the balance request. Its stateChanged drives
    // refresh, so the loading label, reload button and error text follow it.
    m_load = new LoadSlot(this, QStringLiteral("Erro ao carregar saldo"));
    connect(m_load, &LoadSlot::stateChanged, this, &ProductStockPanel::refresh);
    connect(m_reload, &QPushButton::clicked, this, &ProductStockPanel::reload);
    connect(m_apply, &QPushButton::clicked, this, &ProductStockPanel::apply);
    connect(m_desired, &QLineEdit::returnPressed, this, &ProductStockPanel::apply);
    // textEdited fires only for operator typing, not for the clear() after a successful
    // adjustment. So the success message survives that clear, while any new typing removes stale
    // messages.
    connect(m_desired, &QLineEdit::textEdited, this, [this] { setMessages({}, {}); });
    // textChanged covers both typing and clear(), so the preview and the apply button's enabled
    // state follow every change.
    connect(m_desired, &QLineEdit::textChanged, this, &ProductStockPanel::refresh);
    // Sets the initial state before any load: the total shows "—", the preview and messages are
    // hidden and the apply button is disabled.
    refresh();
}

void ProductStockPanel::reload()
{
    // The first lambda starts the request and the second runs only on a successful answer. The
    // model gets the same rows kept in m_locations, so locations() matches the table.
    m_load->load([this] { return m_catalogue.estoqueSaldoPorLocal(m_product); },
                 [this](const ServerAnswer &answer) {
                     m_total = fmt::number(answer.data().value(u"saldo_total"));
                     m_locations = answer.list(QStringLiteral("por_local"));
                     m_model->setRows(m_locations);
                 });
}

void ProductStockPanel::apply()
{
    // Stops a second request while one is pending and ignores an empty entry, since Enter in the
    // field reaches here even while the button is disabled.
    if (m_adjusting || m_desired->text().trimmed().isEmpty())
        return;
    setMessages({}, {});
    const std::optional<double> wanted = fmt::parseNumber(m_desired->text());
    if (!wanted) {
        setMessages(QStringLiteral("Informe um valor numérico válido"), {});
        return;
    }
    // The server receives the parsed number, not the typed text; the motive is added only when it
    // is not blank.
    QJsonObject params{{QStringLiteral("codprd"), m_product}, {QStringLiteral("slddesejado"), *wanted}};
    const QString motive = m_motive->text().trimmed();
    if (!motive.isEmpty())
        params.insert(QStringLiteral("motivo"), motive);
    m_adjusting = true;
    // Setting m_adjusting and refreshing before the request disables the button and shows
    // "Ajustando..." while it runs.
    refresh();
    whenReady(this, m_catalogue.estoqueAjustarSaldo(params), [this](const Result<QJsonValue> &result) {
        m_adjusting = false;
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao ajustar saldo"));
        if (answer.ok()) {
            // The server's own "message" is preferred; an empty one falls back to the fixed
            // success text.
            const QString message = result.value.toObject().value(u"message").toString();
            m_desired->clear();
            m_motive->clear();
            setMessages({}, message.isEmpty() ? QStringLiteral("Saldo ajustado com sucesso!") : message);
            // Fetches the balance again after the adjustment, which updates the total and so the
            // base of the preview.
            reload();
        } else {
            // An answer with no error text still shows "Erro", so a failure always leaves a
            // message.
            setMessages(answer.errorText().isEmpty() ? QStringLiteral("Erro") : answer.errorText(), {});
        }
        refresh();
    });
}

// Both texts are always replaced together; refresh then shows only the non-empty ones.
void ProductStockPanel::setMessages(const QString &error, const QString &success)
{
    m_error->setText(error);
    m_success->setText(success);
    refresh();
}

QString ProductStockPanel::errorText() const
{
    return m_error->text();
}

QString ProductStockPanel::successText() const
{
    return m_success->text();
}

QString ProductStockPanel::previewText() const
{
    // isVisibleTo(this) checks the label's own visibility within the panel, so the result holds
    // even while the panel itself is not on screen. A hidden preview reads as empty.
    return m_preview->isVisibleTo(this) ? m_preview->text() : QString();
}

void ProductStockPanel::refresh()
{
    const bool loading = m_load->isLoading();
    m_loading->setVisible(loading);
    m_reload->setEnabled(!loading);
    m_loadError->setText(m_load->errorText());
    m_loadError->setVisible(m_load->hasError());
    // Without a loaded total the label keeps its previous text, which is "—" until the first
    // successful load.
    if (m_total) {
        m_totalLabel->setText(format::quantity(*m_total));
        setTone(m_totalLabel, format::balanceTone(*m_total));
    }
    // The "none" note replaces the table only after a load has finished with no rows; before the
    // first load the empty table stays.
    const bool none = m_load->loadedOnce() && m_locations.isEmpty();
    m_none->setVisible(none);
    m_table->setVisible(!none);

    const std::optional<AdjustmentPreview> preview = adjustmentPreview(m_desired->text(), m_total);
    m_preview->setVisible(preview.has_value());
    if (preview) {
        m_preview->setText(preview->text);
        // An exact match and an increase are both toned as success, and a decrease as danger.
        setTone(m_preview, preview->correct ? Tone::Success : preview->difference > 0 ? Tone::Success : Tone::Danger);
    }
    m_error->setVisible(!m_error->text().isEmpty());
    m_success->setVisible(!m_success->text().isEmpty());
    m_apply->setText(m_adjusting ? QStringLiteral("Ajustando...") : QStringLiteral("Aplicar Ajuste"));
    // The button needs no pending request and a non-blank entry; whether the entry parses is
    // checked in apply.
    m_apply->setEnabled(!m_adjusting && !m_desired->text().trimmed().isEmpty());
}

} // namespace orvala::inventory
