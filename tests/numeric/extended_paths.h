// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The two ways the math panel's numbers can be computed: on the x87 unit (x86 only) and on
// SoftExtended (every processor; the only way off x86). Typed tests run each case on every
// way this processor has, so the software one is checked against the same expectations as
// the unit, natively and fast, before it ever runs elsewhere.
//
// Expected values are written as long double: it holds every value of the extended format
// exactly, both where it is that format and where it is binary128, as long as the literal has
// at most 64 significant bits and lies in the format's range. Where long double is narrower (a
// pair of doubles on ppc64el, double on 32-bit ARM and MIPS) the cases written that way are
// left out; the paths' values then come from doubles, which every value of the format holds.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "numeric/bit_cast.h"
#include "numeric/extended.h"
#include "numeric/quotient_sine.h"
#include "text/number_format.h"
#include "text/number_parse.h"

#if LONG_DOUBLE_HOLDS_EXTENDED
// The ends of the extended format, as long double constants on either kind of long double.
inline constexpr long double ExtendedMax = 0x1.fffffffffffffffep+16383L;
inline constexpr long double ExtendedMinNormal = 0x1p-16382L;
inline constexpr long double ExtendedDenormMin = 0x1p-16445L;
#endif

#if HAVE_X87_LONG_DOUBLE
struct X87Path {
    using Value = long double;
    static Value From(long double v) { return v; }
    static long double ToLong(Value v) { return v; }
    static Value FromDouble(double v) { return v; }
    static Value Parse(std::string_view text, std::string_view separator) {
        return ParseExtended(text, separator);
    }
    static double Quotient(double x, int64_t y) { return QuotientOfSquare(x, y); }
    static Value Sine(double x, int64_t y) { return SinOfQuotient(x, y); }
    static double Round(Value v) { return RoundToDouble(v); }
    static std::string Format(Value v, std::string_view separator) {
        return FormatGeneral(v, separator);
    }
};
#endif

struct SoftPath {
    using Value = SoftExtended;
    static Value FromDouble(double v) {
        unsigned conditions = 0;
        return SoftExtended::FromDouble(v, conditions);
    }
#if LONG_DOUBLE_HOLDS_EXTENDED
    static Value From(long double v) {
        unsigned conditions = 0;
        return FromLongDouble(v, conditions);
    }
    static long double ToLong(Value v) {
        return ToLongDouble(v);
    }
#else
    static Value From(double v) {
        return FromDouble(v);
    }
#endif
    static Value Parse(std::string_view text, std::string_view separator) {
        return ParseSoftExtended(text, separator);
    }
    static double Quotient(double x, int64_t y) {
        return SoftQuotientOfSquare(x, y);
    }
    static Value Sine(double x, int64_t y) {
        return SoftSinOfQuotient(x, y);
    }
    static double Round(Value v) {
        return RoundToDouble(v);
    }
    static std::string Format(Value v, std::string_view separator) {
        return FormatGeneral(v, separator);
    }
};

#if HAVE_X87_LONG_DOUBLE
using ExtendedPaths = testing::Types<X87Path, SoftPath>;
#else
using ExtendedPaths = testing::Types<SoftPath>;
#endif

// NaNs of double by their bits as x86 reads them (and IEEE 754-2008): the top fraction bit set
// is quiet. The software format keeps that meaning on every processor, while legacy MIPS
// (mipsel, mips64el) spells its own quiet and signalling NaNs the other way round.
inline double QuietDoubleNaN() {
    return BitCast<double>(uint64_t{0x7FF8000000000000});
}
inline double SignallingDoubleNaN() {
    return BitCast<double>(uint64_t{0x7FF4000000000000});
}

// Test names read ".../x87.Name" and ".../soft.Name".
struct ExtendedPathName {
    template <typename Path>
    static std::string GetName(int) {
        return std::is_same_v<Path, SoftPath> ? "soft" : "x87";
    }
};

// The exact value of a long double in hex ("-0x8p-3"), so failures show every bit and the sign
// of 0; the same value gives the same text whichever kind of long double holds it.
inline std::string ExtendedHex(long double v) {
    if (std::isnan(v) || std::isinf(v) || v == 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%La", v);
        return text;
    }
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(v), &exponent);
    const auto significand = static_cast<unsigned long long>(std::ldexp(fraction, 64));
    char text[64];
    std::snprintf(text, sizeof text, "%s0x%016llxp%+d", v < 0 ? "-" : "", significand,
                  exponent - 64);
    return text;
}
