// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Sine's binary128 step where the compiler has __float128 beside a long double of another
// format (the x87 format on x86, a pair of doubles on ppc64el): the C library's sinf128. GCC's
// C++ before version 13 spells _Float128 __float128; the C library declares its functions for
// GCC only, so clang gets the declaration here.

#include "numeric/extended.h"

__extension__ typedef __float128 Float128;
#if !defined(__HAVE_FLOAT128) || !__HAVE_FLOAT128
extern "C" Float128 sinf128(Float128) noexcept;
#endif

SoftExtended Binary128Sine(SoftExtended finite, unsigned& conditions) {
    const auto value = Binary128Of<Float128>(ToBinary128Bits(finite));
    return FromBinary128Bits(Binary128BitsOf(sinf128(value)), conditions);
}
