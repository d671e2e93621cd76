#pragma once

#include "ui/shell/widgets/lazytabs.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvala::purchasing {

// The detail of one supplier: "Informações" from the row itself, and the
// additional addresses and contacts, each asked the first time its tab is
// opened and kept while the panel stays open.
class SupplierDetailPanel : public LazyTabs
{
    Q_OBJECT
public:
    enum Tab { Info, Enderecos, Contatos, TabCount };

    SupplierDetailPanel(CommandCatalogue &catalogue, const QJsonObject &supplier, QWidget *parent = nullptr);

private:
    void fillInfo();
    void fillAddresses(const QJsonArray &rows);
    void fillContacts(const QJsonArray &rows);

    QJsonObject m_supplier;
};

} // namespace orvala::purchasing
