/*
 * The product editor dialog: six tab pages built in code, whose fields are registered by record
 * key in the maps m_texts, m_numbers, m_flags and m_keys, so setRecord and record() copy values
 * between the JSON record and the widgets by key, with a few fields handled one by one.
 * Construction builds the tabs, tracks every field for the draft, fetches the lookup lists and,
 * for an existing product, loads it through produtoObter. save checks the name and output unit,
 * submits a new or changed record, then after a delay emits saved and accepts. Photos are prepared
 * on a worker thread through QtConcurrent; an existing product's photo is saved at once, a new
 * product's follows its first successful save.
 */
#include "ui/inventory/producteditor.h"

#include "ui/inventory/productphoto.h"
#include "ui/inventory/productpricespanel.h"
#include "ui/inventory/productrecord.h"
#include "ui/inventory/productstockpanel.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/quicklist.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvala::inventory {

namespace {

// A negative value means no override, so closeDelay falls back to kCloseDelayMs; it is
// process-wide and shared by every editor.
int s_closeDelay = -1;

int closeDelay()
{
    // After setCloseDelayForTesting(0) the editor closes on the next event loop pass; at the
    // initial -1 it waits kCloseDelayMs.
    return s_closeDelay >= 0 ? s_closeDelay : ProductEditor::kCloseDelayMs;
}

// A tab's page: its content scrolls when the window is short.
QWidget *scrolled(QWidget *content)
{
    // Created without a parent; addTab on the tab widget takes ownership of the scroll area and,
    // through setWidget, of the content.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QString unitLabel(const QJsonObject &unit)
{
    // Only the description is trimmed: nome "KG" with nomedsc " quilo " gives "KG — quilo", while
    // a blank description gives just "KG".
    const QString name = unit.value(u"nome").toString();
    const QString description = unit.value(u"nomedsc").toString().trimmed();
    return description.isEmpty() ? name : name + QStringLiteral(" — ") + description;
}

} // namespace

void ProductEditor::setCloseDelayForTesting(int ms)
{
    s_closeDelay = ms;
}

// A cod of 0 means a new product and picks the title and the submit text; m_record starts from the
// default record so that record() has a base before any load.
ProductEditor::ProductEditor(CommandCatalogue &catalogue, qint64 cod, QWidget *parent)
    : FormDialog(cod == 0 ? QStringLiteral("Novo Produto") : QStringLiteral("Produto #%1").arg(cod), {},
                 cod == 0 ? QStringLiteral("Cadastrar") : QStringLiteral("Salvar alterações"), parent),
      m_catalogue(catalogue), m_cod(cod), m_record(defaultProductRecord())
{
    setObjectName(QStringLiteral("productEditor"));
    setAskBeforeDiscarding(false);
    setMinimumSize(760, 600);

    // Hidden until setRecord shows it for an existing product that has a name.
    m_name = plainLabel({}, "productEditorName", this, "secondary");
    m_name->hide();
    body()->addWidget(m_name);
    m_success = plainLabel({}, "productEditorSuccess", this, "success");
    m_success->setWordWrap(true);
    m_success->hide();
    body()->addWidget(m_success);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("productTabs"));
    m_tabs->addTab(scrolled(buildGeneralTab()), QStringLiteral("Geral"));
    m_tabs->addTab(scrolled(buildPricesTab()), QStringLiteral("Preços"));
    m_tabs->addTab(scrolled(buildFiscalTab()), QStringLiteral("Fiscal"));
    m_tabs->addTab(scrolled(buildControlTab()), QStringLiteral("Controle"));
    m_tabs->addTab(scrolled(buildPhotoTab()), QStringLiteral("Foto"));
    m_tabs->addTab(scrolled(buildStockTab()), QStringLiteral("Estoque"));
    body()->addWidget(m_tabs, 1);

