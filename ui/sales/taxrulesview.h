#pragma once

#include "ui/sales/taxruleeditor.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QTabWidget;

namespace orvala {
class CommandCatalogue;
class PagedList;
class ReferenceTable;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// "Tributação Fiscal": the company's tax rules (tab "Tributações") and the
// five fiscal code tables their codes come from. On opening, the code
// tables the rule editor's selects offer are loaded once: CST ICMS, CST IPI,
// CST PIS/COFINS and origins together (all kept, or none), then CFOP; a
// failure leaves the selects empty and says nothing.
class TaxRulesView : public QWidget
{
    Q_OBJECT
public:
    TaxRulesView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    PagedList *rules() const { return m_rules; }
    // The code table tabs, in order: cfop, csticms, cstipi, cstpiscofins,
    // origemprd.
    const QList<ReferenceTable *> &codeTables() const { return m_codeTables; }
    const TaxLookups &lookups() const { return m_lookups; }
    TaxRuleEditor *editor() const { return m_editor; }

    // Opens the rule editor for a new rule, or for `row`.
    void openEditor(const QJsonObject &row = {});

private:
    void loadLookups();
    void save();
    void remove(const QJsonObject &row);

    CommandCatalogue &m_catalogue;
    ToastHost *m_toasts = nullptr;
    QTabWidget *m_tabs = nullptr;
    PagedList *m_rules = nullptr;
    QList<ReferenceTable *> m_codeTables;
    TaxLookups m_lookups;
    QPointer<TaxRuleEditor> m_editor;
    QSet<QString> m_deleting;
    QSet<int> m_seen;
};

} // namespace orvala::sales
