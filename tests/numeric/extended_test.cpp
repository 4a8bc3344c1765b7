// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// SoftExtended, the x87 format in software: its operations on chosen cases on every processor,
// and on x86 against the x87 unit itself on random operands of every kind.

#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/arithmetic_error.h"
#if XXTEA_TEST_SINE_MPFR
#include "numeric/sine_mpfr.h"
#endif
#include "tests/numeric/extended_paths.h"
#include "tests/numeric/x87_unit.h"
#include "tests/test_random.h"
#include "tests/thrown_message.h"
#include "text/conversion_error.h"

namespace {

constexpr unsigned Invalid = ConditionInvalid;
constexpr unsigned ByZero = ConditionDivisionByZero;
constexpr unsigned Overflow = ConditionOverflow;

std::string Show(SoftExtended v) {
    char text[64];
    std::snprintf(text, sizeof text, "%c %04x %016llx", v.Negative() ? '-' : '+',
                  v.BiasedExponent(), static_cast<unsigned long long>(v.Significand()));
    return text;
}

SoftExtended Bits(bool negative, uint16_t biased, uint64_t significand) {
    return SoftExtended::FromBits(negative, biased, significand);
}

constexpr uint64_t Top = SoftExtended::IntegerBit;
const SoftExtended PlusZero = Bits(false, 0, 0);
const SoftExtended MinusZero = Bits(true, 0, 0);
const SoftExtended Inf = SoftExtended::Infinity(false);
const SoftExtended QuietNaN = Bits(false, 0x7FFF, Top | SoftExtended::QuietBit | 5);
const SoftExtended SignallingNaN = Bits(false, 0x7FFF, Top | 5);
const SoftExtended Indefinite = SoftExtended::DefaultNaN();

struct BinaryCase {
    const char* name;
    SoftExtended a;
    SoftExtended b;
    SoftExtended expected;
    unsigned conditions;
};

void ExpectBinary(SoftExtended (*op)(SoftExtended, SoftExtended, unsigned&), const BinaryCase& c) {
    SCOPED_TRACE(c.name);
    unsigned conditions = 0;
    const SoftExtended got = op(c.a, c.b, conditions);
    EXPECT_EQ(Show(got), Show(c.expected));
    EXPECT_EQ(conditions, c.conditions);
}

// Of two NaNs of a kind the unit returns the one with the larger significand, and of equal
// significands the positive one, whichever operand it is.
TEST(SoftExtendedTest, NaNsOfEqualSignificandsGiveThePositiveOne) {
    const uint64_t quiet = 0xe5a5a40000000000;
    const uint64_t signalling = quiet & ~SoftExtended::QuietBit;
    const SoftExtended plusQuiet = Bits(false, 0x7FFF, quiet);
    const SoftExtended minusQuiet = Bits(true, 0x7FFF, quiet);
    const BinaryCase cases[] = {
        {"quiet, negative first", minusQuiet, plusQuiet, plusQuiet, 0},
        {"quiet, positive first", plusQuiet, minusQuiet, plusQuiet, 0},
        {"signalling, negative first", Bits(true, 0x7FFF, signalling),
         Bits(false, 0x7FFF, signalling), plusQuiet, Invalid},
        {"signalling, positive first", Bits(false, 0x7FFF, signalling),
         Bits(true, 0x7FFF, signalling), plusQuiet, Invalid},
        {"both negative", minusQuiet, minusQuiet, minusQuiet, 0},
        {"the larger significand, though negative", Bits(true, 0x7FFF, quiet | 1), plusQuiet,
         Bits(true, 0x7FFF, quiet | 1), 0},
    };
    for (const auto op : {Multiply, Divide}) {
        for (const BinaryCase& c : cases) {
            ExpectBinary(op, c);
        }
    }
}

// The sine of an unsupported encoding is invalid, and its NaN is the one the x86 build's sinl
// gives: positive for an unnormal of exponent 0 and more, the unit's negative one otherwise.
TEST(SoftExtendedTest, SineOfAnUnsupportedEncodingIsInvalid) {
    const SoftExtended positiveDefault = -Indefinite;
    const struct {
        SoftExtended operand;
        SoftExtended expected;
    } cases[] = {
        {Bits(false, 0x43e9, 0), positiveDefault},
        {Bits(true, 0x43e9, 0x1234), positiveDefault},
        {Bits(false, 0x3FFF, 0), positiveDefault},
        {Bits(true, 0x7FFE, Top - 1), positiveDefault},
        {Bits(false, 0x3FFE, Top - 1), Indefinite},
        {Bits(true, 1, 1), Indefinite},
        {Bits(false, 0x7FFF, 0), Indefinite},
        {Bits(true, 0x7FFF, SoftExtended::QuietBit | 1), Indefinite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.operand));
        unsigned conditions = 0;
        EXPECT_EQ(Show(Sine(c.operand, conditions)), Show(c.expected));
        EXPECT_EQ(conditions, Invalid);
    }
}

