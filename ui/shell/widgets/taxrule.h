#pragma once

// The tax rule record that products point to by `codtrib`, as both the
// Sales and the Inventory screens edit it: the editable fields and their
// kinds, each screen's defaults for a new rule, and how typed numbers and
// CFOP codes are read. Each screen keeps its own labels and value names.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace orvala::taxrule {

enum class Kind {
    Text,  // free text (name, nature of the operation, receipt alias, origin)
    Cst,   // a code as text; empty means none
    Code,  // a small whole number (regime, item kind, kind of ICMS)
    Cfop,  // a four-digit fiscal operation code, or none
    Rate,  // a percentage typed the pt-BR way
    Value, // an amount typed the pt-BR way
    Flag,  // yes or no
};

struct Field
{
    const char *key; // the record's field name
    Kind kind;
};

// The 27 fields a rule is edited by, in the record's order. The Sales
// editor leaves out `tipo` (its value is kept as loaded).
const QList<Field> &fields();
Kind kindOf(const QString &key);

// A new rule in the Sales editor: CFOPs and the optional CSTs none (null).
QJsonObject salesDefaults();
// A new rule in the Inventory editor: CFOPs as texts ("5102"), empty CSTs as
// empty texts.
QJsonObject inventoryDefaults();

// The editable fields of a listed or loaded rule (no `id`, `codemp` or
// `total_produtos`).
QJsonObject editable(const QJsonObject &rule);

// A loaded rule as the Inventory editor holds it: CFOPs as the text of
// their number (empty when missing, null or 0); absent or null fields take
// their defaults, CSTs an empty text, numbers 0.
QJsonObject forInventory(const QJsonObject &rule);

// A rate or amount typed by the operator, read by the pt-BR reader; a text
// that is not a number gives 0.
double readNumber(const QString &text);
// A number as the operator reads and types it ("12,5"; "" for 0 when
// `blankZero`).
QString numberText(double value, bool blankZero = false);

// A CFOP typed as text: null when blank; a number when it is four digits;
// otherwise unreadable, with the reason ("deve conter só números").
struct CfopReading
{
    bool ok = true;
    QJsonValue value; // a number, or null
    QString error{};  // why it is unreadable, to follow the field's label
};
CfopReading readCfop(const QString &text);
// A stored CFOP as text: "" when missing, null or 0.
QString cfopText(const QJsonValue &value);

} // namespace orvala::taxrule
