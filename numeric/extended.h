// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The x87 extended format (a sign, a 15-bit exponent and a 64-bit significand whose integer
// bit is explicit) and its arithmetic in software, for processors whose long double is
// another format. Each operation rounds to nearest, ties to even, at 64-bit precision, with
// subnormals, exactly as the x87 unit does, and reports the unit's invalid-operation,
// division-by-zero and overflow conditions; underflow and inexact are not reported, as the
// unit masks them.
//
// `Extended` is the type the math panel computes in: long double itself on x86, whose
// long double is this format, and SoftExtended elsewhere. SoftExtended is built on x86 too,
// so that its tests compare it with the unit.

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>

#include "numeric/bit_cast.h"

// Decided by the type's properties, not by the processor's name: a 64-bit significand and the
// x87 exponent range (extended.cpp asserts the rest). Elsewhere long double is IEEE binary128
// (arm64, s390x, mips64el, riscv64), a pair of doubles (ppc64el) or double itself (32-bit ARM
// and MIPS).
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381
#define HAVE_X87_LONG_DOUBLE 1
#else
#define HAVE_X87_LONG_DOUBLE 0
#endif

// Whether long double holds every value of the format exactly: the x87 format itself, or
// binary128, which has the same exponent range and a wider significand.
#if HAVE_X87_LONG_DOUBLE || (LDBL_MANT_DIG >= 64 && LDBL_MAX_EXP >= 16384 && LDBL_MIN_EXP <= -16381)
#define LONG_DOUBLE_HOLDS_EXTENDED 1
#else
#define LONG_DOUBLE_HOLDS_EXTENDED 0
#endif

// Conditions an operation raised, or-ed into the caller's mask.
enum ExtendedCondition : unsigned {
    ConditionInvalid = 1,
    ConditionDivisionByZero = 2,
    ConditionOverflow = 4,
};

class SoftExtended {
  public:
    static constexpr int Bias = 16383;
    static constexpr uint16_t MaxBiasedExponent = 0x7FFF;  // infinities and NaNs
    static constexpr uint64_t IntegerBit = uint64_t{1} << 63;
    static constexpr uint64_t QuietBit = uint64_t{1} << 62;

    // +0.
    constexpr SoftExtended() = default;

    // The encoding as the x87 unit stores it: the value is significand * 2^(biased - 16383 - 63)
    // for a biased exponent from 1 to 32766 and significand * 2^(1 - 16383 - 63) for 0.
    static constexpr SoftExtended FromBits(bool negative, uint16_t biasedExponent,
                                           uint64_t significand) {
        SoftExtended v;
        v.negative_ = negative;
        v.biasedExponent_ = static_cast<uint16_t>(biasedExponent & MaxBiasedExponent);
        v.significand_ = significand;
        return v;
    }
    static constexpr SoftExtended Infinity(bool negative) {
        return FromBits(negative, MaxBiasedExponent, IntegerBit);
    }
    // The NaN an invalid operation gives (the unit's "real indefinite").
    static constexpr SoftExtended DefaultNaN() {
        return FromBits(true, MaxBiasedExponent, IntegerBit | QuietBit);
    }
    static constexpr SoftExtended Max() {
        return FromBits(false, MaxBiasedExponent - 1, ~uint64_t{0});
    }

    // Exact.
    static SoftExtended FromInt64(int64_t value);
    // Exact; a signalling NaN raises invalid and becomes quiet, as the unit's load does.
    static SoftExtended FromDouble(double value, unsigned& conditions);

    constexpr bool Negative() const { return negative_; }
    constexpr uint16_t BiasedExponent() const { return biasedExponent_; }
    constexpr uint64_t Significand() const { return significand_; }
    constexpr bool IsNaN() const {
        return biasedExponent_ == MaxBiasedExponent && significand_ != IntegerBit;
    }
    constexpr bool IsInfinite() const {
        return biasedExponent_ == MaxBiasedExponent && significand_ == IntegerBit;
    }
    constexpr bool IsZero() const { return biasedExponent_ == 0 && significand_ == 0; }
    constexpr SoftExtended operator-() const {
        return FromBits(!negative_, biasedExponent_, significand_);
    }
    // The same encoding, so -0 and +0 differ and a NaN equals itself.
    constexpr bool SameBits(const SoftExtended& other) const {
        return negative_ == other.negative_ && biasedExponent_ == other.biasedExponent_ &&
               significand_ == other.significand_;
    }