// Below the smallest normal value the sine is the operand itself, bit for bit, as sinl gives
// it: a pseudo-denormal (integer bit set, exponent 0) is not rewritten as the normal value.
TEST(SoftExtendedTest, SineOfASubnormalOrPseudoDenormalIsTheOperand) {
    for (const SoftExtended v : {Bits(false, 0, 0xc90fdaa22168c234), Bits(true, 0, Top),
                                 Bits(false, 0, 1), Bits(true, 0, Top - 1)}) {
        SCOPED_TRACE(Show(v));
        unsigned conditions = 0;
        EXPECT_EQ(Show(Sine(v, conditions)), Show(v));
        EXPECT_EQ(conditions, 0u);
    }
}

// Operands of every kind the unit takes: zeros, infinities, NaNs of both kinds, subnormals,
// values at both ends of the range and in the middle, and significands with few bits, whose
// products and quotients land on ties.
#if HAVE_X87_LONG_DOUBLE || XXTEA_TEST_SINE_MPFR
SoftExtended RandomOperand(std::mt19937_64& random) {
    const bool negative = (random() & 1) != 0;
    uint64_t significand = random() | Top;
    uint16_t biased = static_cast<uint16_t>(16383 - 300 + random() % 600);
    switch (random() % 16) {
        case 0:
            return Bits(negative, 0, 0);
        case 1:
            return SoftExtended::Infinity(negative);
        case 2:
            return Bits(negative, 0x7FFF, significand | SoftExtended::QuietBit);
        case 3:
            return Bits(negative, 0x7FFF, (significand & ~SoftExtended::QuietBit) | 1);
        case 4:
            return Bits(negative, 0, (significand & ~Top) >> (random() % 63));
        case 5:
            biased = static_cast<uint16_t>(0x7FFE - random() % 40);
            break;
        case 6:
            biased = static_cast<uint16_t>(1 + random() % 40);
            break;
        case 7:
        case 8:
            significand &= ~((uint64_t{1} << (random() % 64)) - 1);
            break;
        case 9:
            biased = static_cast<uint16_t>(1 + random() % 0x7FFE);
            break;
        default:
            break;
    }
    return Bits(negative, biased, significand);
}
#endif

#if XXTEA_TEST_SINE_MPFR
// The binary128 sine that processors without a binary128 type compute with MPFR, against the C
// library's: the same 64-bit result on every finite operand.
TEST(SoftExtendedMpfrTest, SineEqualsTheBinary128Sine) {
    TestRandom replay;
    std::mt19937_64 random(replay.seed);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        const SoftExtended v = RandomOperand(random);
        if (v.IsZero() || v.BiasedExponent() == 0x7FFF ||
            (v.BiasedExponent() != 0 && (v.Significand() & Top) == 0)) {
            continue;
        }
        SCOPED_TRACE(Show(v));
        unsigned conditions = 0;
        const SoftExtended expected = Sine(v, conditions);
        ASSERT_EQ(conditions, 0u);
        const WideValue wide = Binary128SineByMpfr(v);
        const SoftExtended got =
            RoundedExtended(wide.negative, wide.high, wide.low, false, wide.exponent, conditions);
        ASSERT_EQ(Show(got), Show(expected));
        ASSERT_EQ(conditions, 0u);
        ++compared;
    }
    EXPECT_GT(compared, 100000);
}
#endif

// The cases below write the format's values as long double (see tests/numeric/extended_paths.h).
#if LONG_DOUBLE_HOLDS_EXTENDED

SoftExtended Of(long double v) {
    unsigned conditions = 0;
    return FromLongDouble(v, conditions);
}

