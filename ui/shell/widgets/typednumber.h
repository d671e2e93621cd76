#pragma once

// The one place where the blocks read a number the operator typed (pt-BR:
// "1.234,56", "12,5", "1.500"); blank or unreadable text gives nothing.

#include "ui/shell/widgets/formatters.h"

#include <optional>

namespace orvala {

inline std::optional<double> readTypedNumber(const QString &typed)
{
    return fmt::parseNumber(typed);
}

} // namespace orvala
