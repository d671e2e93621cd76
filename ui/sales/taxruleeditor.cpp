/*
 * Dialog for creating or editing a sales tax rule. The constructor merges the rule's editable
 * fields over taxrule::salesDefaults() into m_loaded, then builds the editors through textField,
 * rateField, select and choice. Each of these seeds itself from m_loaded and registers in
 * m_editors under its key. values() starts from m_loaded and overwrites each key with what its
 * editor holds, converting by widget type. The fields are laid out in grids inside collapsible
 * sections.
 */
#include "ui/sales/taxruleeditor.h"

#include "ui/sales/taxtexts.h"
#include "ui/shell/widgets/collapsiblesection.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/taxrule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

// Fields laid out in a grid of `columns`.
void placeGrid(QVBoxLayout *into, const QList<QWidget *> &boxes, int columns)
{
    // Boxes fill the grid row by row: box i goes to row i / columns and column i % columns. For
    // example, 8 boxes in 3 columns fill rows 0 and 1 and put two boxes in row 2. Every column
    // gets the same stretch, so they share the width evenly.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    into->addLayout(grid);
}

} // namespace

// An empty rule means a new one. That choice sets the title, the button text and m_editing.
TaxRuleEditor::TaxRuleEditor(const TaxLookups &lookups, const QJsonObject &rule, QWidget *parent)
    : FormDialog(rule.isEmpty() ? QStringLiteral("Nova Tributação") : QStringLiteral("Editar Tributação"), {},
                 rule.isEmpty() ? QStringLiteral("Cadastrar") : QStringLiteral("Salvar alterações"), parent),
      m_editing(!rule.isEmpty())
{
    setObjectName(QStringLiteral("taxRuleEditor"));
    setMinimumWidth(860);
    // A new rule has no "id", so m_id stays undefined; the draft key is derived from it either
    // way.
    m_id = rule.value(QStringLiteral("id"));
    keepDraft(FormDraft::recordOf(m_id));
    // Defaults go in first and the rule's editable fields overwrite them, so keys missing from the
    // rule keep their sales defaults. This must happen before any editor is built, because each
    // builder reads its starting value from m_loaded.
    m_loaded = taxrule::salesDefaults();
    const QJsonObject fields = taxrule::editable(rule);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m_loaded.insert(it.key(), it.value());

    QList<QWidget *> top{
        fieldBox(QStringLiteral("Nome / Descrição"),
                 textField(QStringLiteral("nome"), QStringLiteral("Ex: ICMS 12% Simples Nacional"))),
        fieldBox(QStringLiteral("Natureza da Operação"),
                 textField(QStringLiteral("natop"), QStringLiteral("Ex: Venda de mercadoria"))),
        fieldBox(QStringLiteral("Regime Tributário"), choice(QStringLiteral("regime"), taxtexts::regimes())),
    };
    placeGrid(body(), top, 3);

    // Required selects show "selecione" and optional ones show "nenhum" for their empty choice.
    // Both map to a null value.
    const QString select = QStringLiteral("— selecione —");
    const QString none = QStringLiteral("— nenhum —");
    CollapsibleSection *icms = addSection(QStringLiteral("ICMS"), true);
    placeGrid(icms->body(),
              {fieldBox(QStringLiteral("Origem do Produto"),
                        this->select(QStringLiteral("orig"), lookups.origemprd, QStringLiteral("codigo"),
                                     QStringLiteral("codigo"), select, false)),
               fieldBox(QStringLiteral("CST / CSOSN ICMS"),
                        this->select(QStringLiteral("tribicms"), lookups.csticms, QStringLiteral("codtrib"),
                                     QStringLiteral("codtrib"), select, false)),
               fieldBox(QStringLiteral("Tipo ICMS"), choice(QStringLiteral("tipicms"), taxtexts::icmsKinds())),
               fieldBox(QStringLiteral("Alíq. ICMS (%)"), rateField(QStringLiteral("icms"))),
               fieldBox(QStringLiteral("Sub ICMS (%)"), rateField(QStringLiteral("subicms"))),
               fieldBox(QStringLiteral("BC ICMS (%)"), rateField(QStringLiteral("bcicms"))),
               fieldBox(QStringLiteral("CST ICMS ST"),
                        this->select(QStringLiteral("tribicms_st"), lookups.csticms, QStringLiteral("codtrib"),
                                     QStringLiteral("codtrib"), none, false)),
               fieldBox(QStringLiteral("CST ICMS FS"),
                        this->select(QStringLiteral("tribicms_fs"), lookups.csticms, QStringLiteral("codtrib"),
                                     QStringLiteral("codtrib"), none, false))},
              3);

    CollapsibleSection *cfop = addSection(QStringLiteral("CFOP"), true);
    auto *automatic = new QCheckBox(QStringLiteral("Definir CFOP automaticamente pela UF"), this);
    automatic->setObjectName(QStringLiteral("field_cfopaut"));
    // The stored flag may arrive as a bool or as a number; any nonzero number checks the box.
    automatic->setChecked(m_loaded.value(u"cfopaut").toBool() || m_loaded.value(u"cfopaut").toInt() != 0);
    // The checkbox is built here rather than by a helper, so it is registered in m_editors by hand
    // for values() to read.
    m_editors.insert(QStringLiteral("cfopaut"), automatic);
    // The CFOP selects pass numeric as true, while every other select passes false.
    placeGrid(cfop->body(),
              {fieldBox(QStringLiteral("CFOP Principal"),
                        this->select(QStringLiteral("cfop"), lookups.cfop, QStringLiteral("codop"),
                                     QStringLiteral("codop"), select, true)),
               fieldBox(QStringLiteral("CFOP Fora do Estado"),
                        this->select(QStringLiteral("cfop_f"), lookups.cfop, QStringLiteral("codop"),
                                     QStringLiteral("codop"), none, true)),
               fieldBox(QStringLiteral("CFOP Substituição Trib."),
                        this->select(QStringLiteral("cfop_st"), lookups.cfop, QStringLiteral("codop"),
                                     QStringLiteral("codop"), none, true)),
               fieldBox(QStringLiteral("CFOP Automático"), automatic)},
              3);

    CollapsibleSection *ipi = addSection(QStringLiteral("IPI"), false);
    placeGrid(
        ipi->body(),
        {fieldBox(QStringLiteral("CST IPI"), this->select(QStringLiteral("cstipi"), lookups.cstipi,
                                                          QStringLiteral("id"), QStringLiteral("id"), none, false)),
         fieldBox(QStringLiteral("Alíq. IPI (%)"), rateField(QStringLiteral("ipi")))},
        3);

    CollapsibleSection *pis = addSection(QStringLiteral("PIS / COFINS"), false);
    placeGrid(
        pis->body(),
        {fieldBox(QStringLiteral("CST PIS"), this->select(QStringLiteral("cstpis"), lookups.cstpiscofins,
                                                          QStringLiteral("id"), QStringLiteral("id"), none, false)),
         fieldBox(QStringLiteral("Alíq. PIS (%)"), rateField(QStringLiteral("pis"))),
         fieldBox(QStringLiteral("CST COFINS"), this->select(QStringLiteral("cstcofins"), lookups.cstpiscofins,
                                                             QStringLiteral("id"), QStringLiteral("id"), none, false)),
         fieldBox(QStringLiteral("Alíq. COFINS (%)"), rateField(QStringLiteral("cofins")))},
        2);

    CollapsibleSection *others = addSection(QStringLiteral("Outros"), false);
    placeGrid(others->body(),
              {fieldBox(QStringLiteral("ISS (%)"), rateField(QStringLiteral("iss"))),
               fieldBox(QStringLiteral("Alíq. ICMS CTE (%)"), rateField(QStringLiteral("aliq_icms_cte"))),
               fieldBox(QStringLiteral("Alíq. Cupom"), textField(QStringLiteral("aliqcupom"), QStringLiteral("0"))),
               fieldBox(QStringLiteral("VL FETHAB"), rateField(QStringLiteral("vl_fethab"))),
               fieldBox(QStringLiteral("VL IAGO"), rateField(QStringLiteral("vl_iago")))},
              3);
    // Called after every editor holds its loaded value, so building the form does not count as a
    // change.
    markClean();
}