  private:
    bool negative_ = false;
    uint16_t biasedExponent_ = 0;
    uint64_t significand_ = 0;
};

SoftExtended Multiply(SoftExtended a, SoftExtended b, unsigned& conditions);
SoftExtended Divide(SoftExtended a, SoftExtended b, unsigned& conditions);
// The nearest double, ties to even; beyond the double range infinity and overflow.
double ToDouble(SoftExtended v, unsigned& conditions);
// The sine in radians of any finite value, the argument reduced exactly: computed in IEEE
// binary128 and rounded to 64 bits. The binary128 sine is the C library's (on long double or
// __float128), or GNU MPFR's at binary128's precision where the processor has no such type.
// Infinity and unsupported encodings are invalid operations.
SoftExtended Sine(SoftExtended v, unsigned& conditions);

// The nearest value, ties to even, to (high + low / 2^64 + sticky * epsilon) * 2^(exponent - 63),
// where high has its top bit set and 0 < epsilon < 2^-64 stands for any further nonzero bits:
// the rounding step of an exact conversion. Overflow gives infinity; a value below half the
// smallest subnormal gives zero.
SoftExtended RoundedExtended(bool negative, uint64_t high, uint64_t low, bool sticky,
                             int64_t exponent, unsigned& conditions);

// (high + low / 2^64) * 2^(exponent - 63), high's top bit set: a value wider than the format,
// as RoundedExtended takes it.
struct WideValue {
    bool negative;
    uint64_t high;
    uint64_t low;
    int64_t exponent;
};

// IEEE binary128 by its bits: the sign, the 15-bit exponent (the format's bias) and the top 48
// fraction bits in `high`, the other 64 fraction bits in `low`.
struct Binary128Bits {
    uint64_t high;
    uint64_t low;
};
// Exact: binary128 has the same exponent range and more significand bits, and its subnormals
// reach below the format's. A NaN keeps its payload below the quiet bit.
Binary128Bits ToBinary128Bits(SoftExtended v);
// Rounded to 64 bits as RoundedExtended does; a NaN keeps the top of its payload.
SoftExtended FromBinary128Bits(Binary128Bits bits, unsigned& conditions);

// The bits of a 16-byte binary128 type (long double where it is binary128, __float128), and
// back, in either byte order.
template <class Binary128>
Binary128Bits Binary128BitsOf(Binary128 value) {
    static_assert(sizeof(Binary128) == 16);
    const auto words = BitCast<std::array<uint64_t, 2>>(value);
    if constexpr (std::endian::native == std::endian::little) {
        return {words[1], words[0]};
    } else {
        return {words[0], words[1]};
    }
}
template <class Binary128>
Binary128 Binary128Of(Binary128Bits bits) {
    static_assert(sizeof(Binary128) == 16);
    if constexpr (std::endian::native == std::endian::little) {
        return BitCast<Binary128>(std::array<uint64_t, 2>{bits.low, bits.high});
    } else {
        return BitCast<Binary128>(std::array<uint64_t, 2>{bits.high, bits.low});
    }
}

// Sine's step for a finite value whose biased exponent is not 0: the binary128 sine, rounded to
// 64 bits. The build picks the file that computes it: the C library's binary128 sine on long
// double where long double is binary128 (sine_on_long_double.cpp), else on __float128 where the
// compiler has it (sine_on_float128.cpp), else GNU MPFR's (sine_on_mpfr.cpp).
SoftExtended Binary128Sine(SoftExtended finite, unsigned& conditions);

#if LONG_DOUBLE_HOLDS_EXTENDED
// Exact: long double is the x87 format or IEEE binary128 here.
long double ToLongDouble(SoftExtended v);
// Exact for the x87 format; binary128 is rounded to 64 bits as RoundedExtended does.
SoftExtended FromLongDouble(long double value, unsigned& conditions);
#endif

#if HAVE_X87_LONG_DOUBLE
using Extended = long double;
#else
using Extended = SoftExtended;
#endif
