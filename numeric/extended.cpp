// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "numeric/extended.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "numeric/bit_cast.h"

#if HAVE_X87_LONG_DOUBLE
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381 &&
                  std::numeric_limits<long double>::has_denorm == std::denorm_present &&
                  sizeof(long double) >= 10,
              "the x87 format: a 64-bit significand, the 15-bit exponent, subnormals");
#endif

namespace {

constexpr int32_t MinExponent = 1 - SoftExtended::Bias;  // of the smallest normal value

// A finite nonzero value: significand * 2^(exponent - 63), the significand's top bit set.
struct Finite {
    int32_t exponent;
    uint64_t significand;
};

enum class Kind { Zero, Finite, Infinite, QuietNaN, SignallingNaN, Unsupported };

// The unit takes denormals with the integer bit set (pseudo-denormals) at their value, and
// refuses the other encodings with a wrong integer bit as an invalid operand.
Kind KindOf(SoftExtended v) {
    const bool integerBit = (v.Significand() & SoftExtended::IntegerBit) != 0;
    if (v.BiasedExponent() == SoftExtended::MaxBiasedExponent) {
        if (!integerBit) {
            return Kind::Unsupported;
        }
        if (v.Significand() == SoftExtended::IntegerBit) {
            return Kind::Infinite;
        }
        return (v.Significand() & SoftExtended::QuietBit) != 0 ? Kind::QuietNaN
                                                               : Kind::SignallingNaN;
    }
    if (v.BiasedExponent() == 0) {
        return v.Significand() == 0 ? Kind::Zero : Kind::Finite;
    }
    return integerBit ? Kind::Finite : Kind::Unsupported;
}

Finite Unpack(SoftExtended v) {
    const int32_t biased = v.BiasedExponent() == 0 ? 1 : v.BiasedExponent();
    const int shift = std::countl_zero(v.Significand());
    return {biased - SoftExtended::Bias - shift, v.Significand() << shift};
}

SoftExtended Quiet(SoftExtended nan) {
    return SoftExtended::FromBits(nan.Negative(), nan.BiasedExponent(),
                                  nan.Significand() | SoftExtended::QuietBit);
}

bool IsNaNKind(Kind k) {
    return k == Kind::QuietNaN || k == Kind::SignallingNaN;
}

// The result of an operation with a NaN or unsupported operand, as the unit chooses it: a
// signalling NaN is invalid; of a signalling and a quiet NaN the quiet one wins, of two of a
// kind the larger significand, and of equal significands the positive one; the NaN comes back
// quiet.
bool SpecialOperands(SoftExtended a, Kind ka, SoftExtended b, Kind kb, unsigned& conditions,
                     SoftExtended& result) {
    if (ka == Kind::Unsupported || kb == Kind::Unsupported) {
        conditions |= ConditionInvalid;
        result = SoftExtended::DefaultNaN();
        return true;
    }
    if (!IsNaNKind(ka) && !IsNaNKind(kb)) {
        return false;
    }
    if (ka == Kind::SignallingNaN || kb == Kind::SignallingNaN) {
        conditions |= ConditionInvalid;
    }
    if (!IsNaNKind(kb)) {
        result = Quiet(a);
    } else if (!IsNaNKind(ka)) {
        result = Quiet(b);
    } else if (ka != kb) {
        result = Quiet(ka == Kind::QuietNaN ? a : b);
    } else if (a.Significand() != b.Significand()) {
        result = Quiet(a.Significand() > b.Significand() ? a : b);
    } else {
        result = Quiet(a.Negative() ? b : a);
    }
    return true;
}

struct Format {
    int precision;
    int32_t minExponent;
    int32_t maxExponent;
};
constexpr Format ExtendedFormat{64, MinExponent, SoftExtended::Bias};
constexpr Format DoubleFormat{53, -1022, 1023};

// significand * 2^(exponent - precision + 1), significand < 2^precision, with its top bit set
// unless exponent is minExponent (a subnormal or zero).
struct Rounded {
    uint64_t significand;
    int64_t exponent;
    bool overflow;
};

// (high + low / 2^64 + sticky * epsilon) * 2^(exponent - 63), high's top bit set, rounded to
// nearest even in `format`.
Rounded Round(uint64_t high, uint64_t low, bool sticky, int64_t exponent, const Format& format) {
    int64_t target = std::max<int64_t>(exponent, format.minExponent);
    // Bits of `high` below the ones kept; more than 64 leaves nothing.
    const int64_t shift = 64 - format.precision + (target - exponent);
    uint64_t kept = 0;
    bool half = false;
    bool rest = true;
    if (shift == 0) {
        kept = high;
        half = (low >> 63) != 0;
        rest = (low << 1) != 0 || sticky;
    } else if (shift < 64) {
        kept = high >> shift;
        half = ((high >> (shift - 1)) & 1) != 0;
        rest = (high & ((uint64_t{1} << (shift - 1)) - 1)) != 0 || low != 0 || sticky;
    } else if (shift == 64) {
        half = true;
        rest = (high << 1) != 0 || low != 0 || sticky;
    }
    if (half && (rest || (kept & 1) != 0)) {
        const uint64_t all =
            format.precision == 64 ? ~uint64_t{0} : (uint64_t{1} << format.precision) - 1;
        if (kept == all) {
            kept = uint64_t{1} << (format.precision - 1);
            ++target;
        } else {
            ++kept;
        }
    }
    return {kept, target, target > format.maxExponent};
}

SoftExtended PackExtended(bool negative, const Rounded& r, unsigned& conditions) {
    if (r.overflow) {
        conditions |= ConditionOverflow;
        return SoftExtended::Infinity(negative);
    }
    const bool normal = (r.significand & SoftExtended::IntegerBit) != 0;
    const auto biased = static_cast<uint16_t>(normal ? r.exponent + SoftExtended::Bias : 0);
    return SoftExtended::FromBits(negative, biased, r.significand);
}

// The full product of two 64-bit numbers.
void MultiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32;
    const uint64_t b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    low = (middle << 32) | (p00 & 0xFFFFFFFF);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// ---- binary128, by its bits ------------------------------------------------------------

constexpr uint64_t Fraction48 = (uint64_t{1} << 48) - 1;

// Significand bits 62 to 15, binary128's top 48 fraction bits; bits 14 to 0 follow in the
// low word (shifted left by 49).
uint64_t HighFraction(uint64_t significand) {
    return (significand & ~SoftExtended::IntegerBit) >> 15;
}

}  // namespace