    // The fields sit in tabs the form builds itself: watched for the draft.
    for (QWidget *field : std::initializer_list<QWidget *>{m_type, m_obs, m_active, m_shared, m_negative})
        track(field);
    for (QLineEdit *field : std::as_const(m_texts))
        track(field);
    for (AmountField *field : std::as_const(m_numbers))
        track(field);
    for (QCheckBox *field : std::as_const(m_flags))
        track(field);
    for (LookupSelect *field : std::as_const(m_keys))
        track(field);
    // A new product keeps its draft under the new-record key, an existing one under its cod's
    // text, so each product's draft stays apart.
    keepDraft(isNew() ? FormDraft::kNewRecord : QString::number(m_cod));
    connect(this, &FormDialog::submitted, this, &ProductEditor::save);
    // The stock panel reloads each time its tab is shown; m_stock is null for a new product, so
    // nothing happens then.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == Estoque && m_stock)
            m_stock->reload();
    });

    // Fills every widget from the default record first, so the form has values while the product
    // is still loading.
    setRecord(m_record);
    loadLists();
    if (!isNew()) {
        // An answer without a produto object counts as a failed load; setLoadFailed then makes
        // save return early. A valid product is normalised before it reaches the widgets.
        loadRecord([this] { return m_catalogue.produtoObter(m_cod); },
                   [this](const ServerAnswer &answer) {
                       const QJsonValue product = answer.data().value(u"produto");
                       if (!product.isObject()) {
                           setLoadFailed(QStringLiteral("Erro ao carregar produto"));
                           return;
                       }
                       setRecord(normaliseProductRecord(product.toObject()));
                   });
        // The same message as the missing-object case, used when the request itself fails.
        recordSlot()->setFallback(QStringLiteral("Erro ao carregar produto"));
    }
}

// The key is the record field that setRecord reads and record() writes for this edit.
QLineEdit *ProductEditor::textField(const QString &key, const QString &placeholder, const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1StringView(name));
    edit->setPlaceholderText(placeholder);
    m_texts.insert(key, edit);
    return edit;
}

AmountField *ProductEditor::numberField(const QString &key, const char *name)
{
    auto *field = new AmountField(this);
    field->setObjectName(QLatin1StringView(name));
    m_numbers.insert(key, field);
    return field;
}

QCheckBox *ProductEditor::flagField(const QString &key, const QString &label, const char *name)
{
    auto *box = new QCheckBox(label, this);
    box->setObjectName(QLatin1StringView(name));
    m_flags.insert(key, box);
    return box;
}

LookupSelect *ProductEditor::keyField(const QString &key, const QString &noneLabel, const char *name)
{
    LookupSelect::Options options;
    options.noneLabel = noneLabel;
    // Both unit selects label their entries through unitLabel; every other select shows the
    // entry's nome.
    if (key == u"codund" || key == u"codundent")
        options.label = unitLabel;
    else
        options.label = [](const QJsonObject &entry) { return entry.value(u"nome").toString(); };
    auto *select = new LookupSelect(options, this);
    select->setObjectName(QLatin1StringView(name));
    m_keys.insert(key, select);
    return select;
}

