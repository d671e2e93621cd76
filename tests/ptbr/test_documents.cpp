#include "ptbr/documents.h"

#include <gtest/gtest.h>

using namespace orvala;

// Check digits of the alphanumeric CNPJ A1.B2C.3D4/E5F6-??, by hand. Each
// character counts its code minus 48 ('A' = 65 - 48 = 17, …, 'F' = 22):
//   characters  A  1  B  2  C  3  D  4  E  5  F  6
//   values     17  1 18  2 19  3 20  4 21  5 22  6
//   weights     5  4  3  2  9  8  7  6  5  4  3  2   (2..9 from the right)
//   products   85  4 54  4 171 24 140 24 105 20 66 12  → sum 709
//   709 = 64 × 11 + 5, remainder 5 ≥ 2 → first digit 11 − 5 = 6.
// Again over the thirteen characters, the 6 appended, weights 6 5 4 3 2 9 8 7 6 5 4 3 2:
//   102 + 5 + 72 + 6 + 38 + 27 + 160 + 28 + 126 + 25 + 88 + 18 + 12 = 707
//   707 = 64 × 11 + 3 → second digit 11 − 3 = 8. So A1B2C3D4E5F668.
// The same for 12ABC34501DE: sums 459 (remainder 8 → 3) and 424
// (remainder 6 → 5), so 12ABC34501DE35.
TEST(Documents, AreShownAndCheckedTheirOwnWay)
{
    struct Case
    {
        const char *stored;
        const char *shown;
        bool validCpf, validCnpj;
    };
    // clang-format off
    const Case cases[] = {
        // CPF
        {"12345678909", "123.456.789-09", true, false},
        {"123.456.789-09", "123.456.789-09", true, false},
        {"52998224725", "529.982.247-25", true, false},
        {"52998224715", "529.982.247-15", false, false},  // first check digit wrong
        {"52998224724", "529.982.247-24", false, false},  // second check digit wrong
        {"11111111111", "111.111.111-11", false, false},  // right digits, but one repeated digit
        // numeric CNPJ
        {"11222333000181", "11.222.333/0001-81", false, true},
        {"11.222.333/0001-81", "11.222.333/0001-81", false, true},
        {"11222333000191", "11.222.333/0001-91", false, false},
        {"11222333000182", "11.222.333/0001-82", false, false},
        {"00000000000000", "00.000.000/0000-00", false, false},
        // alphanumeric CNPJ
        {"12ABC34501DE35", "12.ABC.345/01DE-35", false, true},
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35", false, true},
        {"A1B2C3D4E5F668", "A1.B2C.3D4/E5F6-68", false, true},
        {"A1B2C3D4E5F686", "A1.B2C.3D4/E5F6-86", false, false},
        {"12ABC34501DE36", "12.ABC.345/01DE-36", false, false},
        {"12ABC34501DE3A", "12ABC34501DE3A", false, false}, // a letter among the check digits
        // anything else is shown as stored
        {"1122233300018", "1122233300018", false, false},
        {"123456789012", "123456789012", false, false},
        {"1234567890A", "1234567890A", false, false},
        {"12#ABC34501DE35", "12#ABC34501DE35", false, false},
        {"ÁBC34501DE3512", "ÁBC34501DE3512", false, false},
        {"", "", false, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(ptbr::formatDocument(stored), shown) << c.stored;
        EXPECT_EQ(ptbr::isValidCpf(stored), c.validCpf) << c.stored;
        EXPECT_EQ(ptbr::isValidCnpj(stored), c.validCnpj) << c.stored;
        // Each formatter only formats its own kind.
        const bool cpfShaped = shown.size() == 14 && shown[11] == u'-';
        EXPECT_EQ(ptbr::formatCpf(stored), cpfShaped ? shown : stored) << c.stored;
        EXPECT_EQ(ptbr::formatCnpj(stored), shown.size() == 18 ? shown : stored) << c.stored;
    }
    EXPECT_EQ(ptbr::cnpjCheckDigits(u"12ABC34501DE"), QStringLiteral("35"));
    EXPECT_EQ(ptbr::cnpjCheckDigits(u"A1B2C3D4E5F6"), QStringLiteral("68"));
    EXPECT_EQ(ptbr::cnpjCheckDigits(u"12abc34501de"), QString());
}

TEST(Documents, ASearchAcceptsEitherFormAndLeavesNamesAlone)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"12.ABC.345/01de-35", QStringLiteral("12ABC34501DE35")},
        {"12ABC34501DE35", QStringLiteral("12ABC34501DE35")},
        {" 529.982.247-25 ", QStringLiteral("52998224725")},
        {"123.456", QStringLiteral("123456")},
        {"Ana", std::nullopt},
        {"Loja 2", std::nullopt},
        {"São João 12", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[typed, key] : cases)
        EXPECT_EQ(ptbr::documentSearchKey(QString::fromUtf8(typed)), key) << typed;
}
