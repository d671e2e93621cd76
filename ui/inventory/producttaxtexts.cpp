/*
 * Holds the fixed value-to-label lists the Inventory tax screen uses for a rule's regime, item
 * kind, ICMS kind and goods origin. It also holds the regime list as a CodeTable that gives each
 * code a tone. Each list is a function-local static, built on first call and returned by
 * reference, so every caller shares one instance.
 */
#include "ui/inventory/producttaxtexts.h"

namespace orvala::inventory::taxtexts {

const QList<std::pair<int, QString>> &regimes()
{
    // The integer keys are the values a rule holds; the labels are what the choices show.
    static const QList<std::pair<int, QString>> list{
        {0, QStringLiteral("Simples Nacional")},
        {1, QStringLiteral("Lucro Presumido")},
        {2, QStringLiteral("Lucro Real")},
        {3, QStringLiteral("Isento/MEI")},
    };
    return list;
}

const CodeTable &regimeCodes()
{
    // The same four regimes as regimes(), keyed by their digit as text and each given a tone for
    // the list's Regime column; both lists must change together when a regime is added.
    static const CodeTable codes{
        {QStringLiteral("0"), QStringLiteral("Simples Nacional"), Tone::Info},
        {QStringLiteral("1"), QStringLiteral("Lucro Presumido"), Tone::Warning},
        {QStringLiteral("2"), QStringLiteral("Lucro Real"), Tone::Neutral},
        {QStringLiteral("3"), QStringLiteral("Isento/MEI"), Tone::Success},
    };
    return codes;
}

const QList<std::pair<int, QString>> &itemKinds()
{
    static const QList<std::pair<int, QString>> list{
        {0, QStringLiteral("Produto")},
        {1, QStringLiteral("Serviço")},
        {2, QStringLiteral("Insumo")},
    };
    return list;
}

const QList<std::pair<int, QString>> &icmsKinds()
{
    static const QList<std::pair<int, QString>> list{
        {0, QStringLiteral("Tributado Integralmente")}, {1, QStringLiteral("Tributado com redução")},
        {2, QStringLiteral("Isento/NT/Imune")},         {3, QStringLiteral("ST")},
        {4, QStringLiteral("ST com redução")},          {5, QStringLiteral("ST isento")},
    };
    return list;
}

const QList<std::pair<QString, QString>> &origins()
{
    // Origins are keyed by text rather than int, and each label starts with its own code.
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("0"), QStringLiteral("0 - Nacional")},
        {QStringLiteral("1"), QStringLiteral("1 - Estrangeira - Importação direta")},
        {QStringLiteral("2"), QStringLiteral("2 - Estrangeira - Adq. mercado interno")},
        {QStringLiteral("3"), QStringLiteral("3 - Nacional - 40% a 70% importação")},
        {QStringLiteral("4"), QStringLiteral("4 - Nacional - Processo básico")},
        {QStringLiteral("5"), QStringLiteral("5 - Nacional - Conf. mer 40-70%")},
        {QStringLiteral("6"), QStringLiteral("6 - Estrangeira - Import. direta s/ similar")},
        {QStringLiteral("7"), QStringLiteral("7 - Estrangeira - Merc. interno s/ similar")},
        {QStringLiteral("8"), QStringLiteral("8 - Nacional - 70%+ importação")},
    };
    return list;
}

} // namespace orvala::inventory::taxtexts
