#pragma once

// A detail panel of tabs that each ask the server the first time they are
// shown and keep what they got. While a tab loads it says "Carregando...";
// a refused or failed request shows its reason in red with "Tentar
// novamente" (never the tab's empty text); an answer that arrives after the
// panel closed, or for an older request of the same tab, is dropped. A
// panel belongs to one record, so a tab's answer always lands on the record
// it was asked for.

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/detailpanel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <functional>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace orvala {

struct LazyTab
{
    QString id;    // page objectName suffix ("limite")
    QString label; // "Crédito"
    // The request; none: the tab is filled at once from what the panel holds.
    std::function<CommandCatalogue::Reply()> load;
    QString rowsField;                                          // data.{rowsField} goes to `fill`
    QString errorFallback = QStringLiteral("Erro ao carregar"); // a refusal without message
    std::function<void(QVBoxLayout *page, const QJsonArray &rows)> fill;
};

class LazyTabs : public DetailPanel
{
    Q_OBJECT
public:
    explicit LazyTabs(QWidget *parent = nullptr);
    // Declares the tabs (once) and shows the first.
    void setTabs(QList<LazyTab> tabs);

    QTabBar *tabs() const { return m_tabs; }
    void showTab(int tab);
    QWidget *page(int tab) const;
    // Asks tab `tab` again (its "Tentar novamente").
    void reloadTab(int tab);
    bool isLoaded(int tab) const { return m_state.value(tab) == State::Loaded; }

protected:
    QVBoxLayout *pageLayout(int tab) const;

private:
    enum class State { NotLoaded, Loading, Loaded, Failed };
    void clearPage(int tab);

    QList<LazyTab> m_spec;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<State> m_state;
};

} // namespace orvala
