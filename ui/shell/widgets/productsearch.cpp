/*
 * Fills a SearchPicker spec whose search closure calls the catalogue's product listing and whose
 * label is productMatchText.
 */
#include "ui/shell/widgets/productsearch.h"

#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontext.h"

#include <algorithm>

namespace orvala {

QString productMatchText(const QJsonObject &product)
{
    const QString name = json::text(product.value(u"nome"));
    const QString barcode = json::text(product.value(u"codbrras")).trimmed();
    return barcode.isEmpty() ? name : name + QStringLiteral(" · ") + barcode;
}

SearchPicker::Spec productSearch(CommandCatalogue &catalogue, int limite, int minimumLength)
{
    SearchPicker::Spec spec;
    // The catalogue is captured by reference, so it must outlive every picker built from this
    // spec.
    spec.search = [&catalogue, limite](const QString &text) {
        return catalogue.produtoListar(
            QJsonObject{{QStringLiteral("busca"), text}, {QStringLiteral("limite"), limite}});
    };
    spec.rowsField = QStringLiteral("items");
    spec.label = &productMatchText;
    spec.placeholder = QStringLiteral("Buscar produto...");
    // Values below 1, such as 0, are raised to 1.
    spec.minimumLength = std::max(1, minimumLength);
    return spec;
}

} // namespace orvala