TEST(SoftExtendedTest, MultiplyRoundsToNearestEvenWithTheUnitsConditions) {
    const SoftExtended one = Of(1.0L);
    const BinaryCase cases[] = {
        {"exact", Of(1.5L), Of(-2.5L), Of(-3.75L), 0},
        // (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: the last term is half an ulp, a tie to even (down).
        {"tie, to even", Of(1.0L + 0x1p-32L), Of(1.0L + 0x1p-32L), Of(1.0L + 0x1p-31L), 0},
        // (1 + 3 * 2^-32)^2 = 1 + 3 * 2^-31 + 9 * 2^-64, and 9 * 2^-64 is 4.5 ulps: to even, 4.
        {"tie at 4.5 ulps", Of(1.0L + 0x3p-32L), Of(1.0L + 0x3p-32L),
         Of(1.0L + 0x3p-31L + 0x4p-63L), 0},
        {"overflow", SoftExtended::Max(), Of(2.0L), Inf, Overflow},
        {"largest times one", SoftExtended::Max(), one, SoftExtended::Max(), 0},
        // 2^-16600 is far below the smallest subnormal: zero, no condition.
        {"underflow to zero", Of(0x1p-8300L), Of(-0x1p-8300L), MinusZero, 0},
        {"to a subnormal", Of(0x1p-8200L), Of(0x1.8p-8200L), Of(0x1.8p-16400L), 0},
        {"half the smallest subnormal goes to zero", Of(0x1p-8223L), Of(0x1p-8223L), PlusZero, 0},
        {"a bit more goes up", Of(0x1p-8223L), Of(0x1.0000000000000002p-8223L),
         Of(ExtendedDenormMin), 0},
        {"subnormal operand", Of(ExtendedDenormMin), Of(0x1p+100L), Of(0x1p-16345L), 0},
        {"infinity times zero", Inf, MinusZero, Indefinite, Invalid},
        {"infinity times finite", -Inf, Of(-3.0L), Inf, 0},
        {"zero signs", MinusZero, Of(5.0L), MinusZero, 0},
        {"quiet NaN passes", QuietNaN, one, QuietNaN, 0},
        {"signalling NaN is invalid", one, SignallingNaN, QuietNaN, Invalid},
        {"unnormal is invalid", Bits(false, 0x4000, 1), one, Indefinite, Invalid},
    };
    for (const BinaryCase& c : cases) {
        ExpectBinary(Multiply, c);
    }
}

TEST(SoftExtendedTest, DivideRoundsToNearestEvenWithTheUnitsConditions) {
    const SoftExtended one = Of(1.0L);
    const BinaryCase cases[] = {
        {"exact", Of(-7.5L), Of(2.5L), Of(-3.0L), 0},
        {"one third", one, Of(3.0L), Of(0x1.5555555555555556p-2L), 0},
        {"two thirds", Of(2.0L), Of(3.0L), Of(0x1.5555555555555556p-1L), 0},
        {"by INT64_MIN", Of(3.0L), SoftExtended::FromInt64(INT64_MIN), Of(-0x1.8p-62L), 0},
        {"division by zero", Of(-2.0L), PlusZero, -Inf, ByZero},
        {"zero by zero", MinusZero, PlusZero, Indefinite, Invalid},
        {"infinity by zero", Inf, MinusZero, -Inf, 0},
        {"infinity by infinity", Inf, -Inf, Indefinite, Invalid},
        {"finite by infinity", Of(5.0L), -Inf, MinusZero, 0},
        {"overflow", SoftExtended::Max(), Of(0.5L), Inf, Overflow},
        {"to a subnormal", Of(0x1p-16382L), Of(3.0L), Of(0x2aaaaaaaaaaaaaabp-16445L), 0},
        {"quiet NaN by zero", QuietNaN, PlusZero, QuietNaN, 0},
    };
    for (const BinaryCase& c : cases) {
        ExpectBinary(Divide, c);
    }
}

