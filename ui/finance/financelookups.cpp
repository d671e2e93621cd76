/*
 * Builds LookupSelect choice boxes that label each entry by its "nome" and offer "Selecione…" as
 * the no-choice option. The three builders differ only in the field that gives the value and in
 * where the entries come from: accounts come from an array the caller passes, while histories and
 * payment forms are loaded through the catalogue.
 */
#include "ui/finance/financelookups.h"

#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"

namespace orvala::finance {

namespace {

LookupSelect *select(const QString &valueField, QWidget *parent, const QString &objectName)
{
    LookupSelect::Options options;
    options.valueField = valueField;
    options.noneLabel = QStringLiteral("Selecione…");
    options.label = [](const QJsonObject &entry) { return json::text(entry, "nome"); };
    auto *box = new LookupSelect(options, parent);
    box->setObjectName(objectName);
    return box;
}

} // namespace

LookupSelect *accountSelect(const QJsonArray &accounts, QWidget *parent, const QString &objectName)
{
    LookupSelect *box = select(QStringLiteral("id"), parent, objectName);
    box->setOptions(accounts);
    return box;
}

LookupSelect *historySelect(CommandCatalogue &catalogue, QWidget *parent, const QString &objectName)
{
    LookupSelect *box = select(QStringLiteral("cod"), parent, objectName);
    // The answer's "items" list supplies the entries; the lambda holds the catalogue by reference.
    box->load([&catalogue] { return catalogue.histpadListar(QJsonObject()); }, QStringLiteral("items"));
    return box;
}

LookupSelect *formSelect(CommandCatalogue &catalogue, QWidget *parent, const QString &objectName)
{
    LookupSelect *box = select(QStringLiteral("id"), parent, objectName);
    box->load([&catalogue] { return catalogue.frmpgtoListar(); }, QStringLiteral("formas"));
    return box;
}

} // namespace orvala::finance
