#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace orvala {
class CollapsibleSection;
}

namespace orvala::sales {

// The code tables the rule editor's selects offer, loaded once when the tax
// screen opens.
struct TaxLookups
{
    QJsonArray cfop;
    QJsonArray csticms;
    QJsonArray cstipi;
    QJsonArray cstpiscofins;
    QJsonArray origemprd;
};

// The wide editor of one tax rule ("Nova Tributação" / "Editar
// Tributação"): name, nature and regime on top, then the sections ICMS and
// CFOP (open) and IPI, PIS / COFINS and Outros (closed). Codes are chosen
// from the code tables; a stored code the table lacks is kept and shown as
// "{code} (não listado)". Fields the editor does not show go back as
// loaded.
class TaxRuleEditor : public FormDialog
{
    Q_OBJECT
public:
    // `rule` empty: a new rule with the defaults.
    TaxRuleEditor(const TaxLookups &lookups, const QJsonObject &rule, QWidget *parent);

    bool isEditing() const { return m_editing; }
    QJsonValue ruleId() const { return m_id; }
    // The rule as it would be sent (without `id`).
    QJsonObject values() const;
    QWidget *editor(const QString &key) const { return m_editors.value(key); }
    QWidget *fieldFor(const QString &key) const override { return editor(key); }
    QList<CollapsibleSection *> sections() const { return m_sections; }

private:
    CollapsibleSection *addSection(const QString &title, bool open);
    QWidget *textField(const QString &key, const QString &placeholder = {});
    QWidget *rateField(const QString &key);
    QWidget *select(const QString &key, const QJsonArray &entries, const QString &valueField, const QString &codeField,
                    const QString &noneLabel, bool numeric);
    QWidget *choice(const QString &key, const QList<std::pair<int, QString>> &choices);

    QJsonObject m_loaded; // the rule as opened (or the defaults)
    QJsonValue m_id;
    bool m_editing = false;
    QHash<QString, QWidget *> m_editors;
    QList<CollapsibleSection *> m_sections;
};

} // namespace orvala::sales
