// How long a certificate stays valid and how that is shown.

#include "ui/setup/certificatevalidity.h"
#include "ui/setup/servicecheck.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvala::setup {
namespace {

// A fixed reference instant keeps every day count independent of the wall clock. Its afternoon
// hour matters only for the timestamp cases, where whole 24-hour periods are counted.
const QDateTime kNow(QDate(2030, 1, 29), QTime(16, 45));

// A bare date counts calendar days, so the expiry day gives 0 at any hour. A timestamp counts full
// days, so one minute short of a day ahead still gives 0. Free text, an empty string and
// impossible days such as the 31st of February give no value in either format.
TEST(CertificateValidity, DaysToTheExpiryInCalendarDaysForADateAndWholeDaysForATime)
{
    const struct
    {
        const char *validade;
        // nullopt is the expected answer when validityDays cannot read the text.
        std::optional<int> days;
    } cases[] = {
        {"15/03/2030", 45},
        {"2030-03-15", 45},
        {"29/01/2030", 0},  // the expiry day, whatever the hour
        {"30/01/2030", 1},  // the day before it
        {"28/01/2030", -1}, // the day after it
        {"26/01/2030", -3},
        {"2030-01-30T16:44:00", 0}, // 23 h 59 min left
        {"2030-01-30T16:45:00", 1},
        {"2030-01-29T16:44:00", -1},
        {"", std::nullopt},
        {"amanhã", std::nullopt},
        {"31/02/2030", std::nullopt},
        {"2030-02-31", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validityDays(QString::fromUtf8(c.validade), kNow), c.days) << c.validade;
}

// Below 30 days is Danger, 30 to 89 Warning and 90 upward Success. The bar is days over 365,
// truncated and clamped to 0..100: 45 gives 12, 29 gives 7 (from 7.9), 500 gives 100, and expired
// gives 0.
TEST(CertificateValidity, LevelsTextsAndBar)
{
    const struct
    {
        int days;
        Tone tone;
        const char *text;
        int bar;
    } cases[] = {
        {-3, Tone::Danger, "Vencido há 3 dias", 0},       {0, Tone::Danger, "Vence hoje!", 0},
        {1, Tone::Danger, "Vence em 1 dias ⚠", 0},        {29, Tone::Danger, "Vence em 29 dias ⚠", 7},
        {30, Tone::Warning, "Válido por 30 dias", 8},     {45, Tone::Warning, "Válido por 45 dias", 12},
        {89, Tone::Warning, "Válido por 89 dias", 24},    {90, Tone::Success, "Válido por 90 dias", 24},
        {365, Tone::Success, "Válido por 365 dias", 100}, {500, Tone::Success, "Válido por 500 dias", 100},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(validityTone(c.days), c.tone) << c.days;
        EXPECT_EQ(validityText(c.days), QString::fromUtf8(c.text)) << c.days;
        EXPECT_EQ(validityBarPercent(c.days), c.bar) << c.days;
    }
    EXPECT_EQ(validityBadge(QStringLiteral("15/03/2030"), 45), QStringLiteral("15/03/2030 · Válido por 45 dias"));
    // Without a day count the badge is the raw text alone, with no separator or level text.
    EXPECT_EQ(validityBadge(QStringLiteral("em breve"), std::nullopt), QStringLiteral("em breve"));
}

// A present "online" field decides in either direction, whatever cStat says. Without it only cStat
// 107 counts as online, and an empty object is offline.
TEST(ServiceCheckRule, OnlineIsTheFieldWhenPresentElseStatus107)
{
    const struct
    {
        QJsonObject data;
        bool online;
    } cases[] = {
        {{{"cStat", 107}}, true},
        {{{"cStat", 108}}, false},
        {{{"online", true}, {"cStat", 999}}, true},
        {{{"online", false}, {"cStat", 107}}, false},
        {{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServiceCheck::isOnline(c.data), c.online);
}

} // namespace
} // namespace orvala::setup