Binary128Bits ToBinary128Bits(SoftExtended v) {
    const uint64_t sign = v.Negative() ? uint64_t{1} << 63 : 0;
    switch (KindOf(v)) {
        case Kind::Zero:
            return {sign, 0};
        case Kind::Infinite:
            return {sign | uint64_t{0x7FFF} << 48, 0};
        case Kind::Unsupported:
            return {uint64_t{0xFFFF8} << 44, 0};
        case Kind::QuietNaN:
        case Kind::SignallingNaN: {
            // The payload keeps its place below the quiet bit, so a NaN stays one.
            const uint64_t high = sign | uint64_t{0x7FFF} << 48 | HighFraction(v.Significand());
            return {high, v.Significand() << 49};
        }
        case Kind::Finite:
            break;
    }
    const Finite f = Unpack(v);
    if (f.exponent >= MinExponent) {
        const auto biased = static_cast<uint64_t>(int64_t{f.exponent} + SoftExtended::Bias);
        return {sign | biased << 48 | HighFraction(f.significand), f.significand << 49};
    }
    // A binary128 subnormal: the value in units of 2^-16494.
    const int32_t shift = f.exponent + 16431;  // from -14 up to 48
    if (shift >= 0) {
        const uint64_t high = shift == 0 ? 0 : f.significand >> (64 - shift);
        return {sign | high, f.significand << shift};
    }
    return {sign, f.significand >> -shift};
}

SoftExtended FromBinary128Bits(Binary128Bits bits, unsigned& conditions) {
    const bool negative = (bits.high >> 63) != 0;
    const auto biased = static_cast<int32_t>((bits.high >> 48) & 0x7FFF);
    const uint64_t fractionHigh = bits.high & Fraction48;
    if (biased == 0x7FFF) {
        if (fractionHigh == 0 && bits.low == 0) {
            return SoftExtended::Infinity(negative);
        }
        // Fraction bits 111 (quiet) to 49 become significand bits 62 to 0.
        uint64_t payload = fractionHigh << 15 | bits.low >> 49;
        if (payload == 0) {
            payload = 1;  // a signalling NaN whose payload lay only in the dropped bits
        }
        return SoftExtended::FromBits(negative, SoftExtended::MaxBiasedExponent,
                                      SoftExtended::IntegerBit | payload);
    }
    // The significand as a 128-bit number with its top bit at bit 127.
    uint64_t high = biased == 0 ? fractionHigh : fractionHigh | uint64_t{1} << 48;
    uint64_t low = bits.low;
    if (high == 0 && low == 0) {
        return SoftExtended::FromBits(negative, 0, 0);
    }
    const int32_t unitExponent = (biased == 0 ? 1 : biased) - SoftExtended::Bias - 112;
    const int leading = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
    if (leading >= 64) {
        high = low << (leading - 64);
        low = 0;
    } else if (leading > 0) {
        high = high << leading | low >> (64 - leading);
        low <<= leading;
    }
    return RoundedExtended(negative, high, low, false, unitExponent + 127 - leading, conditions);
}