CollapsibleSection *TaxRuleEditor::addSection(const QString &title, bool open)
{
    auto *section = new CollapsibleSection(title, this);
    // Names are numbered by position before the append: ICMS is section_0, CFOP section_1 and so
    // on. Only ICMS and CFOP start expanded.
    section->setObjectName(QStringLiteral("section_") + QString::number(m_sections.size()));
    section->header()->setObjectName(QStringLiteral("sectionHeader_") + QString::number(m_sections.size()));
    section->setExpanded(open);
    body()->addWidget(section);
    m_sections.append(section);
    return section;
}

QWidget *TaxRuleEditor::textField(const QString &key, const QString &placeholder)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("field_") + key);
    edit->setPlaceholderText(placeholder);
    // The key is converted to Latin-1 for json::text, so keys must be plain Latin-1 text.
    edit->setText(json::text(m_loaded, key.toLatin1().constData()));
    m_editors.insert(key, edit);
    return edit;
}

QWidget *TaxRuleEditor::rateField(const QString &key)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("field_") + key);
    edit->setPlaceholderText(QStringLiteral("0,00"));
    edit->setText(taxrule::numberText(m_loaded.value(key).toDouble()));
    m_editors.insert(key, edit);
    return edit;
}

QWidget *TaxRuleEditor::select(const QString &key, const QJsonArray &entries, const QString &valueField,
                               const QString &codeField, const QString &noneLabel, bool numeric)
{
    LookupSelect::Options options;
    options.valueField = valueField;
    // Each entry shows as "code – nome", with the code taken from codeField.
    options.label = [codeField](const QJsonObject &entry) -> QString {
        return json::text(entry.value(codeField)) + QStringLiteral(" – ") + json::text(entry, "nome");
    };
    // Every select offers an empty choice whose value is null, so an optional tax code can be
    // cleared.
    options.hasNone = true;
    options.noneLabel = noneLabel;
    options.noneValue = QJsonValue();
    options.numericValues = numeric;
    auto *combo = new LookupSelect(options, this);
    combo->setObjectName(QStringLiteral("field_") + key);
    combo->setOptions(entries);
    combo->setValue(m_loaded.value(key));
    m_editors.insert(key, combo);
    return combo;
}

