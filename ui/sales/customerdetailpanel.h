#pragma once

#include "ui/shell/widgets/detailpanel.h"

#include <QJsonArray>
#include <QJsonObject>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace orvala::sales {

// The detail of one customer: "Informações" from the row itself, and four
// tabs that each ask the server the first time they are opened and keep
// what they got (a refusal counts as an empty answer; a failed call is
// asked again on the next visit).
class CustomerDetailPanel : public DetailPanel
{
    Q_OBJECT
public:
    enum Tab { Info, Limite, Creditos, Enderecos, Contatos, TabCount };

    CustomerDetailPanel(CommandCatalogue &catalogue, const QJsonObject &customer, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    void showTab(int tab);
    QWidget *page(int tab) const;

private:
    enum class State { NotLoaded, Loading, Loaded };
    void load(int tab);
    void received(int tab, const QJsonArray &rows);
    void clearPage(int tab);
    QVBoxLayout *pageLayout(int tab) const;
    void fillInfo();
    void fillLimits(const QJsonArray &rows);
    void fillCredits(const QJsonArray &rows);
    void fillAddresses(const QJsonArray &rows);
    void fillContacts(const QJsonArray &rows);

    CommandCatalogue &m_catalogue;
    QJsonObject m_customer;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    State m_state[TabCount] = {};
};

} // namespace orvala::sales