SoftExtended SoftExtended::FromInt64(int64_t value) {
    const bool negative = value < 0;
    // Two's complement negation in unsigned arithmetic covers INT64_MIN.
    const uint64_t magnitude =
        negative ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    if (magnitude == 0) {
        return FromBits(false, 0, 0);
    }
    const int shift = std::countl_zero(magnitude);
    return FromBits(negative, static_cast<uint16_t>(Bias + 63 - shift), magnitude << shift);
}

SoftExtended SoftExtended::FromDouble(double value, unsigned& conditions) {
    const auto bits = BitCast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0) {
            return Infinity(negative);
        }
        const SoftExtended nan = FromBits(negative, MaxBiasedExponent, IntegerBit | fraction << 11);
        if ((fraction >> 51) == 0) {
            conditions |= ConditionInvalid;
            return Quiet(nan);
        }
        return nan;
    }
    if (biased == 0) {
        if (fraction == 0) {
            return FromBits(negative, 0, 0);
        }
        // Every double subnormal is a normal value here.
        const int shift = std::countl_zero(fraction);
        return FromBits(negative, static_cast<uint16_t>(Bias - 1022 - 52 + 63 - shift),
                        fraction << shift);
    }
    return FromBits(negative, static_cast<uint16_t>(biased - 1023 + Bias),
                    IntegerBit | fraction << 11);
}

SoftExtended RoundedExtended(bool negative, uint64_t high, uint64_t low, bool sticky,
                             int64_t exponent, unsigned& conditions) {
    return PackExtended(negative, Round(high, low, sticky, exponent, ExtendedFormat), conditions);
}

SoftExtended Multiply(SoftExtended a, SoftExtended b, unsigned& conditions) {
    const Kind ka = KindOf(a), kb = KindOf(b);
    SoftExtended special;
    if (SpecialOperands(a, ka, b, kb, conditions, special)) {
        return special;
    }
    const bool negative = a.Negative() != b.Negative();
    if (ka == Kind::Infinite || kb == Kind::Infinite) {
        if (ka == Kind::Zero || kb == Kind::Zero) {
            conditions |= ConditionInvalid;
            return SoftExtended::DefaultNaN();
        }
        return SoftExtended::Infinity(negative);
    }
    if (ka == Kind::Zero || kb == Kind::Zero) {
        return SoftExtended::FromBits(negative, 0, 0);
    }
    const Finite fa = Unpack(a), fb = Unpack(b);
    uint64_t high = 0, low = 0;
    MultiplyWide(fa.significand, fb.significand, high, low);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    int64_t exponent = int64_t{fa.exponent} + fb.exponent + 1;
    if ((high >> 63) == 0) {
        high = high << 1 | low >> 63;
        low <<= 1;
        --exponent;
    }
    return RoundedExtended(negative, high, low, false, exponent, conditions);
}

SoftExtended Divide(SoftExtended a, SoftExtended b, unsigned& conditions) {
    const Kind ka = KindOf(a), kb = KindOf(b);
    SoftExtended special;
    if (SpecialOperands(a, ka, b, kb, conditions, special)) {
        return special;
    }
    const bool negative = a.Negative() != b.Negative();
    if ((ka == Kind::Infinite && kb == Kind::Infinite) || (ka == Kind::Zero && kb == Kind::Zero)) {
        conditions |= ConditionInvalid;
        return SoftExtended::DefaultNaN();
    }
    if (ka == Kind::Infinite) {
        return SoftExtended::Infinity(negative);
    }
    if (kb == Kind::Infinite || ka == Kind::Zero) {
        return SoftExtended::FromBits(negative, 0, 0);
    }
    if (kb == Kind::Zero) {
        conditions |= ConditionDivisionByZero;
        return SoftExtended::Infinity(negative);
    }
    const Finite fa = Unpack(a), fb = Unpack(b);
    // Long division of the significands, one quotient bit at a time: the integer bit (the
    // ratio lies in (1/2, 2)), then 65 fraction bits, so that 64 bits and the rounding bit
    // follow the leading one; the remainder says whether anything is left beyond them.
    const bool integer = fa.significand >= fb.significand;
    uint64_t remainder = integer ? fa.significand - fb.significand : fa.significand;
    const auto nextBit = [&] {
        const bool carry = (remainder >> 63) != 0;
        remainder <<= 1;
        const bool bit = carry || remainder >= fb.significand;
        if (bit) {
            remainder -= fb.significand;  // wraps back into range when carry was set
        }
        return bit ? uint64_t{1} : uint64_t{0};
    };
    uint64_t fraction = 0;
    for (int i = 0; i < 64; ++i) {
        fraction = fraction << 1 | nextBit();
    }
    const uint64_t last = nextBit();
    const int64_t exponent = int64_t{fa.exponent} - fb.exponent;
    if (integer) {
        return RoundedExtended(negative, SoftExtended::IntegerBit | fraction >> 1,
                               fraction << 63 | last << 62, remainder != 0, exponent, conditions);
    }
    return RoundedExtended(negative, fraction, last << 63, remainder != 0, exponent - 1,
                           conditions);
}

