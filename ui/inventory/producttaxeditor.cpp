/*
 * Edits one tax rule in a tabbed dialog. The constructor builds four pages of fields through text,
 * number and choice, each of which registers its widget in m_editors under the rule's key. It then
 * fills them with the inventory defaults and, when editing, with the record from tribObter. fill
 * moves values from a rule object into whichever widget type holds each key. readValues goes the
 * other way over taxrule::fields, converts each value by the field's kind and checks the CFOPs and
 * the name. A null or undefined id marks a new rule and picks the title and button text.
 */
#include "ui/inventory/producttaxeditor.h"

#include "ui/inventory/producttaxtexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/taxrule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvala::inventory {

namespace {

// Creates a named tab page; its layout is made later by grid or by the caller.
QWidget *page(QTabWidget *tabs, const QString &name, const QString &label)
{
    auto *w = new QWidget(tabs);
    w->setObjectName(name);
    tabs->addTab(w, label);
    return w;
}

// Reuses the page's QVBoxLayout when it has one, so repeated calls stack grids under any headings
// added in between. Boxes fill rows left to right: with 2 columns the sixth box (index 5) lands in
// row 2, column 1.
void grid(QWidget *page, const QList<QWidget *> &boxes, int columns = 2)
{
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout)
        layout = new QVBoxLayout(page);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    for (int i = 0; i < boxes.size(); ++i)
        g->addWidget(boxes.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        g->setColumnStretch(c, 1);
    layout->addLayout(g);
}

// Turns integer codes into JSON values so choice can take them; origins are copied in the
// constructor without it.
QList<std::pair<QJsonValue, QString>> numbered(const QList<std::pair<int, QString>> &names)
{
    QList<std::pair<QJsonValue, QString>> out;
    for (const auto &[value, label] : names)
        out.append({value, label});
    return out;
}

} // namespace