// The select with its "+" button, and the quick list that the button shows
// under them.
QWidget *ProductEditor::withQuickList(LookupSelect *select, const QString &key, const QString &title)
{
    // codund gets the units commands, codctaprd the category commands, and any other key the
    // manufacturer commands.
    QuickListSpec spec;
    spec.title = title;
    if (key == u"codund") {
        spec.list = [](CommandCatalogue &c) { return c.produtoListarUnidades(); };
        spec.create = [](CommandCatalogue &c, const QString &nome) { return c.undNovo(nome); };
        spec.remove = [](CommandCatalogue &c, const QJsonValue &cod) { return c.undExcluir(cod); };
    } else if (key == u"codctaprd") {
        spec.list = [](CommandCatalogue &c) { return c.produtoListarCategorias(); };
        spec.create = [](CommandCatalogue &c, const QString &nome) {
            return c.produtoNovaCategoria(nome, QJsonValue(), QJsonValue());
        };
        spec.remove = [](CommandCatalogue &c, const QJsonValue &cod) { return c.produtoExcluirCategoria(cod); };
    } else {
        spec.list = [](CommandCatalogue &c) { return c.produtoListarFabricantes(); };
        spec.create = [](CommandCatalogue &c, const QString &nome) { return c.produtoNovoFabricante(nome); };
        spec.remove = [](CommandCatalogue &c, const QJsonValue &cod) { return c.produtoExcluirFabricante(cod); };
    }
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(select, 1);
    auto *plus = new QToolButton(box);
    plus->setObjectName(QStringLiteral("%1QuickOpen").arg(key));
    plus->setText(QStringLiteral("+"));
    plus->setToolTip(QStringLiteral("Gerenciar %1").arg(title.toLower()));
    row->addWidget(plus);
    layout->addLayout(row);
    auto *quick = new QuickList(m_catalogue, spec, box);
    quick->setObjectName(QStringLiteral("%1QuickList").arg(key));
    quick->hide();
    layout->addWidget(quick);
    m_quickLists.insert(key, quick);
    // The "+" button toggles the quick list and reloads it each time it is opened.
    connect(plus, &QToolButton::clicked, quick, [quick] {
        quick->setHidden(!quick->isHidden());
        if (!quick->isHidden())
            quick->reload();
    });
    connect(quick, &QuickList::closeRequested, quick, &QWidget::hide);
    // A change to the units also refreshes the input-unit select, since both choose from the same
    // list.
    connect(quick, &QuickList::itemsChanged, this, [this, key](const QJsonArray &items) {
        m_keys.value(key)->setOptions(items);
        if (key == u"codund")
            m_keys.value(QStringLiteral("codundent"))->setOptions(items);
    });
    return box;
}

QWidget *ProductEditor::buildGeneralTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Nome *"),
                 textField(QStringLiteral("nome"), QStringLiteral("Nome do produto"), "productNome"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("productTipo"));
    // The first item carries an empty string as data; setRecord falls back to it for an unknown
    // tipitns, and record() then sends an empty tipitns.
    m_type->addItem(QStringLiteral("Tipo..."), QString());
    m_type->addItem(QStringLiteral("Produto"), QStringLiteral("P"));
    m_type->addItem(QStringLiteral("Serviço"), QStringLiteral("S"));
    m_type->addItem(QStringLiteral("Matéria-Prima"), QStringLiteral("M"));
    m_type->addItem(QStringLiteral("Insumo"), QStringLiteral("I"));
    form->addRow(QStringLiteral("Tipo"), m_type);
    form->addRow(QStringLiteral("Unidade de Saída *"),
                 withQuickList(keyField(QStringLiteral("codund"), QStringLiteral("Selecione..."), "productUnidade"),
                               QStringLiteral("codund"), QStringLiteral("Unidades")));
    form->addRow(QStringLiteral("Unidade de Entrada"),
                 keyField(QStringLiteral("codundent"), QStringLiteral("Mesma da saída"), "productUnidadeEntrada"));
    form->addRow(
        QStringLiteral("Grupo / Categoria"),
        withQuickList(keyField(QStringLiteral("codctaprd"), QStringLiteral("Sem categoria"), "productCategoria"),
                      QStringLiteral("codctaprd"), QStringLiteral("Categorias")));
    form->addRow(
        QStringLiteral("Fabricante"),
        withQuickList(keyField(QStringLiteral("codfbrcant"), QStringLiteral("Sem fabricante"), "productFabricante"),
                      QStringLiteral("codfbrcant"), QStringLiteral("Fabricantes")));
    form->addRow(QStringLiteral("Cód. de Barras (EAN)"),
                 textField(QStringLiteral("codbrras"), QStringLiteral("000000000000"), "productCodBarras"));
    form->addRow(QStringLiteral("Cód. Interno"),
                 textField(QStringLiteral("codint"), QStringLiteral("Código interno"), "productCodInterno"));
    form->addRow(
        QStringLiteral("Nº Fab./Fornecedor"),
        textField(QStringLiteral("numprodfab"), QStringLiteral("Referência do fabricante"), "productRefFabricante"));
    form->addRow(QStringLiteral("Localização"),
                 textField(QStringLiteral("localz"), QStringLiteral("Prateleira, depósito..."), "productLocalizacao"));
    form->addRow(QStringLiteral("Modelo"), textField(QStringLiteral("modelo"), {}, "productModelo"));
    form->addRow(QStringLiteral("ABNT / Norma"), textField(QStringLiteral("abnt"), {}, "productAbnt"));
    m_obs = new QPlainTextEdit(this);
    m_obs->setObjectName(QStringLiteral("productObs"));
    // Three text lines tall plus 16 pixels.
    m_obs->setFixedHeight(m_obs->fontMetrics().lineSpacing() * 3 + 16);
    form->addRow(QStringLiteral("Observações"), m_obs);
    m_active = new QCheckBox(QStringLiteral("Produto ativo"), this);
    m_active->setObjectName(QStringLiteral("productAtivo"));
    m_shared = new QCheckBox(QStringLiteral("Compartilhar entre empresas"), this);
    m_shared->setObjectName(QStringLiteral("productCompartilhar"));
    form->addRow(QString(), m_active);
    form->addRow(QString(), m_shared);
    return page;
}

