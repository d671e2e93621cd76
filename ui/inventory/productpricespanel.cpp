/*
 * Lists a product's prices, one per price table, in an unpaged list and edits them in an inline
 * form card below it. The list fetches with produtoListarPrecos; a row whose table code reads as 0
 * is the product's default price. Opening the form rebuilds the table choices so that only tables
 * without a price (plus the one being edited) are offered. Typing any amount recomputes the net
 * cost and possibly the sale price, and Salvar sends produtoSalvarPreco and then reloads the list.
 * setTables supplies the table catalogue, and the form's enabled state serves as its "open" flag.
 */
#include "ui/inventory/productpricespanel.h"

#include "ui/inventory/pricecalc.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

// The form's number fields, in order, with their captions.
const std::pair<const char *, const char *> kFields[] = {
    {"descprc", "Descrição"},
    {"vlrcustounit", "Custo Unitário"},
    {"vlripi", "IPI"},
    {"vlricms", "ICMS"},
    {"vlrfrete", "Frete"},
    {"vlroutros", "Outros"},
    {"vlrcustoliquido", "Custo Líquido (calculado)"},
    {"marckp", "Markup (%)"},
    {"vlrprc", "Preço de Venda"},
};

// Table code 0 stands for the default price throughout the panel: the Tabela column, hasDefault,
// refreshChoices and formValues all rely on it.
qint64 tableOf(const QJsonObject &row)
{
    return static_cast<qint64>(fmt::number(row.value(u"codtbprc")));
}

} // namespace

