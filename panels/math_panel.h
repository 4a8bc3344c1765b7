// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The math panel's rule, which the window's panel and the command line's calc both show.

#include <string>
#include <string_view>

// The result text for the texts of x and y: x read in the extended format with `separator` and
// rounded to double, y read as a signed 64-bit integer, sin(x^2 / y) by its chain of roundings,
// then formatted. x is read before y. Throws ConversionError for a text that is no number (x or
// y at fault), and ArithmeticError for the chain's errors: x at fault when x itself does not fit
// a double, no field for the calculation's own (a division by zero, x squared overflowing).
std::string MathPanelResult(std::string_view xText, std::string_view yText,
                            std::string_view separator);