ProductTaxEditor::ProductTaxEditor(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent)
    : FormDialog(id.isNull() || id.isUndefined() ? QStringLiteral("Nova Tributação")
                                                 : QStringLiteral("Tributação #%1").arg(json::text(id)),
                 {},
                 id.isNull() || id.isUndefined() ? QStringLiteral("Cadastrar") : QStringLiteral("Salvar alterações"),
                 parent),
      m_catalogue(catalogue), m_id(id)
{
    setObjectName(QStringLiteral("productTaxEditor"));
    setMinimumWidth(640);
    m_name = plainLabel({}, "taxRuleName", this, "secondary");
    // Stays hidden until fill finds a name while editing.
    m_name->hide();
    body()->addWidget(m_name);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("taxEditorTabs"));
    QWidget *basic = page(m_tabs, QStringLiteral("basico"), QStringLiteral("Básico"));
    QWidget *icms = page(m_tabs, QStringLiteral("icms"), QStringLiteral("ICMS"));
    QWidget *pisCofins = page(m_tabs, QStringLiteral("pis_cofins"), QStringLiteral("IPI / PIS / COFINS"));
    QWidget *others = page(m_tabs, QStringLiteral("outros"), QStringLiteral("Outros"));
    body()->addWidget(m_tabs);

    // The checkbox is made directly rather than through text or choice, so it is put in m_editors
    // by hand for fill and readValues to reach it.
    auto *automatic = new QCheckBox(QStringLiteral("CFOP automático (selecionar pelo sistema)"), this);
    automatic->setObjectName(QStringLiteral("field_cfopaut"));
    m_editors.insert(QStringLiteral("cfopaut"), automatic);
    grid(
        basic,
        {fieldBox(QStringLiteral("Nome *"), text(QStringLiteral("nome"), QStringLiteral("Ex.: Simples Nacional 5102"))),
         fieldBox(QStringLiteral("Nat. Operação"), text(QStringLiteral("natop"), QStringLiteral("VENDAS"))),
         fieldBox(QStringLiteral("Regime Tributário"), choice(QStringLiteral("regime"), numbered(taxtexts::regimes()))),
         fieldBox(QStringLiteral("Tipo de Item"), choice(QStringLiteral("tipo"), numbered(taxtexts::itemKinds()))),
         fieldBox(QStringLiteral("CFOP Saída"), text(QStringLiteral("cfop"), QStringLiteral("5102"))),
         fieldBox(QStringLiteral("CFOP Devolução"), text(QStringLiteral("cfop_f"), QStringLiteral("5202"))),
         fieldBox(QStringLiteral("CFOP ST"), text(QStringLiteral("cfop_st"), QStringLiteral("5403"))),
         fieldBox({}, automatic)});
    QList<std::pair<QJsonValue, QString>> origins;
    for (const auto &[code, label] : taxtexts::origins())
        origins.append({code, label});
    grid(
        icms,
        {fieldBox(QStringLiteral("Origem da Mercadoria"), choice(QStringLiteral("orig"), origins)),
         fieldBox(QStringLiteral("CST/CSOSN ICMS Saída"),
                  text(QStringLiteral("tribicms"), QStringLiteral("Ex: 40, 102"))),
         fieldBox(QStringLiteral("Tipo ICMS"), choice(QStringLiteral("tipicms"), numbered(taxtexts::icmsKinds()))),
         fieldBox(QStringLiteral("Alíq. ICMS (%)"), number(QStringLiteral("icms"))),
         fieldBox(QStringLiteral("Base ST (%)"), number(QStringLiteral("subicms"))),
         fieldBox(QStringLiteral("BC ICMS (%)"), number(QStringLiteral("bcicms"))),
         fieldBox(QStringLiteral("CST ICMS ST"), text(QStringLiteral("tribicms_st"), QStringLiteral("Ex: 10"))),
         fieldBox(QStringLiteral("CST ICMS Fase Out"), text(QStringLiteral("tribicms_fs"), QStringLiteral("Ex: 60")))});
    // This page gets its layout before grid runs, so the two headings and the two grids keep their
    // order.
    auto *pisLayout = new QVBoxLayout(pisCofins);
    pisLayout->addWidget(plainLabel(QStringLiteral("IPI"), "ipiGroup", pisCofins, "muted"));
    grid(pisCofins, {fieldBox(QStringLiteral("CST IPI"), text(QStringLiteral("cstipi"), QStringLiteral("Ex: 53"))),
                     fieldBox(QStringLiteral("Alíq. IPI (%)"), number(QStringLiteral("ipi")))});
    pisLayout->addWidget(plainLabel(QStringLiteral("PIS / COFINS"), "pisCofinsGroup", pisCofins, "muted"));
    grid(pisCofins,
         {fieldBox(QStringLiteral("CST COFINS"), text(QStringLiteral("cstcofins"), QStringLiteral("Ex: 07"))),
          fieldBox(QStringLiteral("Alíq. COFINS (%)"), number(QStringLiteral("cofins"))),
          fieldBox(QStringLiteral("CST PIS"), text(QStringLiteral("cstpis"), QStringLiteral("Ex: 07"))),
          fieldBox(QStringLiteral("Alíq. PIS (%)"), number(QStringLiteral("pis"))),
          fieldBox(QStringLiteral("Alíq. ISS (%)"), number(QStringLiteral("iss")))});
    grid(others, {fieldBox(QStringLiteral("Alias Cupom (aliqcupom)"),
                           text(QStringLiteral("aliqcupom"), QStringLiteral("Ex: II"))),
                  fieldBox(QStringLiteral("Alíq. ICMS CTE (%)"), number(QStringLiteral("aliq_icms_cte"))),
                  fieldBox(QStringLiteral("Vl. FETHAB"), number(QStringLiteral("vl_fethab"))),
                  fieldBox(QStringLiteral("Vl. IAGRO"), number(QStringLiteral("vl_iago")))});
    // Every page has a QVBoxLayout by now, from grid or from the line above, so the cast is not
    // null. The stretch keeps the fields at the top.
    for (QWidget *p : {basic, icms, pisCofins, others})
        qobject_cast<QVBoxLayout *>(p->layout())->addStretch(1);
    // Names for the CFOP fields, used to prefix their validation errors.
    m_labels = {{QStringLiteral("cfop"), QStringLiteral("CFOP Saída")},
                {QStringLiteral("cfop_f"), QStringLiteral("CFOP Devolução")},
                {QStringLiteral("cfop_st"), QStringLiteral("CFOP ST")}};

    // Defaults go in first, so a new rule starts from them and an edited one shows them while its
    // record loads.
    fill(taxrule::inventoryDefaults());
    keepDraft(FormDraft::recordOf(m_id));
    if (isEditing()) {
        loadRecord([this] { return m_catalogue.tribObter(m_id); },
                   [this](const ServerAnswer &answer) {
                       // The server's "trib" object is mapped by taxrule::forInventory before
                       // filling, replacing the defaults.
                       fill(taxrule::forInventory(answer.data().value(QStringLiteral("trib")).toObject()));
                   });
        recordSlot()->setFallback(QStringLiteral("Erro"));
    }
}

QString ProductTaxEditor::ruleName() const
{
    // Returns the label's text when it is shown or not empty, otherwise an empty string.
    return m_name->isVisible() || !m_name->text().isEmpty() ? m_name->text() : QString();
}

