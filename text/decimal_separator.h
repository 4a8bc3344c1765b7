// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The user's decimal separator, as every face reads and writes the math panel's numbers.

#include <string>

// The C library's decimal point under the locale the program runs in (setlocale(LC_ALL, "")
// made it the user's; the window's toolkit does that when it starts): "," under de_DE, "."
// under C and ar_EG. "." where the C library gives none.
std::string LocaleDecimalSeparator();