double ToDouble(SoftExtended v, unsigned& conditions) {
    const uint64_t sign = v.Negative() ? uint64_t{1} << 63 : 0;
    switch (KindOf(v)) {
        case Kind::Zero:
            return BitCast<double>(sign);
        case Kind::Infinite:
            return BitCast<double>(sign | uint64_t{0x7FF} << 52);
        case Kind::Unsupported:
            conditions |= ConditionInvalid;
            return BitCast<double>(uint64_t{0xFFF8} << 48);
        case Kind::SignallingNaN:
            conditions |= ConditionInvalid;
            [[fallthrough]];
        case Kind::QuietNaN:
            return BitCast<double>(sign | uint64_t{0x7FF} << 52 | uint64_t{1} << 51 |
                                   ((v.Significand() >> 11) & ((uint64_t{1} << 52) - 1)));
        case Kind::Finite:
            break;
    }
    const Finite f = Unpack(v);
    const Rounded r = Round(f.significand, 0, false, f.exponent, DoubleFormat);
    if (r.overflow) {
        conditions |= ConditionOverflow;
        return BitCast<double>(sign | uint64_t{0x7FF} << 52);
    }
    const uint64_t top = uint64_t{1} << 52;
    const uint64_t biased =
        (r.significand & top) != 0 ? static_cast<uint64_t>(r.exponent + 1023) : 0;
    return BitCast<double>(sign | biased << 52 | (r.significand & (top - 1)));
}

SoftExtended Sine(SoftExtended v, unsigned& conditions) {
    switch (KindOf(v)) {
        case Kind::Zero:
            return v;
        case Kind::Infinite:
            conditions |= ConditionInvalid;
            return SoftExtended::DefaultNaN();
        case Kind::Unsupported:
            conditions |= ConditionInvalid;
            // As the x86 build's sinl answers: the unit's own negative default NaN, except for
            // an unnormal of exponent 0 and more, where the C library's argument reduction
            // gives the positive one.
            return v.BiasedExponent() >= SoftExtended::Bias &&
                           v.BiasedExponent() != SoftExtended::MaxBiasedExponent
                       ? -SoftExtended::DefaultNaN()
                       : SoftExtended::DefaultNaN();
        case Kind::SignallingNaN:
            conditions |= ConditionInvalid;
            return Quiet(v);
        case Kind::QuietNaN:
            return v;
        case Kind::Finite:
            break;
    }
    if (v.BiasedExponent() == 0) {
        // Below 2^-16381 the sine rounds to the value itself, and the x86 build's sinl gives
        // back the operand as it is: a pseudo-denormal keeps its encoding.
        return v;
    }
    return Binary128Sine(v, conditions);
}

#if LONG_DOUBLE_HOLDS_EXTENDED
long double ToLongDouble(SoftExtended v) {
#if HAVE_X87_LONG_DOUBLE
    // Significand in bytes 0-7, sign and exponent in bytes 8-9 (little-endian).
    const uint16_t top = static_cast<uint16_t>((v.Negative() ? 0x8000 : 0) | v.BiasedExponent());
    const uint64_t significand = v.Significand();
    long double value = 0;
    std::memcpy(&value, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &top, sizeof top);
    return value;
#else
    return Binary128Of<long double>(ToBinary128Bits(v));
#endif
}

SoftExtended FromLongDouble(long double value, unsigned& conditions) {
#if HAVE_X87_LONG_DOUBLE
    (void)conditions;
    uint64_t significand = 0;
    uint16_t top = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&top, reinterpret_cast<const unsigned char*>(&value) + 8, sizeof top);
    return SoftExtended::FromBits((top & 0x8000) != 0, static_cast<uint16_t>(top & 0x7FFF),
                                  significand);
#else
    return FromBinary128Bits(Binary128BitsOf(value), conditions);
#endif
}
#endif  // LONG_DOUBLE_HOLDS_EXTENDED
