/*
 * Each table is a function-local static built on the first call and returned by reference, so all
 * callers share one list. The regimes appear twice with the same labels: keyed by int, and as a
 * string-keyed CodeTable, which the Regime column of the rules list uses.
 */
#include "ui/sales/taxtexts.h"

namespace orvala::sales::taxtexts {

const QList<std::pair<int, QString>> &regimes()
{
    static const QList<std::pair<int, QString>> list{
        {0, QStringLiteral("Simples Nacional")},
        {1, QStringLiteral("Lucro Presumido")},
        {2, QStringLiteral("Lucro Real")},
        {3, QStringLiteral("Isento / Não contribuinte")},
    };
    return list;
}

const CodeTable &regimeCodes()
{
    static const CodeTable codes{
        {QStringLiteral("0"), QStringLiteral("Simples Nacional")},
        {QStringLiteral("1"), QStringLiteral("Lucro Presumido")},
        {QStringLiteral("2"), QStringLiteral("Lucro Real")},
        {QStringLiteral("3"), QStringLiteral("Isento / Não contribuinte")},
    };
    return codes;
}

const QList<std::pair<int, QString>> &icmsKinds()
{
    static const QList<std::pair<int, QString>> list{
        {0, QStringLiteral("Normal")},
        {1, QStringLiteral("Substituição Tributária")},
        {2, QStringLiteral("Diferimento")},
        {3, QStringLiteral("Não Tributado")},
    };
    return list;
}

} // namespace orvala::sales::taxtexts