QWidget *ProductEditor::buildPricesTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Preço de Venda (padrão)"), numberField(QStringLiteral("vlrvnd"), "productVlrVenda"));
    form->addRow(QStringLiteral("Custo Unitário"), numberField(QStringLiteral("vlrcustounit"), "productCusto"));
    form->addRow(QStringLiteral("Desconto Máximo (%)"), numberField(QStringLiteral("vlrmaxdesc"), "productDescMax"));
    form->addRow(QStringLiteral("Fator de Conversão Unid."), numberField(QStringLiteral("undcnv"), "productUndCnv"));
    form->addRow(QString(),
                 flagField(QStringLiteral("trvvlrvnd"), QStringLiteral("Travar preço de venda"), "productTravarPreco"));
    // The four message labels follow as rows after all the fields and the lock flag, not each
    // under its own field.
    for (AmountField *f : {m_numbers.value(QStringLiteral("vlrvnd")), m_numbers.value(QStringLiteral("vlrcustounit")),
                           m_numbers.value(QStringLiteral("vlrmaxdesc")), m_numbers.value(QStringLiteral("undcnv"))})
        form->addRow(QString(), f->messageLabel());
    layout->addLayout(form);
    // The price table panel needs the product's cod, so a new product only gets the note.
    if (isNew()) {
        layout->addWidget(plainLabel(QStringLiteral("Salve o produto primeiro para gerenciar preços por tabela."),
                                     "productPricesNote", page, "muted"));
    } else {
        QLabel *heading = plainLabel(QStringLiteral("Preços por Tabela de Preço"), "productPricesHeading", page);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        m_prices = new ProductPricesPanel(m_catalogue, m_cod, page);
        layout->addWidget(m_prices);
    }
    layout->addStretch();
    return page;
}

QWidget *ProductEditor::buildFiscalTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("NCM"), textField(QStringLiteral("ncm"), QStringLiteral("0000.00.00"), "productNcm"));
    form->addRow(QStringLiteral("CEST"), textField(QStringLiteral("cest"), QStringLiteral("00.000.00"), "productCest"));
    form->addRow(QStringLiteral("C. Benefício Fiscal"),
                 textField(QStringLiteral("cbenef"), QStringLiteral("BC000000000"), "productCbenef"));
    form->addRow(QStringLiteral("Cód. NFS-e"), textField(QStringLiteral("codnfse"), {}, "productCodNfse"));
    AmountField *rate = numberField(QStringLiteral("aliqnfse"), "productAliqNfse");
    form->addRow(QStringLiteral("Alíq. NFS-e (%)"), rate);
    // The rate's message label sits in the row right under it.
    form->addRow(QString(), rate->messageLabel());
    QLabel *note = plainLabel(QStringLiteral("Tributação (ICMS, IPI, PIS/COFINS) é gerenciada separadamente nas "
                                             "configurações fiscais."),
                              "productFiscalNote", page, "muted");
    note->setWordWrap(true);
    form->addRow(note);
    return page;
}

