#pragma once

#include "ui/shell/widgets/rowtablepanel.h"

#include <QJsonValue>

namespace orvala::sales {

// The adjustment rules of one price table, under its row: per payment form
// and term, the operation, its value, the maximum discount and the special
// calculation mark.
class PriceRulesPanel : public RowTablePanel
{
    Q_OBJECT
public:
    PriceRulesPanel(CommandCatalogue &catalogue, const QJsonValue &cod, QWidget *parent = nullptr);

    JsonTableModel *rules() const { return model(); }
};

} // namespace orvala::sales