TEST(SoftExtendedTest, ConvertsFromDoubleAndInt64Exactly) {
    unsigned conditions = 0;
    EXPECT_EQ(Show(SoftExtended::FromDouble(0x1p-1074, conditions)), Show(Of(0x1p-1074L)));
    EXPECT_EQ(Show(SoftExtended::FromDouble(-0x1.fffffffffffffp+1023, conditions)),
              Show(Of(-0x1.fffffffffffffp+1023L)));
    EXPECT_EQ(Show(SoftExtended::FromDouble(-0.0, conditions)), Show(MinusZero));
    EXPECT_EQ(conditions, 0u);
    const SoftExtended quiet = SoftExtended::FromDouble(SignallingDoubleNaN(), conditions);
    EXPECT_TRUE(quiet.IsNaN() && (quiet.Significand() & SoftExtended::QuietBit) != 0);
    EXPECT_EQ(conditions, Invalid);

    EXPECT_EQ(Show(SoftExtended::FromInt64(INT64_MIN)), Show(Of(-0x1p+63L)));
    EXPECT_EQ(Show(SoftExtended::FromInt64(INT64_MAX)), Show(Of(0x1.fffffffffffffffcp+62L)));
    EXPECT_EQ(Show(SoftExtended::FromInt64(0)), Show(PlusZero));
}

TEST(SoftExtendedTest, SineTakesTheUnitsSpecialCases) {
    unsigned conditions = 0;
    EXPECT_EQ(Show(Sine(MinusZero, conditions)), Show(MinusZero));
    EXPECT_EQ(Show(Sine(QuietNaN, conditions)), Show(QuietNaN));
    EXPECT_EQ(conditions, 0u);
    EXPECT_TRUE(Sine(-Inf, conditions).IsNaN());
    EXPECT_EQ(conditions, Invalid);
    // The smallest subnormal is its own sine; so is any value below 2^-32 at 64 bits.
    conditions = 0;
    EXPECT_EQ(Show(Sine(Of(ExtendedDenormMin), conditions)), Show(Of(ExtendedDenormMin)));
    EXPECT_EQ(Show(Sine(Of(-0x1.23456789abcdef01p-40L), conditions)),
              Show(Of(-0x1.23456789abcdef01p-40L)));
    EXPECT_EQ(conditions, 0u);
}

TEST(SoftExtendedTest, LongDoubleHoldsEveryValueExactly) {
    for (const SoftExtended v : {SoftExtended::Max(), -SoftExtended::Max(), Of(ExtendedDenormMin),
                                 Bits(true, 0, 0x7FFFFFFFFFFFFFFF), Bits(false, 1, Top), Inf}) {
        SCOPED_TRACE(Show(v));
        unsigned conditions = 0;
        EXPECT_EQ(Show(FromLongDouble(ToLongDouble(v), conditions)), Show(v));
        EXPECT_EQ(conditions, 0u);
    }
}

#endif  // LONG_DOUBLE_HOLDS_EXTENDED

// ---- against the x87 unit -------------------------------------------------------------------

#if HAVE_X87_LONG_DOUBLE

struct UnitResult {
    SoftExtended value;
    unsigned conditions;
};

UnitResult UnitMultiply(long double a, long double b) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(a);
    Pin(b);
    long double r = a * b;
    Pin(r);
    const unsigned conditions = UnitConditions();
    return {Of(r), conditions};
}

UnitResult UnitDivide(long double a, long double b) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(a);
    Pin(b);
    long double r = a / b;
    Pin(r);
    const unsigned conditions = UnitConditions();
    return {Of(r), conditions};
}

double UnitToDouble(long double a, unsigned& conditions) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Pin(a);
    double r = static_cast<double>(a);
    Pin(r);
    conditions = UnitConditions();
    return r;
}

TEST(SoftExtendedUnitTest, MultiplyAndDivideEqualTheUnitBitForBit) {
    TestRandom replay;
    std::mt19937_64 random(replay.seed);
    for (int i = 0; i < 200000; ++i) {
        const SoftExtended a = RandomOperand(random);
        const SoftExtended b = RandomOperand(random);
        SCOPED_TRACE(Show(a) + " and " + Show(b));
        unsigned conditions = 0;
        const SoftExtended product = Multiply(a, b, conditions);
        const UnitResult unitProduct = UnitMultiply(ToLongDouble(a), ToLongDouble(b));
        ASSERT_EQ(Show(product), Show(unitProduct.value)) << "product";
        ASSERT_EQ(conditions, unitProduct.conditions) << "product";
        conditions = 0;
        const SoftExtended quotient = Divide(a, b, conditions);
        const UnitResult unitQuotient = UnitDivide(ToLongDouble(a), ToLongDouble(b));
        ASSERT_EQ(Show(quotient), Show(unitQuotient.value)) << "quotient";
        ASSERT_EQ(conditions, unitQuotient.conditions) << "quotient";
    }
}

