#pragma once

#include "ui/shell/widgets/lazytabs.h"

#include <QJsonArray>
#include <QJsonObject>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace orvala::sales {

// The detail of one customer: "Informações" from the row itself, and four
// tabs that each ask the server the first time they are opened and keep
// what they got.
class CustomerDetailPanel : public LazyTabs
{
    Q_OBJECT
public:
    enum Tab { Info, Limite, Creditos, Enderecos, Contatos, TabCount };

    CustomerDetailPanel(CommandCatalogue &catalogue, const QJsonObject &customer, QWidget *parent = nullptr);

private:
    void fillInfo();
    void fillLimits(const QJsonArray &rows);
    void fillCredits(const QJsonArray &rows);
    void fillAddresses(const QJsonArray &rows);
    void fillContacts(const QJsonArray &rows);

    QJsonObject m_customer;
};

} // namespace orvala::sales
