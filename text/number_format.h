// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The text of a numeric result. Never consults the C locale.

#include <string>
#include <string_view>

#include "numeric/extended.h"

// General format with 15 significant digits: the exact value rounded at the 16th digit (5 and
// above rounds away from zero), trailing zeros dropped; fixed notation for magnitudes from 0.0001
// up to below 10^15 after rounding, otherwise "d.dddE-5" style. Zero of either sign is "0"; NaN and
// infinities give "NAN", "INF" and "-INF".
std::string FormatGeneral(const SoftExtended& value, std::string_view decimalSeparator);
std::string FormatGeneral(double value, std::string_view decimalSeparator);
#if HAVE_X87_LONG_DOUBLE
std::string FormatGeneral(long double value, std::string_view decimalSeparator);
#else
// long double is binary128 here, wider than the format: it must not reach the double overload.
std::string FormatGeneral(long double value, std::string_view decimalSeparator) = delete;
#endif
