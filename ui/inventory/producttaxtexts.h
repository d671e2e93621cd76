#pragma once

// How the Inventory tax screen names a rule's numbered values (they differ
// from the Sales screen's names: regime 3 is "Isento/MEI", and the kind of
// ICMS has six names here).

#include "ui/shell/widgets/codetable.h"

#include <QList>
#include <QString>

#include <utility>

namespace orvala::inventory::taxtexts {

const QList<std::pair<int, QString>> &regimes();
const CodeTable &regimeCodes();
const QList<std::pair<int, QString>> &itemKinds();
const QList<std::pair<int, QString>> &icmsKinds();
// The goods origins "0" … "8" with their labels ("0 - Nacional").
const QList<std::pair<QString, QString>> &origins();

} // namespace orvala::inventory::taxtexts
