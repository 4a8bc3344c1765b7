// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Sine's binary128 step where long double is binary128 (arm64, s390x, mips64el, riscv64): the
// C library's long double sine.

#include <cmath>
#include <limits>

#include "numeric/extended.h"

static_assert(std::numeric_limits<long double>::is_iec559 &&
              std::numeric_limits<long double>::digits == 113 &&
              std::numeric_limits<long double>::max_exponent == 16384);

SoftExtended Binary128Sine(SoftExtended finite, unsigned& conditions) {
    const auto value = Binary128Of<long double>(ToBinary128Bits(finite));
    return FromBinary128Bits(Binary128BitsOf(std::sin(value)), conditions);
}
