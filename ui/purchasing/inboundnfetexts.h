#pragma once

// How the inbound NF-e screens word their values.

#include "ui/shell/widgets/codetable.h"

#include <QJsonObject>
#include <QString>

namespace orvala::purchasing::inboundnfe {

// "Autorizada" green, "Cancelada" red, "Denegada" and "Pendente" amber.
const CodeTable &situations();
// A 44-character key as its first four characters, "…" and its last four;
// any other key whole; none as "—".
QString shortKey(const QString &key);
// The label of a manifestation's event code; an unknown code as sent.
QString manifestationLabel(const QJsonValue &code);
// tipo_documento, else schema, else "—".
QString kindOf(const QJsonObject &document);

} // namespace orvala::purchasing::inboundnfe
