#pragma once

// The five fiscal code tables of the Sales tax screen (CFOP, CST ICMS,
// CST IPI, CST PIS/COFINS, goods origin), each declared for ReferenceTable:
// server search plus a client filter on the code and the description, a
// code-and-description form, and the question naming the row.

#include "ui/shell/widgets/referencetablespec.h"

#include <QList>

namespace orvala::sales {

// In tab order: cfop, csticms, cstipi, cstpiscofins, origemprd.
QList<ReferenceTableSpec> fiscalCodeTables();

// The ids of those tabs, in the same order.
QStringList fiscalCodeTableIds();

} // namespace orvala::sales
