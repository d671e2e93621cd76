/*
 * Wording helpers for inbound NF-e values: a shared situation table, key shortening, event-code
 * labels and the document kind fallback.
 */
#include "ui/purchasing/inboundnfetexts.h"

#include "ui/shell/widgets/jsontext.h"

namespace orvala::purchasing::inboundnfe {

const CodeTable &situations()
{
    // A function-local static, built on the first call and returned by reference to every caller.
    static const CodeTable table({
        {QStringLiteral("Autorizada"), QStringLiteral("Autorizada"), Tone::Success},
        {QStringLiteral("Cancelada"), QStringLiteral("Cancelada"), Tone::Danger},
        {QStringLiteral("Denegada"), QStringLiteral("Denegada"), Tone::Warning},
        {QStringLiteral("Pendente"), QStringLiteral("Pendente"), Tone::Warning},
    });
    return table;
}

QString shortKey(const QString &key)
{
    if (key.isEmpty())
        return QStringLiteral("—");
    // Only a 44-character key is shortened, to 9 characters; a key of any other length is returned
    // whole.
    if (key.size() == 44)
        return key.left(4) + QStringLiteral("…") + key.right(4);
    return key;
}

QString manifestationLabel(const QJsonValue &code)
{
    // The code is compared after trimming, so surrounding spaces do not hide a known code.
    const QString text = json::text(code).trimmed();
    if (text == u"210210")
        return QStringLiteral("Ciência da Operação");
    if (text == u"210200")
        return QStringLiteral("Confirmação da Operação");
    if (text == u"210220")
        return QStringLiteral("Desconhecimento da Operação");
    if (text == u"210240")
        return QStringLiteral("Operação Não Realizada");
    return text;
}

QString kindOf(const QJsonObject &document)
{
    const QString kind = json::text(document, "tipo_documento").trimmed();
    if (!kind.isEmpty())
        return kind;
    return json::textOrDash(document, "schema");
}

} // namespace orvala::purchasing::inboundnfe
