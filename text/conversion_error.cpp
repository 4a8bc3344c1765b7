// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/conversion_error.h"

#include "text/characters.h"
#include "text/message_parts.h"
#include "text/translation.h"

// Builds the errors for text that is no integer or no float. The sentence is translated before the
// quoted input goes in, and the error is returned, so throwing it is the caller's step.
ConversionError InvalidIntegerError(std::string_view shown) {
    return ConversionError(
        Formatted(Translated("%s is not a valid integer value"), {Quoted(VisibleText(shown))}));
}

ConversionError InvalidFloatError(std::string_view shown) {
    return ConversionError(Formatted(Translated("%s is not a valid floating point value"),
                                     {Quoted(VisibleText(shown))}));
}
