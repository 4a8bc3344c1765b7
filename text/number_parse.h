// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The two number fields of the math panel. Both work on bytes and never consult the C locale.

#include <cstdint>
#include <string_view>

#include "numeric/extended.h"

// [blanks] [+|-] digits [separator [digits]] [(E|e) [+|-] digits] [blanks], or the same with
// the mantissa starting at the separator; at least one mantissa digit. Blanks are spaces.
// decimalSeparator is the user's (any non-empty UTF-8 text). The result is the nearest value
// of the x87 extended format (ties to even); underflow gives a subnormal or zero. Any other
// text, or a value beyond the format's range, throws ConversionError naming the whole text.
Extended ParseExtended(std::string_view text, std::string_view decimalSeparator);

// The same parse by exact integer arithmetic into SoftExtended: what ParseExtended runs where
// long double is not the x87 format; on x86 it is compared with the C library's strtold.
SoftExtended ParseSoftExtended(std::string_view text, std::string_view decimalSeparator);

// [spaces] [+|-] (digits | "$" hex digits), within the int64_t range, nothing after the
// digits. Any other text throws ConversionError naming the whole text.
int64_t ParseInt64(std::string_view text);
