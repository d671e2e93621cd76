#pragma once

// The Finance lookup lists as choice lists whose first option "Selecione…"
// means none: accounts (`cntfin.listar`, handed over by the view that loaded
// them once), standard histories (`histpad.listar`, value `cod`) and payment
// forms (`pdv.listarFormasPgto`, value `id`), the last two loaded when a form
// opens. A failed load leaves only "Selecione…".

#include "ui/services/commandcatalogue.h"

#include <QJsonArray>
#include <QString>

class QWidget;

namespace orvala {
class LookupSelect;
}

namespace orvala::finance {

LookupSelect *accountSelect(const QJsonArray &accounts, QWidget *parent, const QString &objectName);
LookupSelect *historySelect(CommandCatalogue &catalogue, QWidget *parent, const QString &objectName);
LookupSelect *formSelect(CommandCatalogue &catalogue, QWidget *parent, const QString &objectName);

} // namespace orvala::finance
