#pragma once

#include "ui/shell/widgets/formdialog.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

class QLabel;
class QTabWidget;

namespace orvala {
class CommandCatalogue;
}

namespace orvala::inventory {

// The Inventory editor of one tax rule ("Nova Tributação" or "Tributação
// #{id}"), in four tabs over the rule's 27 fields: codes typed as text, the
// origin from its fixed list, numbers read the pt-BR way (0 when not a
// number). An existing rule is loaded with trib.obter; until it is here, or
// when it failed, only "Cancelar" works. The CFOPs are typed as text and
// must be four digits (or blank); anything else is shown at the field.
class ProductTaxEditor : public FormDialog
{
    Q_OBJECT
public:
    // `id` null: a new rule.
    ProductTaxEditor(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent);

    bool isEditing() const { return !m_id.isNull() && !m_id.isUndefined(); }
    QJsonValue ruleId() const { return m_id; }
    QTabWidget *tabs() const { return m_tabs; }
    QWidget *editor(const QString &key) const { return m_editors.value(key); }
    QWidget *fieldFor(const QString &key) const override { return editor(key); }
    QString ruleName() const;

    // The form's values as they are sent; false, with the offending field
    // marked, when one cannot be sent.
    bool readValues(QJsonObject &values);

    // Fills the form with a rule (normalised first).
    void fill(const QJsonObject &rule);

private:
    QWidget *text(const QString &key, const QString &placeholder = {});
    QWidget *number(const QString &key);
    QWidget *choice(const QString &key, const QList<std::pair<QJsonValue, QString>> &choices);

    CommandCatalogue &m_catalogue;
    QJsonValue m_id;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_name = nullptr;
    QHash<QString, QWidget *> m_editors;
    QHash<QString, QString> m_labels;
};

} // namespace orvala::inventory