TEST(SoftExtendedUnitTest, ConversionsWithDoubleEqualTheUnit) {
    TestRandom replay;
    std::mt19937_64 random(replay.seed);
    for (int i = 0; i < 200000; ++i) {
        SoftExtended v = RandomOperand(random);
        if (i % 2 == 0 && !v.IsNaN() && !v.IsInfinite() && !v.IsZero()) {
            // Around the double range, its subnormals and the edge of its overflow, with ties.
            uint64_t significand = v.Significand();
            if (i % 4 == 0) {
                significand = (significand & ~uint64_t{0x7FF}) | 0x400;
            }
            v = Bits(v.Negative(), static_cast<uint16_t>(16383 - 1080 + random() % 2110),
                     significand | Top);
        }
        SCOPED_TRACE(Show(v));
        unsigned conditions = 0;
        unsigned unitConditions = 0;
        const double d = ToDouble(v, conditions);
        const double unit = UnitToDouble(ToLongDouble(v), unitConditions);
        ASSERT_EQ(BitCast<uint64_t>(d), BitCast<uint64_t>(unit));
        ASSERT_EQ(conditions, unitConditions);

        auto bits = random();
#if defined(__i386__)
        // There doubles pass through x87 registers, whose loads quiet a signalling NaN (and
        // raise invalid) before the conversion under test sees it.
        if ((bits >> 52 & 0x7FF) == 0x7FF && (bits >> 51 & 1) == 0) {
            bits |= uint64_t{1} << 51;
        }
#endif
        const double anyDouble = BitCast<double>(bits);
        conditions = 0;
        const SoftExtended loaded = SoftExtended::FromDouble(anyDouble, conditions);
        std::feclearexcept(FE_ALL_EXCEPT);
        double pinned = anyDouble;
        Pin(pinned);
        long double unitLoaded = pinned;
        Pin(unitLoaded);
        ASSERT_EQ(conditions, UnitConditions());
        ASSERT_EQ(Show(loaded), Show(Of(unitLoaded)));
    }
}

// The x87 sinl is faithful, not correctly rounded: in a few per cent of cases it is one unit
// in the last place from the binary128 sine rounded to 64 bits.
TEST(SoftExtendedUnitTest, SineIsWithinAnUlpOfTheUnitsSinl) {
    TestRandom replay;
    std::mt19937_64 random(replay.seed);
    std::uniform_real_distribution<double> exponent(-40, 1023);
    int differences = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const double angle = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                                        static_cast<int>(exponent(random))) *
                             ((random() & 1) != 0 ? -1 : 1);
        SCOPED_TRACE(angle);
        unsigned conditions = 0;
        const long double soft =
            ToLongDouble(Sine(SoftExtended::FromDouble(angle, conditions), conditions));
        volatile long double unitAngle = angle;
        const long double unit = sinl(unitAngle);
        ASSERT_EQ(conditions, 0u);
        if (soft != unit) {
            ++differences;
            const long double ulp = std::ldexp(1.0L, std::ilogb(unit) - 63);
            ASSERT_EQ(std::fabs(soft - unit), ulp) << ExtendedHex(soft) << " " << ExtendedHex(unit);
        }
    }
    EXPECT_LT(differences, count / 10);
}

// The whole chain on random x and y: the same quotient and errors bit for bit, and a sine
// within the ulp that separates the two sines.
TEST(SoftExtendedUnitTest, ChainEqualsTheUnitsChain) {
    TestRandom replay;
    std::mt19937_64 random(replay.seed);
    std::uniform_int_distribution<int> exponent(-560, 530);
    for (int i = 0; i < 50000; ++i) {
        const double x =
            std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent(random)) *
            ((random() & 1) != 0 ? -1 : 1);
        const int64_t y =
            random() % 50 == 0 ? 0 : static_cast<int64_t>(random()) >> (random() % 64);
        SCOPED_TRACE(ExtendedHex(x) + " / " + std::to_string(y));
        double softQ = 0;
        double unitQ = 0;
        const std::string softError =
            ErrorOf<ArithmeticError>([&] { softQ = SoftQuotientOfSquare(x, y); });
        const std::string unitError =
            ErrorOf<ArithmeticError>([&] { unitQ = QuotientOfSquare(x, y); });
        ASSERT_EQ(softError, unitError);
        ASSERT_EQ(BitCast<uint64_t>(softQ), BitCast<uint64_t>(unitQ));
        if (!softError.empty()) {
            continue;
        }
        const long double soft = ToLongDouble(SoftSinOfQuotient(x, y));
        const long double unit = SinOfQuotient(x, y);
        if (soft != unit) {
            const long double ulp = std::ldexp(1.0L, std::ilogb(unit) - 63);
            ASSERT_EQ(std::fabs(soft - unit), ulp) << ExtendedHex(soft) << " " << ExtendedHex(unit);
        }
    }
}

