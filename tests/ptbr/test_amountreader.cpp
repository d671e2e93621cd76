/*
 * Checks ptbr::readAmount against a table of typed amounts, then against what a pt-BR QLocale
 * writes. Every reading must either have a value and no error, or have no value and exactly one of
 * the reader's error texts. A zero result must never carry a minus sign. The second test writes
 * each amount with two decimals and, when it is whole, also without decimals, and expects the same
 * number back.
 */
#include "ptbr/amountreader.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvala;

TEST(AmountReader, ReadsPtBrAmountsAndReportsEverythingElse)
{
    // A refused entry has no value, and an accepted entry has a null error.
    struct Case
    {
        const char *typed;
        std::optional<double> value;
        const char16_t *error;
    };
    // The expected error texts come from the reader's own constants, so the test does not repeat
    // their wording.
    const char16_t *const blank = ptbr::kAmountBlank;
    const char16_t *const notANumber = ptbr::kAmountNotANumber;
    const char16_t *const grouping = ptbr::kAmountGrouping;
    // clang-format off
    const Case cases[] = {
        // With a comma: the comma marks the decimals, points group thousands.
        {"1.234,56", 1234.56, nullptr}, {"1234,56", 1234.56, nullptr}, {"1.234.567,89", 1234567.89, nullptr},
        {",5", 0.5, nullptr}, {"1.500,", 1500, nullptr}, {"0,01", 0.01, nullptr},
        // Without a comma: a point before exactly three digits groups thousands...
        {"1.500", 1500, nullptr}, {"1.234.567", 1234567, nullptr}, {"999.999.999.999", 999999999999, nullptr},
        // ...any other single point is the decimal mark.
        {"12.5", 12.5, nullptr}, {"-50.00", -50, nullptr}, {"1.5000", 1.5, nullptr}, {"1000.500", 1000.5, nullptr},
        {"0.500", 0.5, nullptr}, {".5", 0.5, nullptr}, {"-.5", -0.5, nullptr}, {"12", 12, nullptr},
        // Blanks, signs and the currency in either order.
        {"  R$ 1.234,56  ", 1234.56, nullptr}, {"-R$ 1.234,56", -1234.56, nullptr}, {"R$ -10,00", -10, nullptr},
        {"R$-10", -10, nullptr}, {"+3", 3, nullptr}, {"\u00a01,5\u00a0", 1.5, nullptr}, {"\u2212" "2,5", -2.5, nullptr},
        {"-0,00", 0, nullptr}, {"007", 7, nullptr},
        // Never read as 0.
        {"", std::nullopt, blank}, {"   ", std::nullopt, blank}, {"abc", std::nullopt, notANumber},
        {"1,2,3", std::nullopt, notANumber}, {"R$", std::nullopt, notANumber}, {"-", std::nullopt, notANumber},
        {",", std::nullopt, notANumber}, {"12 34", std::nullopt, notANumber}, {"1e5", std::nullopt, notANumber},
        {"--5", std::nullopt, notANumber}, {"5-", std::nullopt, notANumber}, {"R$ R$ 5", std::nullopt, notANumber},
        {"US$ 5", std::nullopt, notANumber}, {"12abc", std::nullopt, notANumber},
        // Points that cannot be thousands.
        {"1.23,4", std::nullopt, grouping}, {"1,234.56", std::nullopt, grouping}, {"1.2.3", std::nullopt, grouping},
        {"1.234.5", std::nullopt, grouping}, {"0.500,00", std::nullopt, grouping}, {"1234.567,8", std::nullopt, grouping},
        {"1.000.000.000.000.000", std::nullopt, ptbr::kAmountTooLarge},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Decoding as UTF-8 lets the no-break space and U+2212 minus reach the reader as those
        // characters.
        const ptbr::AmountReading r = ptbr::readAmount(QString::fromUtf8(c.typed));
        EXPECT_EQ(r.value, c.value) << c.typed;
        EXPECT_EQ(r.ok(), c.value.has_value()) << c.typed;
        EXPECT_EQ(r.error, c.error ? QString::fromUtf16(c.error) : QString()) << c.typed;
        // "-0,00" must read as plain 0, not as negative zero.
        if (r.value) {
            EXPECT_FALSE(std::signbit(*r.value) && *r.value == 0) << c.typed << " reads as -0";
        }
    }
}

TEST(AmountReader, ReadsBackWhatThePtBrLocaleWrites)
{
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    // -1500 and -0.75 check that the locale's way of writing negatives reads back.
    for (const double v : {0.01, 0.5, 9.99, 100.0, 1000.0, 1500.0, 1234.56, 99999.9, 1234567.89, -1500.0, -0.75}) {
        const QString written = ptBR.toString(v, 'f', 2);
        EXPECT_EQ(ptbr::readAmount(written).value, v) << written.toStdString();
        // Whole amounts written without decimals ("1.500") read the same.
        if (v == std::round(v)) {
            // For example, 1500 is written as "1.500" and is read back through the rule that a
            // point before exactly three digits groups thousands.
            EXPECT_EQ(ptbr::readAmount(ptBR.toString(qlonglong(v))).value, v) << v;
        }
    }
}
