/*
 * Checks the pt-BR formatters in fmt case by case: money in three widths, counts, ISO dates, CNPJ
 * and CPF documents, month labels, typed-number parsing, an overridable today and quantities.
 */
#include "ui/shell/widgets/formatters.h"

#include <gtest/gtest.h>

using namespace orvala;

TEST(Formatters, MoneyInItsThreeForms)
{
    struct Case
    {
        double value;
        const char *money, *compact, *chart;
    };
    // 999.995 rounds up to R$ 1.000,00 yet is below 1000, so compact and chart keep the full form.
    // From 1000 upward, compact shows one decimal with k (1234.5 → 1.2k, up to 1000.0k) while
    // chart uses whole K. Negatives stay unabbreviated in compact, and chart puts the sign after
    // R$ and rounds -1234.5 to -1235.
    const Case cases[] = {
        {0, "R$ 0,00", "R$ 0,00", "R$ 0"},
        {950, "R$ 950,00", "R$ 950,00", "R$ 950"},
        {999.995, "R$ 1.000,00", "R$ 1.000,00", "R$ 1000"},
        {1000, "R$ 1.000,00", "R$ 1.0k", "R$ 1K"},
        {1234.5, "R$ 1.234,50", "R$ 1.2k", "R$ 1K"},
        {12345.67, "R$ 12.345,67", "R$ 12.3k", "R$ 12K"},
        {999999, "R$ 999.999,00", "R$ 1000.0k", "R$ 1000K"},
        {1500000, "R$ 1.500.000,00", "R$ 1.5M", "R$ 1.5M"},
        {-1234.5, "-R$ 1.234,50", "-R$ 1.234,50", "R$ -1235"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fmt::money(c.value), QString::fromUtf8(c.money)) << c.value;
        EXPECT_EQ(fmt::compactMoney(c.value), QString::fromUtf8(c.compact)) << c.value;
        EXPECT_EQ(fmt::chartMoney(c.value), QString::fromUtf8(c.chart)) << c.value;
    }
    EXPECT_EQ(fmt::count(1234567), QStringLiteral("1.234.567"));
}

TEST(Formatters, DatesDocumentsAndMonths)
{
    EXPECT_EQ(fmt::date(QStringLiteral("2025-03-07")), QStringLiteral("07/03/2025"));
    EXPECT_EQ(fmt::date(QStringLiteral("2025-03-07T23:59:00")), QStringLiteral("07/03/2025"));
    EXPECT_EQ(fmt::date(QString()), QStringLiteral("—"));
    EXPECT_EQ(fmt::cnpj(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(fmt::cnpj(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11.222.333/0001-81"));
    // Thirteen digits are not a CNPJ, so the text comes back unchanged.
    EXPECT_EQ(fmt::cnpj(QStringLiteral("1122233300018")), QStringLiteral("1122233300018"));
    EXPECT_EQ(fmt::document(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
    // Fourteen letters and digits are uppercased and laid out as a CNPJ, while eleven digits get
    // the CPF layout.
    EXPECT_EQ(fmt::document(QStringLiteral("12abc34501de35")), QStringLiteral("12.ABC.345/01DE-35"));
    EXPECT_EQ(fmt::monthLabel(2024, 3), QStringLiteral("Mar/24"));
    EXPECT_EQ(fmt::monthAbbreviation(12), QStringLiteral("Dez"));
    // A month outside 1 to 12 comes back as its number.
    EXPECT_EQ(fmt::monthAbbreviation(13), QStringLiteral("13"));
}

TEST(Formatters, TypedNumbersAreReadThePtBrWay)
{
    struct Case
    {
        const char *typed;
        std::optional<double> value;
    };
    // A single dot reads as a thousands separator when three digits follow (1.500 → 1500) and as a
    // decimal point otherwise (12.5, -50.00). The comma is the decimal mark, so two commas or a
    // dot group of two digits (1.23,4) give no value.
    const Case cases[] = {
        {"1.234,56", 1234.56},    {"1.234,5", 1234.5},     {"12,5", 12.5},     {"12.5", 12.5},
        {"1.234.567", 1234567},   {"R$ 10,00", 10.0},      {" -3,25 ", -3.25}, {"", std::nullopt},
        {"abc", std::nullopt},    {"1,2,3", std::nullopt}, {"1.500", 1500},    {"-50.00", -50},
        {"1.23,4", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt::parseNumber(QString::fromUtf8(c.typed)), c.value) << c.typed;
    EXPECT_EQ(fmt::number(QJsonValue(QStringLiteral("12.50"))), 12.5);
    // A null JSON value reads as 0 rather than failing.
    EXPECT_EQ(fmt::number(QJsonValue()), 0.0);
}

TEST(Formatters, TodayIsTheLocalCalendarDate)
{
    EXPECT_EQ(fmt::today(), QDate::currentDate());
    fmt::setTodayForTesting(QDate(2025, 1, 31));
    EXPECT_EQ(fmt::todayIso(), QStringLiteral("2025-01-31"));
    // An invalid date puts today back on the real clock, so later tests are not pinned to the
    // fixed date.
    fmt::setTodayForTesting(QDate());
    EXPECT_EQ(fmt::today(), QDate::currentDate());
}

TEST(Formatters, QuantitiesKeepAtMostThreeDecimalsWithoutTrailingZeros)
{
    // Values round to three decimals, so 0.0004 and -0.0001 both show as 0 with no minus sign.
    const std::pair<double, const char *> cases[] = {{2.5, "2,5"},  {10, "10"},     {1234.5678, "1.234,568"},
                                                     {0.0004, "0"}, {-0.0001, "0"}, {12.340, "12,34"}};
    for (const auto &[value, shown] : cases)
        EXPECT_EQ(fmt::quantity(value), QString::fromUtf8(shown)) << value;
}
