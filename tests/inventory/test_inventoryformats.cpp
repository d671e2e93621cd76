// The display formats the Inventory views share, as tables: ABC classes,
// critical statuses, turnover bands, idle days and the figure formats.

#include "ui/inventory/inventoryformats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvala;
namespace format = orvala::inventory::format;

TEST(InventoryFormats, FiguresMoneyAndMonthLabels)
{
    // The minus sign is dropped once the value rounds to zero, so -0.004 shows as "R$ 0,00". Dots
    // group thousands and a comma marks the two decimals.
    EXPECT_EQ(format::money(1234.5), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(format::money(-0.004), QStringLiteral("R$ 0,00"));
    // Whole numbers round half away from zero: 2.5 gives "3", and -0.4 gives "0" with no sign.
    EXPECT_EQ(format::integer(2.5), QStringLiteral("3"));
    EXPECT_EQ(format::integer(-0.4), QStringLiteral("0"));
    EXPECT_EQ(format::monthLabel(2024, 3), QStringLiteral("Mar/24"));
    EXPECT_EQ(format::monthLabel(2025, 12), QStringLiteral("Dez/25"));
    // A month outside 1 to 12 shows as its bare number over the two-digit year, so 13 and 0 give
    // "13/24" and "0/24".
    EXPECT_EQ(format::monthLabel(2024, 13), QStringLiteral("13/24"));
    EXPECT_EQ(format::monthLabel(2024, 0), QStringLiteral("0/24"));
}

TEST(InventoryFormats, AbcClassByInclusiveCumulativeShare)
{
    struct Case
    {
        double cumulative;
        const char *curve;
    };
    // Both edges are inclusive: exactly 80 is still A and exactly 95 is still B. Anything above 95
    // is C, and so is NaN, which fails every comparison.
    const Case cases[] = {
        {0, "A"},
        {80, "A"},
        {80.0001, "B"},
        {95, "B"},
        {95.01, "C"},
        {100, "C"}, // a lone product holds 100 %: C
        {std::numeric_limits<double>::quiet_NaN(), "C"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format::abcClassOf(c.cumulative), QString::fromLatin1(c.curve)) << c.cumulative;

    // 700, 200 and 100 of a total of 1000: 70 %, 90 %, 100 %.
    const double values[] = {700, 200, 100};
    // Traced: 700 of 1000 is 70 % (A), 900 is 90 % (B), 1000 is 100 % (C).
    double running = 0;
    QString classes;
    for (double v : values) {
        running += v;
        classes += format::abcClassOf(running / 1000 * 100);
    }
    EXPECT_EQ(classes, QStringLiteral("ABC"));

    EXPECT_EQ(format::abcTone(QStringLiteral("A")), Tone::Success);
    EXPECT_EQ(format::abcTone(QStringLiteral("B")), Tone::Warning);
    EXPECT_EQ(format::abcTone(QStringLiteral("C")), Tone::Muted);
    // Any text other than "A" or "B", the empty string included, falls to Muted.
    EXPECT_EQ(format::abcTone(QStringLiteral("X")), Tone::Muted);
    EXPECT_EQ(format::abcTone(QString()), Tone::Muted);
}

TEST(InventoryFormats, CriticalStatusesAndBalanceTones)
{
    struct Case
    {
        const char *status;
        const char *label;
        Tone tone;
    };
    // Only "zerado" and "negativo" have labels of their own. Every other status, the empty one
    // included, reads "Abaixo mín." with the Warning tone.
    const Case cases[] = {
        {"zerado", "Zerado", Tone::Danger},        {"negativo", "Negativo", Tone::Warning},
        {"critico", "Abaixo mín.", Tone::Warning}, {"outro", "Abaixo mín.", Tone::Warning},
        {"", "Abaixo mín.", Tone::Warning},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(format::criticalLabel(QString::fromUtf8(c.status)), QString::fromUtf8(c.label)) << c.status;
        EXPECT_EQ(format::criticalTone(QString::fromUtf8(c.status)), c.tone) << c.status;
    }
    // Only an exact zero balance is Danger. Negative and positive balances are both Warning.
    EXPECT_EQ(format::criticalBalanceTone(-1), Tone::Warning);
    EXPECT_EQ(format::criticalBalanceTone(0), Tone::Danger);
    EXPECT_EQ(format::criticalBalanceTone(0.5), Tone::Warning);
}

TEST(InventoryFormats, TurnoverBandsCoverAndIdleDays)
{
    struct Case
    {
        double turnover;
        const char *label;
        Tone tone;
    };
    // The bands are half-open: up to 0 (and NaN) is Parado, below 1 is Lento, below 4 is Médio,
    // and from 4 up is Alto.
    const Case cases[] = {
        {-2, "Parado", Tone::Danger},
        {0, "Parado", Tone::Danger},
        {0.01, "Lento", Tone::Warning},
        {0.99, "Lento", Tone::Warning},
        {1, "Médio", Tone::Info},
        {3.99, "Médio", Tone::Info},
        {4, "Alto", Tone::Success},
        {12, "Alto", Tone::Success},
        {std::numeric_limits<double>::quiet_NaN(), "Parado", Tone::Danger},
    };
    for (const Case &c : cases) {
        const format::TurnoverBand band = format::turnoverBand(c.turnover);
        EXPECT_EQ(band.label, QString::fromUtf8(c.label)) << c.turnover;
        EXPECT_EQ(band.tone, c.tone) << c.turnover;
    }
    // Turnover keeps two decimals with a comma and an "x" suffix, zero included.
    EXPECT_EQ(format::turnoverText(1.25), QStringLiteral("1,25x"));
    EXPECT_EQ(format::turnoverText(0), QStringLiteral("0,00x"));
    // A coverage of zero shows as infinity. Other values round to whole days with dot thousands:
    // 45.4 gives "45d".
    EXPECT_EQ(format::coverageText(0), QStringLiteral("∞"));
    EXPECT_EQ(format::coverageText(45.4), QStringLiteral("45d"));
    EXPECT_EQ(format::coverageText(1500), QStringLiteral("1.500d"));

    // Idle days: up to 90 is Muted, 91 through 180 is Warning, and above 180 is Danger.
    EXPECT_EQ(format::idleDaysTone(90), Tone::Muted);
    EXPECT_EQ(format::idleDaysTone(91), Tone::Warning);
    EXPECT_EQ(format::idleDaysTone(180), Tone::Warning);
    EXPECT_EQ(format::idleDaysTone(181), Tone::Danger);
}