QWidget *TaxRuleEditor::choice(const QString &key, const QList<std::pair<int, QString>> &choices)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("field_") + key);
    // A missing key reads as 0, which selects the first option in the current choice lists.
    const int stored = m_loaded.value(key).toInt();
    bool found = false;
    for (const auto &[value, label] : choices) {
        combo->addItem(label, value);
        found = found || value == stored;
    }
    // For example, a stored 7 with options 0 to 2 adds an item labelled "7". findData then selects
    // it, and values() writes 7 back unchanged.
    if (!found) // a value this screen has no name for is kept
        combo->addItem(QString::number(stored), stored);
    combo->setCurrentIndex(combo->findData(stored));
    m_editors.insert(key, combo);
    return combo;
}

QJsonObject TaxRuleEditor::values() const
{
    // Starting from m_loaded keeps every field that has no editor, such as defaults and other
    // editable fields, in the saved record.
    QJsonObject out = m_loaded;
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it) {
        const QString &key = it.key();
        QWidget *w = it.value();
        // LookupSelect is tested before the plain QComboBox case, so lookups are read through
        // their own value(). An undefined value is stored as null.
        if (auto *lookup = qobject_cast<LookupSelect *>(w)) {
            const QJsonValue v = lookup->value();
            out.insert(key, v.isUndefined() ? QJsonValue() : v);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            out.insert(key, combo->currentData().toInt());
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            out.insert(key, check->isChecked());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The JSON type depends on taxrule::kindOf(key), not on which builder made the field.
            // Rates and values are parsed as numbers, and any other text is trimmed.
            const taxrule::Kind kind = taxrule::kindOf(key);
            if (kind == taxrule::Kind::Rate || kind == taxrule::Kind::Value)
                out.insert(key, taxrule::readNumber(edit->text()));
            else
                out.insert(key, edit->text().trimmed());
        }
    }
    return out;
}

} // namespace orvala::sales
