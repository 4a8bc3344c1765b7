// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The x87 format in software (numeric/extended.h), which processors without the x87 unit
// compute in, against the unit itself on raw 80-bit patterns: every encoding, the unsupported
// ones (unnormals, pseudo-infinities, pseudo-NaNs) and pseudo-denormals among them. Each
// operation must give the unit's bits and its invalid, division-by-zero and overflow flags;
// the sine the unit's sinl or, where sinl is not correctly rounded, one ulp from it. Without
// the x87 unit only properties that hold for it too are checked.

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "numeric/extended.h"
#include "tests/numeric/x87_unit.h"

namespace {

SoftExtended ReadExtended(FuzzInput& in) {
    uint64_t significand = 0;
    for (int i = 0; i < 8; ++i) {
        significand |= uint64_t{in.Byte()} << (8 * i);
    }
    const uint16_t top = in.U16();
    return SoftExtended::FromBits((top & 0x8000) != 0, static_cast<uint16_t>(top & 0x7FFF),
                                  significand);
}

uint64_t ReadU64(FuzzInput& in) {
    const uint64_t low = in.U32();
    return low | uint64_t{in.U32()} << 32;
}

#if HAVE_X87_LONG_DOUBLE

SoftExtended Soft(long double v) {
    unsigned ignored = 0;
    return FromLongDouble(v, ignored);
}

void CheckSame(SoftExtended soft, unsigned conditions, long double unit, unsigned unitConditions) {
    FUZZ_CHECK(soft.SameBits(Soft(unit)));
    FUZZ_CHECK(conditions == unitConditions);
}

void CheckMultiplyAndDivide(SoftExtended a, SoftExtended b) {
    long double x = ToLongDouble(a);
    long double y = ToLongDouble(b);
    unsigned conditions = 0;
    const SoftExtended product = Multiply(a, b, conditions);
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(x);
    Pin(y);
    long double unitProduct = x * y;
    Pin(unitProduct);
    CheckSame(product, conditions, unitProduct, UnitConditions());

    conditions = 0;
    const SoftExtended quotient = Divide(a, b, conditions);
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(x);
    Pin(y);
    long double unitQuotient = x / y;
    Pin(unitQuotient);
    CheckSame(quotient, conditions, unitQuotient, UnitConditions());
}

void CheckToDouble(SoftExtended a) {
    long double x = ToLongDouble(a);
    unsigned conditions = 0;
    const double soft = ToDouble(a, conditions);
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(x);
    double unit = static_cast<double>(x);
    Pin(unit);
    FUZZ_CHECK(std::memcmp(&soft, &unit, sizeof soft) == 0);
    FUZZ_CHECK(conditions == UnitConditions());
}

void CheckLoads(double d, int64_t i) {
    unsigned conditions = 0;
    const SoftExtended soft = SoftExtended::FromDouble(d, conditions);
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(d);
    long double unit = d;
    Pin(unit);
    CheckSame(soft, conditions, unit, UnitConditions());

    Pin(i);
    long double unitInteger = static_cast<long double>(i);
    Pin(unitInteger);
    FUZZ_CHECK(SoftExtended::FromInt64(i).SameBits(Soft(unitInteger)));
}

// sinl is faithful, not correctly rounded: a finite result may be one ulp from the binary128
// sine rounded to 64 bits, never more.
void CheckSine(SoftExtended a) {
    long double x = ToLongDouble(a);
    unsigned conditions = 0;
    const SoftExtended soft = Sine(a, conditions);
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(x);
    long double unit = sinl(x);
    Pin(unit);
    FUZZ_CHECK(conditions == UnitConditions());
    if (soft.SameBits(Soft(unit))) {
        return;
    }
    const long double softValue = ToLongDouble(soft);
    FUZZ_CHECK(std::isfinite(unit) && std::isfinite(softValue) && unit != 0);
    const long double difference = std::fabs(softValue - unit);
    FUZZ_CHECK(difference == std::ldexp(1.0L, std::ilogb(unit) - 63) ||
               difference == std::ldexp(1.0L, std::ilogb(softValue) - 63));
}

// The rounding step on its own, where the unit rounds the same value once: x + y of two
// exact values, x = high * 2^(exponent - 63) normal and y = low * 2^(exponent - 127). A sticky
// bit below low's last one rounds as any nonzero bit there does, as low's last bit already
// lies below the rounding bit.
void CheckRounding(bool negative, uint64_t high, uint64_t low, bool sticky, int exponent) {
    high |= SoftExtended::IntegerBit;
    exponent = -16318 + exponent % (16383 + 16318 + 1);
    unsigned conditions = 0;
    const SoftExtended soft = RoundedExtended(negative, high, low, sticky, exponent, conditions);
    const uint64_t lowBits = sticky ? low | 1 : low;
    long double x = std::ldexp(static_cast<long double>(high), exponent - 63);
    long double y = std::ldexp(static_cast<long double>(lowBits), exponent - 127);
    if (negative) {
        x = -x;
        y = -y;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(x);
    Pin(y);
    long double unit = x + y;
    Pin(unit);
    CheckSame(soft, conditions, unit, UnitConditions());
}

#endif  // HAVE_X87_LONG_DOUBLE

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const SoftExtended a = ReadExtended(in);
    const SoftExtended b = ReadExtended(in);
    const uint64_t doubleBits = ReadU64(in);
    const auto integer = static_cast<int64_t>(ReadU64(in));
    const uint64_t high = ReadU64(in);
    const uint64_t low = ReadU64(in);
    const uint8_t flags = in.Byte();
    const uint16_t exponent = in.U16();
    double d = 0;
    std::memcpy(&d, &doubleBits, sizeof d);
#if HAVE_X87_LONG_DOUBLE
    CheckMultiplyAndDivide(a, b);
    CheckToDouble(a);
    CheckLoads(d, integer);
    CheckSine(a);
    CheckRounding((flags & 1) != 0, high, low, (flags & 2) != 0, exponent);
#else
    // The unit's choices between NaNs and its conditions do not depend on the operands' order.
    unsigned ab = 0, ba = 0;
    FUZZ_CHECK(Multiply(a, b, ab).SameBits(Multiply(b, a, ba)) && ab == ba);
    unsigned conditions = 0;
    (void)Divide(a, b, conditions);
    (void)ToDouble(a, conditions);
    (void)SoftExtended::FromDouble(d, conditions);
    (void)SoftExtended::FromInt64(integer);
    const SoftExtended sine = Sine(a, conditions);
    FUZZ_CHECK(sine.IsNaN() || sine.BiasedExponent() <= SoftExtended::Bias);
    (void)RoundedExtended((flags & 1) != 0, high | SoftExtended::IntegerBit, low, (flags & 2) != 0,
                          exponent, conditions);
#endif
    return 0;
}