QWidget *ProductEditor::buildControlTab()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    AmountField *minimum = numberField(QStringLiteral("estmin"), "productEstMin");
    AmountField *weight = numberField(QStringLiteral("peso"), "productPeso");
    form->addRow(QStringLiteral("Estoque Mínimo"), minimum);
    form->addRow(QString(), minimum->messageLabel());
    form->addRow(QStringLiteral("Peso (kg)"), weight);
    form->addRow(QString(), weight->messageLabel());
    form->addRow(QString(),
                 flagField(QStringLiteral("stactrlsldo"), QStringLiteral("Controlar saldo"), "productCtrlSaldo"));
    form->addRow(QString(),
                 flagField(QStringLiteral("ctrlstq"), QStringLiteral("Controlar estoque"), "productCtrlEstoque"));
    form->addRow(QString(),
                 flagField(QStringLiteral("lotectrl"), QStringLiteral("Controlar por lote"), "productCtrlLote"));
    form->addRow(QString(),
                 flagField(QStringLiteral("calcpeso"), QStringLiteral("Calcular por peso"), "productCalcPeso"));
    form->addRow(QString(), flagField(QStringLiteral("calcst"), QStringLiteral("Calcular ST"), "productCalcSt"));
    m_negative = new QCheckBox(QStringLiteral("Permitir estoque negativo"), this);
    m_negative->setObjectName(QStringLiteral("productNegativo"));
    form->addRow(QString(), m_negative);
    return page;
}

QWidget *ProductEditor::buildPhotoTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_photo = plainLabel(QStringLiteral("Sem foto"), "productPhoto", page, "muted");
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setMinimumSize(220, 220);
    m_photo->setAccessibleName(QStringLiteral("Foto do produto"));
    layout->addWidget(m_photo, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_choosePhoto = new QPushButton(QStringLiteral("Selecionar imagem"), page);
    m_choosePhoto->setObjectName(QStringLiteral("productChoosePhoto"));
    m_removePhoto = new QPushButton(QStringLiteral("Remover foto"), page);
    m_removePhoto->setObjectName(QStringLiteral("productRemovePhoto"));
    m_removePhoto->setProperty("variant", QStringLiteral("danger"));
    buttons->addWidget(m_choosePhoto);
    buttons->addWidget(m_removePhoto);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(plainLabel(QStringLiteral("Formatos: JPG, PNG, WEBP — redimensionado para 400×400px"),
                                 "productPhotoNote", page, "muted"),
                      0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_choosePhoto, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Selecionar imagem"), QString(),
                                                          QStringLiteral("Imagens (*.jpg *.jpeg *.png *.webp)"));
        if (!path.isEmpty())
            choosePhotoFile(path);
    });
    connect(m_removePhoto, &QPushButton::clicked, this, &ProductEditor::removePhoto);
    return page;
}

QWidget *ProductEditor::buildStockTab()
{
    // Without a cod there is no balance to adjust, so a new product gets only the note and m_stock
    // stays null.
    if (isNew()) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(plainLabel(QStringLiteral("Salve o produto primeiro para ajustar o saldo."),
                                     "productStockNote", page, "muted"));
        layout->addStretch();
        return page;
    }
    // No parent here; scrolled puts it in a scroll area that the tab widget owns.
    m_stock = new ProductStockPanel(m_catalogue, m_cod);
    return m_stock;
}

void ProductEditor::loadLists()
{
    // Each list is applied only on a successful answer; a failure leaves its select with the
    // options it had.
    const auto fill = [this](CommandCatalogue::Reply reply, std::function<void(const QJsonArray &)> apply) {
        whenReady(this, std::move(reply), [apply = std::move(apply)](const Result<QJsonValue> &result) {
            const ServerAnswer answer = ServerAnswer::from(result);
            if (answer.ok())
                apply(answer.list(QStringLiteral("items")));
        });
    };
    fill(m_catalogue.produtoListarUnidades(), [this](const QJsonArray &items) {
        m_keys.value(QStringLiteral("codund"))->setOptions(items);
        m_keys.value(QStringLiteral("codundent"))->setOptions(items);
    });
    fill(m_catalogue.produtoListarCategorias(),
         [this](const QJsonArray &items) { m_keys.value(QStringLiteral("codctaprd"))->setOptions(items); });
    fill(m_catalogue.produtoListarFabricantes(),
         [this](const QJsonArray &items) { m_keys.value(QStringLiteral("codfbrcant"))->setOptions(items); });
    // The price tables are kept and passed to the price panel, which exists only for a saved
    // product.
    fill(m_catalogue.tbprcListar(), [this](const QJsonArray &items) {
        m_priceTables = items;
        if (m_prices)
            m_prices->setTables(items);
    });
}

