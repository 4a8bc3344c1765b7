// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Sine's binary128 step where the processor has neither a binary128 long double nor
// __float128 (32-bit ARM and MIPS): GNU MPFR's sine at binary128's precision.

#include "numeric/extended.h"
#include "numeric/sine_mpfr.h"

SoftExtended Binary128Sine(SoftExtended finite, unsigned& conditions) {
    const WideValue sine = Binary128SineByMpfr(finite);
    return RoundedExtended(sine.negative, sine.high, sine.low, false, sine.exponent, conditions);
}
