#pragma once

// How the Sales tax screen names a rule's numbered values.

#include "ui/shell/widgets/codetable.h"

#include <QList>
#include <QString>

#include <utility>

namespace orvala::sales::taxtexts {

// 0 "Simples Nacional" … 3 "Isento / Não contribuinte".
const QList<std::pair<int, QString>> &regimes();
// The same as codes for the list (an unknown value shows as stored).
const CodeTable &regimeCodes();
// 0 "Normal" … 3 "Não Tributado".
const QList<std::pair<int, QString>> &icmsKinds();

} // namespace orvala::sales::taxtexts
