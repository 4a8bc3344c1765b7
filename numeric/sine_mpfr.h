// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The binary128 sine by GNU MPFR, for processors with neither a binary128 long double nor
// __float128 (32-bit ARM and MIPS), whose Sine reaches it through sine_on_mpfr.cpp. Built on
// x86-64 too, where its tests compare it with the C library's binary128 sine; only those
// processors' program links it.

#include "numeric/extended.h"

// The sine of a finite nonzero value of the format (a pseudo-denormal taken at its value),
// correctly rounded to 113 bits, binary128's precision: every value it gives is a binary128
// value, as the C library's binary128 sine gives, and the 113 bits fit RoundedExtended's 128.
WideValue Binary128SineByMpfr(SoftExtended finite);