ProductPricesPanel::ProductPricesPanel(CommandCatalogue &catalogue, qint64 product, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_product(product)
{
    setObjectName(QStringLiteral("productPricesPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    ListSpec spec;
    spec.title = QStringLiteral("Preços");
    spec.noneText = QStringLiteral("Nenhum preço");
    spec.emptyText = QStringLiteral("Nenhum preço cadastrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar preços");
    // The query object is ignored because the list has neither paging nor search; the product code
    // is captured by value.
    spec.fetch = [product](CommandCatalogue &c, const QJsonObject &) { return c.produtoListarPrecos(product); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::None;
    spec.exportable = false;
    spec.placeholderRows = 2;
    spec.refreshBusyText = QStringLiteral("Carregando preços...");
    spec.summary = [](int) { return QString(); };
    JsonColumn table = col::name(QStringLiteral("Tabela"), QStringLiteral("nometbprc"));
    table.format = [](const QJsonObject &row) {
        const QString name = json::text(row, "nometbprc");
        // Example: a row with codtbprc 0 and nometbprc "Varejo" shows "Varejo · padrão".
        return tableOf(row) == 0 ? name + QStringLiteral(" · padrão") : name;
    };
    JsonColumn markup = col::number(QStringLiteral("Markup %"), QStringLiteral("marckp"), 2);
    markup.format = [](const QJsonObject &row) {
        const double v = fmt::number(row.value(u"marckp"));
        // Only a positive markup is shown, in Brazilian format with two decimals (35.5 becomes
        // "35,50%"); zero or a negative value shows a dash.
        return v > 0 ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2) + u'%' : QStringLiteral("—");
    };
    JsonColumn description = col::number(QStringLiteral("Descrição"), QStringLiteral("descprc"), 2);
    description.format = [](const QJsonObject &row) {
        const double v = fmt::number(row.value(u"descprc"));
        return v > 0 ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v) : QStringLiteral("—");
    };
    spec.columns = {table,       col::money(QStringLiteral("Custo Liq."), QStringLiteral("vlrcustoliquido")),
                    markup,      col::money(QStringLiteral("Preço Venda"), QStringLiteral("vlrprc")),
                    description, col::actions()};
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    // Editing fills the inline form from the row instead of opening another dialog.
    edit.run = [this](const QJsonObject &row) { openEdit(row); };
    RowAction del{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    del.deletes = true;
    del.confirmation = [](const QJsonObject &row) {
        return QStringLiteral("Excluir preço \"%1\"?").arg(json::text(row, "nometbprc"));
    };
    del.run = [this](const QJsonObject &row) { remove(row); };
    spec.rowActions = {edit, del};
    m_list = new PagedList(m_catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("pricesList"));
    m_list->setMinimumHeight(220);
    layout->addWidget(m_list);

    m_error = plainLabel({}, "pricesError", this, "danger");
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    m_add = new QPushButton(QStringLiteral(" Adicionar preço por tabela"), this);
    m_add->setObjectName(QStringLiteral("pricesAdd"));
    layout->addWidget(m_add, 0, Qt::AlignLeft);

    m_form = new QFrame(this);
    m_form->setObjectName(QStringLiteral("priceForm"));
    m_form->setProperty("role", QStringLiteral("card"));
    auto *formLayout = new QVBoxLayout(m_form);
    m_formTitle = plainLabel({}, "priceFormTitle", m_form);
    QFont bold = m_formTitle->font();
    bold.setBold(true);
    m_formTitle->setFont(bold);
    formLayout->addWidget(m_formTitle);
    m_formError = plainLabel({}, "priceFormError", m_form, "danger");
    m_formError->setWordWrap(true);
    m_formError->hide();
    formLayout->addWidget(m_formError);
    auto *fields = new QFormLayout;
    LookupSelect::Options options;
    options.hasNone = false;
    m_table = new LookupSelect(options, m_form);
    m_table->setObjectName(QStringLiteral("priceTable"));
    fields->addRow(QStringLiteral("Tabela de Preço"), m_table);
    // kFields fixes both the order of the form rows and the keys used in m_fields, formValues and
    // openEdit. Each field gets an extra row for its message label, and only user edits
    // (textEdited) trigger recalculate.
    for (const auto &[key, caption] : kFields) {
        auto *f = new AmountField(m_form);
        f->setObjectName(QStringLiteral("price_%1").arg(QLatin1String(key)));
        m_fields.insert(QLatin1String(key), f);
        fields->addRow(QString::fromUtf8(caption), f);
        fields->addRow(QString(), f->messageLabel());
        connect(f, &AmountField::textEdited, this, &ProductPricesPanel::recalculate);
    }
    // Net cost is only ever written by recalculate, never typed.
    m_fields.value(QStringLiteral("vlrcustoliquido"))->setReadOnly(true);
    formLayout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), m_form);
    m_cancel->setObjectName(QStringLiteral("priceCancel"));
    m_save = new QPushButton(QStringLiteral("Salvar"), m_form);
    m_save->setObjectName(QStringLiteral("priceSave"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    formLayout->addLayout(buttons);
    layout->addWidget(m_form);
    // The form starts hidden and disabled with the add button showing, before any signal is
    // connected.
    closeForm();

    connect(m_add, &QPushButton::clicked, this, &ProductPricesPanel::openNew);
    connect(m_cancel, &QPushButton::clicked, this, &ProductPricesPanel::closeForm);
    connect(m_save, &QPushButton::clicked, this, &ProductPricesPanel::save);
    connect(m_table, &LookupSelect::edited, this, [this](const QJsonValue &value) {
        m_formTitle->setText(fmt::number(value) != 0 ? QStringLiteral("Editar preço")
                                                     : QStringLiteral("Adicionar / editar preço"));
    });
    // The list is loaded once at construction; hasDefault and the choice rules read its rows.
    m_list->reload();
}

void ProductPricesPanel::setTables(const QJsonArray &tables)
{
    m_tables = tables;
    // With the form closed the choices are rebuilt on the next open, so only an open form is
    // refreshed, keeping its current table.
    if (isFormOpen())
        refreshChoices(static_cast<qint64>(fmt::number(m_table->value())));
}

void ProductPricesPanel::reload()
{
    m_list->reload();
}

bool ProductPricesPanel::hasDefault() const
{
    // This reads only the rows already loaded, so it returns false before the first load finishes.
    for (const QJsonValue &v : m_list->model()->rows()) {
        if (tableOf(v.toObject()) == 0)
            return true;
    }
    return false;
}

void ProductPricesPanel::refreshChoices(qint64 formTable)
{
    QList<std::pair<QJsonValue, QString>> choices;
    // The default choice appears when the product has no default price yet, or when the form is
    // editing the default itself.
    if (!hasDefault() || formTable == 0)
        choices.append({0, QStringLiteral("Padrão (sem tabela)")});
    QSet<qint64> priced;
    for (const QJsonValue &v : m_list->model()->rows())
        priced.insert(tableOf(v.toObject()));
    for (const QJsonValue &v : m_tables) {
        const QJsonObject t = v.toObject();
        const qint64 cod = static_cast<qint64>(fmt::number(t.value(u"cod")));
        // Example: tables 1, 2 and 3, with prices on the default and on table 2. Editing table 2
        // offers 1, 2 and 3 but not the default; a new price offers 1 and 3.
        if (!priced.contains(cod) || cod == formTable)
            choices.append({cod, json::text(t, "nome")});
    }
    m_table->setChoices(choices);
    // The value is set after the choices so that the chosen table exists in the select.
    m_table->setValue(formTable);
    m_formTitle->setText(formTable != 0 ? QStringLiteral("Editar preço") : QStringLiteral("Adicionar / editar preço"));
}

QList<qint64> ProductPricesPanel::offeredTables() const
{
    QList<qint64> out;
    // The select keeps each choice's value under its own role.
    for (int i = 0; i < m_table->count(); ++i)
        out << static_cast<qint64>(fmt::number(m_table->itemData(i, Qt::UserRole + 1).toJsonValue()));
    return out;
}

void ProductPricesPanel::openNew()
{
    // An m_editing of 0 marks the form as a new price, which formValues turns into forceinsert.
    m_editing = 0;
    for (AmountField *f : std::as_const(m_fields))
        f->setValue(0);
    // With a default price already there, the form starts at the first
    // table that has none.
    qint64 start = 0;
    // With no default yet, start stays 0 so the new price is the default. Otherwise it takes the
    // first catalogue table without a price, and it stays 0 if every table is priced.
    if (hasDefault()) {
        QSet<qint64> priced;
        for (const QJsonValue &v : m_list->model()->rows())
            priced.insert(tableOf(v.toObject()));
        for (const QJsonValue &v : m_tables) {
            const qint64 cod = static_cast<qint64>(fmt::number(v.toObject().value(u"cod")));
            if (!priced.contains(cod)) {
                start = cod;
                break;
            }
        }
    }
    refreshChoices(start);
    setFormError({});
    m_form->setEnabled(true);
    m_form->show();
    m_add->hide();
}

void ProductPricesPanel::openEdit(const QJsonObject &row)
{
    // Fields are filled from the row under the same keys as kFields, and the row's `cod` is kept
    // for the update.
    m_editing = static_cast<qint64>(fmt::number(row.value(u"cod")));
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setValue(fmt::number(row.value(it.key())));
    // The row's own table is passed so it stays selectable although it is already priced.
    refreshChoices(tableOf(row));
    setFormError({});
    m_form->setEnabled(true);
    m_form->show();
    m_add->hide();
}

void ProductPricesPanel::closeForm()
{
    m_editing = 0;
    setFormError({});
    m_form->hide();
    m_form->setEnabled(false); // its amounts do not hold up the product's save
    m_add->show();
}

bool ProductPricesPanel::isFormOpen() const
{
    // The enabled state is used rather than visibility, since visibility also depends on whether
    // the ancestor tab is shown.
    return m_form->isEnabled();
}

QString ProductPricesPanel::formTitle() const
{
    return m_formTitle->text();
}

QString ProductPricesPanel::errorText() const
{
    // An open form's own error takes precedence; otherwise the list-level error (from a delete) is
    // reported.
    return isFormOpen() && !m_formError->text().isEmpty() ? m_formError->text() : m_error->text();
}

void ProductPricesPanel::setFormError(const QString &text)
{
    m_formError->setText(text);
    m_formError->setVisible(!text.isEmpty());
}

void ProductPricesPanel::recalculate()
{
    // An empty or unreadable amount counts as 0.
    const auto read = [this](const char *key) { return m_fields.value(QLatin1String(key))->amount().value_or(0); };
    PriceFigures f;
    f.vlrcustounit = read("vlrcustounit");
    f.vlripi = read("vlripi");
    f.vlricms = read("vlricms");
    f.vlrfrete = read("vlrfrete");
    f.vlroutros = read("vlroutros");
    f.marckp = read("marckp");
    f.vlrprc = read("vlrprc");
    const PriceFigures r = recalculated(f);
    // Net cost is always replaced. The sale price is written back only when the calculation
    // changed it, leaving the field alone otherwise.
    m_fields.value(QStringLiteral("vlrcustoliquido"))->setValue(r.vlrcustoliquido);
    if (r.vlrprc != f.vlrprc)
        m_fields.value(QStringLiteral("vlrprc"))->setValue(r.vlrprc);
}

QJsonObject ProductPricesPanel::formValues() const
{
    // Example: a new price on table 3 sends codprd, all nine amounts, codtbprc 3 and forceinsert
    // true. Editing the default sends cod instead of forceinsert and leaves out codtbprc.
    QJsonObject values{{QStringLiteral("codprd"), m_product}};
    for (const auto &[key, caption] : kFields)
        values.insert(QLatin1String(key), m_fields.value(QLatin1String(key))->amount().value_or(0));
    const qint64 table = static_cast<qint64>(fmt::number(m_table->value()));
    if (table != 0)
        values.insert(QStringLiteral("codtbprc"), table);
    if (m_editing != 0)
        values.insert(QStringLiteral("cod"), m_editing);
    else
        values.insert(QStringLiteral("forceinsert"), true);
    return values;
}

void ProductPricesPanel::save()
{
    // The flag blocks a second request while one is pending, and a closed form has nothing to
    // send.
    if (m_saving || !isFormOpen())
        return;
    const QJsonObject values = formValues();
    // The check runs on the values as they would be sent, so an empty sale price is read as 0 and
    // refused.
    if (values.value(u"vlrprc").toDouble() <= 0) {
        setFormError(QStringLiteral("Valor de venda deve ser maior que zero"));
        return;
    }
    setFormError({});
    m_saving = true;
    m_save->setText(QStringLiteral("Salvando..."));
    m_save->setEnabled(false);
    // The button is restored whatever the result; `this` as context ties the callback to the
    // panel's lifetime.
    whenReady(this, m_catalogue.produtoSalvarPreco(values), [this](const Result<QJsonValue> &result) {
        m_saving = false;
        m_save->setText(QStringLiteral("Salvar"));
        m_save->setEnabled(true);
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao salvar"));
        // The reload lets hasDefault and the next choice lists see the new or changed row.
        if (answer.ok()) {
            closeForm();
            reload();
        } else {
            // A transport failure gets a generic message, while a refusal from the server shows
            // the server's own text.
            setFormError(answer.failed() ? QStringLiteral("Erro de comunicação") : answer.errorText());
        }
    });
}

void ProductPricesPanel::remove(const QJsonObject &row)
{
    // Any earlier delete error is cleared before the new request.
    m_error->clear();
    m_error->hide();
    // Deletion reports errors below the list rather than in the form, which may be closed.
    whenReady(this, m_catalogue.produtoExcluirPreco(row.value(u"cod")), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao excluir"));
        if (answer.ok()) {
            reload();
        } else {
            m_error->setText(answer.errorText());
            m_error->show();
        }
    });
}

} // namespace orvala::inventory
