// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/math_panel.h"

#include <cstdint>

#include "numeric/arithmetic_error.h"
#include "numeric/quotient_sine.h"
#include "text/conversion_error.h"
#include "text/number_format.h"
#include "text/number_parse.h"
#include "text/translation.h"

std::string MathPanelResult(std::string_view xText, std::string_view yText,
                            std::string_view separator) {
    try {
        const double x =
            InField({Field::X}, [&] { return RoundToDouble(ParseExtended(xText, separator)); });
        const int64_t y = InField({Field::Y}, [yText] { return ParseInt64(yText); });
        const double result = RoundToDouble(SinOfQuotient(x, y));
        return FormatGeneral(result, separator);
    } catch (const ArithmeticError& error) {
        // The arithmetic's three messages (numeric/arithmetic_error.h), below the texts' layer,
        // are translated here, where both faces get them.
        throw ArithmeticError(Translated(error.what()), error.AtFault());
    }
}