void ProductEditor::setRecord(const QJsonObject &record)
{
    // m_record is kept so that record() starts from it and sends back fields that have no widget.
    m_record = record;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(record.value(it.key()).toString());
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        it.value()->setValue(record.value(it.key()).toDouble());
    for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it)
        it.value()->setChecked(record.value(it.key()).toBool());
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        it.value()->setValue(record.value(it.key()));
    // A tipitns missing from the combo, or absent, selects the first, empty item.
    const int type = m_type->findData(record.value(u"tipitns").toString());
    m_type->setCurrentIndex(type < 0 ? 0 : type);
    m_obs->setPlainText(record.value(u"obs").toString());
    // An absent or non-boolean staprod counts as active.
    m_active->setChecked(record.value(u"staprod").toBool(true));
    // Any value other than "F", absence included, checks the box; record() writes back "T" or "F",
    // so an absent value is saved as "T".
    m_shared->setChecked(record.value(u"multemp").toString() != u"F");
    // Only "S" checks the box; record() writes back "S" or "N".
    m_negative->setChecked(record.value(u"stqngtv").toString() == u"S");
    m_img = record.value(u"img").toString();
    const QString name = record.value(u"nome").toString();
    m_name->setText(name);
    // The name line appears only for an existing product with a non-empty name.
    m_name->setVisible(!isNew() && !name.isEmpty());
    showPhoto();
}