// The exact decimal expansion of a value of the format (at most about 11500 significant
// digits) as digits and E with v = 0.digits * 10^E; digits without trailing zeros.
void ExactDecimal(long double v, std::string& digits, int& exponent) {
    std::vector<char> buffer(12100);
    std::snprintf(buffer.data(), buffer.size(), "%.12000Le", std::fabs(v));
    const std::string printed(buffer.data());
    const size_t e = printed.find('e');
    digits = printed.substr(0, 1) + printed.substr(2, e - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    exponent = std::stoi(printed.substr(e + 1)) + 1;
}

// a + b for positive decimals given as digits and E, as the text "0.<digits>e<E>".
std::string DecimalSum(std::string a, int ea, std::string b, int eb) {
    const int top = std::max(ea, eb) + 1;  // room for a carry
    a.insert(0, static_cast<size_t>(top - ea), '0');
    b.insert(0, static_cast<size_t>(top - eb), '0');
    const size_t length = std::max(a.size(), b.size());
    a.resize(length, '0');
    b.resize(length, '0');
    std::string sum(length, '0');
    int carry = 0;
    for (size_t i = length; i-- > 0;) {
        const int d = (a[i] - '0') + (b[i] - '0') + carry;
        sum[i] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    return "0." + sum + "e" + std::to_string(top);
}

// Texts the C library's strtold, correctly rounded, reads as the oracle: short and long
// decimals across the whole range, and the exact halfway points between neighbours, just
// below and just above them, where a conversion that is not exact goes wrong.
TEST(SoftExtendedUnitTest, ParseEqualsStrtold) {
    TestRandom replay;
    std::mt19937_64 random(replay.seed);
    const auto expectSame = [](const std::string& text) {
        const std::string unitError = ErrorOf<ConversionError>([&] { ParseExtended(text, "."); });
        const std::string softError =
            ErrorOf<ConversionError>([&] { ParseSoftExtended(text, "."); });
        ASSERT_EQ(softError, unitError) << text.substr(0, 200);
        if (unitError.empty()) {
            ASSERT_EQ(Show(ParseSoftExtended(text, ".")), Show(Of(ParseExtended(text, "."))))
                << text.substr(0, 200);
        }
    };
    for (int i = 0; i < 300; ++i) {
        SoftExtended v = RandomOperand(random);
        if (v.IsNaN() || v.IsInfinite()) {
            v = Bits(v.Negative(), 0, random() >> (random() % 64));
        }
        const long double value = std::fabs(ToLongDouble(v));
        char text[80];
        std::snprintf(text, sizeof text, "%.*Le", static_cast<int>(random() % 30), value);
        expectSame(text);
        std::snprintf(text, sizeof text, "%llue%d",
                      static_cast<unsigned long long>(random() >> (random() % 64)),
                      static_cast<int>(random() % 10000) - 5000);
        expectSame(text);
        if (value == 0) {
            continue;
        }
        // The halfway point above the value: plus half its ulp.
        const int unitExponent = v.BiasedExponent() == 0 ? -16445 : v.BiasedExponent() - 16383 - 63;
        std::string digits, halfDigits;
        int exponent = 0, halfExponent = 0;
        ExactDecimal(value, digits, exponent);
        ExactDecimal(std::ldexp(1.0L, unitExponent - 1), halfDigits, halfExponent);
        std::string halfway = DecimalSum(digits, exponent, halfDigits, halfExponent);
        expectSame(halfway);
        const size_t e = halfway.find('e');
        expectSame(halfway.substr(0, e) + "00000001" + halfway.substr(e));
        std::string below = halfway.substr(0, e);
        below.erase(below.find_last_not_of('0') + 1);
        --below.back();
        expectSame(below + "9999" + halfway.substr(e));
    }
}

#endif  // HAVE_X87_LONG_DOUBLE

}  // namespace