QWidget *ProductTaxEditor::text(const QString &key, const QString &placeholder)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("field_") + key);
    edit->setPlaceholderText(placeholder);
    m_editors.insert(key, edit);
    return edit;
}

QWidget *ProductTaxEditor::number(const QString &key)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("field_") + key);
    edit->setPlaceholderText(QStringLiteral("0"));
    m_editors.insert(key, edit);
    return edit;
}

QWidget *ProductTaxEditor::choice(const QString &key, const QList<std::pair<QJsonValue, QString>> &choices)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("field_") + key);
    for (const auto &[value, label] : choices)
        combo->addItem(label, value.toVariant());
    m_editors.insert(key, combo);
    return combo;
}

void ProductTaxEditor::fill(const QJsonObject &rule)
{
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it) {
        // A key missing from the rule gives an undefined value, which fills as empty text, an
        // unchecked box or the first choice.
        const QJsonValue v = rule.value(it.key());
        QWidget *w = it.value();
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const QString wanted = json::text(v);
            int index = -1;
            // Items are matched by comparing the json::text of their data with the json::text of
            // the value.
            for (int i = 0; i < combo->count() && index < 0; ++i) {
                if (json::text(QJsonValue::fromVariant(combo->itemData(i))) == wanted)
                    index = i;
            }
            if (index < 0 && !wanted.isEmpty()) { // a value this screen has no name for is kept
                combo->addItem(wanted, v.toVariant());
                index = combo->count() - 1;
            }
            // When nothing matches and the value is empty, the first item is selected.
            combo->setCurrentIndex(std::max(index, 0));
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            check->setChecked(v.toBool());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            const taxrule::Kind kind = taxrule::kindOf(it.key());
            // Rates and values go through taxrule::numberText; every other line edit shows the
            // value as text.
            if (kind == taxrule::Kind::Rate || kind == taxrule::Kind::Value)
                edit->setText(taxrule::numberText(v.toDouble()));
            else
                edit->setText(json::text(v));
        }
    }
    const QString name = json::text(rule, "nome");
    m_name->setText(name);
    // The name line shows only for an existing rule with a name; for a new rule it stays hidden
    // whatever the name.
    m_name->setVisible(isEditing() && !name.isEmpty());
}

// Returns true when every field passes. On failure the object still holds every value read.
bool ProductTaxEditor::readValues(QJsonObject &values)
{
    clearFieldErrors();
    QWidget *firstBad = nullptr;
    // The loop follows taxrule::fields, not m_editors, so a field with no widget here gets no
    // entry: qobject_cast of a null pointer yields null and no branch runs.
    for (const taxrule::Field &f : taxrule::fields()) {
        const QString key = QLatin1String(f.key);
        QWidget *w = m_editors.value(key);
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const QJsonValue v = QJsonValue::fromVariant(combo->currentData());
            // Code fields are sent as integers and other choices as text.
            values.insert(key, f.kind == taxrule::Kind::Code ? QJsonValue(v.toInt()) : QJsonValue(json::text(v)));
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            values.insert(key, check->isChecked());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            switch (f.kind) {
            case taxrule::Kind::Rate:
            case taxrule::Kind::Value:
                values.insert(key, taxrule::readNumber(edit->text()));
                break;
            case taxrule::Kind::Cfop: {
                const taxrule::CfopReading reading = taxrule::readCfop(edit->text());
                // An invalid CFOP still has its reading stored; only the first bad widget is kept
                // for focus.
                if (!reading.ok) {
                    setFieldError(edit, m_labels.value(key) + u' ' + reading.error);
                    if (!firstBad)
                        firstBad = edit;
                }
                values.insert(key, reading.value);
                break;
            }
            default:
                values.insert(key, edit->text().trimmed());
                break;
            }
        }
    }
    // The name is checked after the loop, so a bad CFOP found earlier keeps the focus even when
    // the name is also empty.
    if (values.value(u"nome").toString().isEmpty()) {
        QWidget *name = m_editors.value(QStringLiteral("nome"));
        setFieldError(name, QStringLiteral("Nome é obrigatório"));
        if (!firstBad)
            firstBad = name;
    }
    if (firstBad) {
        // Switches to the tab holding the first bad field so its error and focus are visible.
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (m_tabs->widget(i)->isAncestorOf(firstBad))
                m_tabs->setCurrentIndex(i);
        }
        firstBad->setFocus();
        // The dialog-wide error repeats the first bad field's own message.
        setError(fieldError(firstBad));
    }
    return !firstBad;
}

} // namespace orvala::inventory