QJsonObject ProductEditor::record() const
{
    QJsonObject record = m_record;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        record.insert(it.key(), it.value()->text());
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        record.insert(it.key(), it.value()->amount().value_or(0));
    for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it)
        record.insert(it.key(), it.value()->isChecked());
    // A select with no value is sent as 0 rather than null.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        record.insert(it.key(), it.value()->value().isNull() ? QJsonValue(0) : it.value()->value());
    record.insert(QStringLiteral("tipitns"), m_type->currentData().toString());
    record.insert(QStringLiteral("obs"), m_obs->toPlainText());
    record.insert(QStringLiteral("staprod"), m_active->isChecked());
    record.insert(QStringLiteral("multemp"), m_shared->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    record.insert(QStringLiteral("stqngtv"), m_negative->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    record.insert(QStringLiteral("img"), m_img);
    return record;
}

QString ProductEditor::successText() const
{
    // Empty whenever the success label is hidden, whatever text it still holds.
    return m_success->isVisible() ? m_success->text() : QString();
}

void ProductEditor::setSuccess(const QString &text)
{
    m_success->setText(text);
    m_success->setVisible(!text.isEmpty());
}

void ProductEditor::save()
{
    // Refuses while a request is running, after a failed load, and after a successful save.
    if (isBusy() || loadFailed() || m_saved)
        return;
    setError({});
    setSuccess({});
    const QJsonObject form = record();
    if (form.value(u"nome").toString().trimmed().isEmpty()) {
        setError(QStringLiteral("Nome é obrigatório"));
        return;
    }
    // The unit goes through record(), where an empty select becomes 0, so no choice fails here; a
    // non-numeric value also reads as 0.
    if (form.value(u"codund").toDouble() == 0) {
        setError(QStringLiteral("Unidade de saída é obrigatória"));
        return;
    }
    // cod is added only for an update; the captured form stays without it for the photo step
    // below.
    QJsonObject sent = form;
    if (!isNew())
        sent.insert(QStringLiteral("cod"), m_cod);
    submit(isNew() ? m_catalogue.produtoNovo(sent) : m_catalogue.produtoAlterar(sent), QStringLiteral("Salvando..."),
           [this, form](const Result<QJsonValue> &result) {
               const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao salvar"));
               if (!answer.ok()) {
                   setError(answer.errorText());
                   return;
               }
               m_saved = true;
               // Nothing more is sent from this form: the save stays off
               // until the editor closes.
               setBusy(true);
               setSuccess(isNew() ? QStringLiteral("Produto cadastrado!") : QStringLiteral("Produto salvo!"));
               // A new product's photo could not be saved before it had a cod, so it follows now
               // with the returned cod, with report false, so a failure shows nothing.
               const qint64 created = answer.data().value(u"cod").toInteger();
               if (isNew() && created > 0 && !form.value(u"img").toString().isEmpty())
                   savePhoto(created, form.value(u"img").toString(), false);
               // The timer is bound to this editor, so it does not fire once the editor is gone;
               // saved is emitted before accept.
               QTimer::singleShot(closeDelay(), this, [this] {
                   Q_EMIT saved();
                   setBusy(false);
                   accept();
               });
           });
}

void ProductEditor::showPhoto()
{
    QPixmap pixmap;
    // Only strings starting with "data:image/" are decoded: the base64 text after the first comma
    // is loaded with a JPEG format hint. Any other value leaves the pixmap null and shows "Sem
    // foto", yet the remove button stays visible while m_img is not empty.
    if (m_img.startsWith(QStringLiteral("data:image/"))) {
        const qsizetype comma = m_img.indexOf(u',');
        if (comma > 0)
            pixmap.loadFromData(QByteArray::fromBase64(m_img.mid(comma + 1).toLatin1()), "JPEG");
    }
    if (pixmap.isNull()) {
        m_photo->setPixmap({});
        m_photo->setText(QStringLiteral("Sem foto"));
    } else {
        m_photo->setPixmap(pixmap.scaled(220, 220, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_removePhoto->setVisible(!m_img.isEmpty());
    // While a file is being prepared the choose button is disabled and reads "Processando...".
    m_choosePhoto->setText(m_preparing ? QStringLiteral("Processando...") : QStringLiteral("Selecionar imagem"));
    m_choosePhoto->setEnabled(!m_preparing);
}

void ProductEditor::choosePhotoFile(const QString &path)
{
    // A second choice while one is being prepared is ignored.
    if (m_preparing)
        return;
    m_preparing = true;
    setError({});
    setSuccess({});
    showPhoto();
    // preparePhoto runs on the global thread pool, off the UI thread; the callback receives its
    // PreparedPhoto result.
    whenReady(this, QtConcurrent::run(&preparePhoto, path), [this](const PreparedPhoto &photo) {
        m_preparing = false;
        // An empty data URL means failure; without an error text from preparePhoto the generic
        // message is shown.
        if (photo.dataUrl.isEmpty()) {
            setError(photo.error.isEmpty() ? QStringLiteral("Erro ao processar imagem") : photo.error);
            showPhoto();
            return;
        }
        m_img = photo.dataUrl;
        showPhoto();
        // An existing product's photo is saved at once and reported; a new product keeps it in
        // m_img, which record() includes and save sends after creation.
        if (!isNew())
            savePhoto(m_cod, m_img, true);
    });
}

void ProductEditor::removePhoto()
{
    // For an existing product the removal is sent as an empty img with report false, so a failure
    // goes unnoticed on screen.
    m_img.clear();
    showPhoto();
    if (!isNew())
        savePhoto(m_cod, QString(), false);
}

void ProductEditor::savePhoto(qint64 cod, const QString &img, bool report)
{
    // With report false the answer is not looked at; with true it ends in "Foto salva!" or the
    // error text.
    whenReady(this, m_catalogue.produtoSalvarFoto(cod, img), [this, report](const Result<QJsonValue> &result) {
        if (!report)
            return; // a failure here is not the operator's to act on
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao salvar foto"));
        if (answer.ok())
            setSuccess(QStringLiteral("Foto salva!"));
        else
            setError(answer.errorText());
    });
}

} // namespace orvala::inventory
