#pragma once

// The one reader of amounts written the Brazilian way, for everything the
// operator types and every pt-BR number in a file we read.
//
// With a comma, the comma is the decimal mark and points group thousands:
// "1.234,56" is 1234.56, "1234,5" is 1234.5, ",5" is 0.5. Without a comma, a
// point that starts a group of exactly three digits in a well-formed grouping
// groups thousands ("1.500" is 1500, "1.234.567" is 1234567), and a single
// other point is the decimal mark ("12.5" is 12.5, "-50.00" is -50, "0.500"
// is 0.5: a grouping never starts with a zero). Blanks around the text, a
// sign and an "R$" prefix in either order ("-R$ 1,00", "R$ -1,00") are
// accepted. Anything else is reported with a reason for the operator; it is
// never read as 0.

#include <QString>
#include <QStringView>

#include <optional>

namespace orvala::ptbr {

// The outcome of reading an amount: the value, or why the text is not one.
struct AmountReading
{
    std::optional<double> value;
    // In Portuguese, for the operator; empty when the text was read.
    QString error;

    bool ok() const { return value.has_value(); }
};

// Texts of the reasons, so that callers and tests can name them.
inline constexpr char16_t kAmountBlank[] = u"Informe um valor.";
inline constexpr char16_t kAmountNotANumber[] =
    u"Valor inválido: use só números, com vírgula nos centavos (ex.: 1.234,56).";
inline constexpr char16_t kAmountGrouping[] = u"Separador de milhar fora do lugar (ex.: 1.234,56).";
inline constexpr char16_t kAmountTooLarge[] = u"Valor grande demais.";

AmountReading readAmount(QStringView text);

} // namespace orvala::ptbr
