#pragma once

// The product picker of Inventory, Purchasing and the label screen: a
// search picker over `produto.listar` with the text as typed and a small
// `limite`, whose matches read "{nome} · {codbrras}" (the barcode part only
// when there is one).

#include "ui/shell/widgets/searchpicker.h"

namespace orvala {

class CommandCatalogue;

// `minimumLength`: the shortest text that searches (1: any text not blank).
SearchPicker::Spec productSearch(CommandCatalogue &catalogue, int limite = 10, int minimumLength = 2);
// "{nome} · {codbrras}", or the name alone without a barcode.
QString productMatchText(const QJsonObject &product);

} // namespace orvala
