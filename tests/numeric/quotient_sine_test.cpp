// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "numeric/quotient_sine.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "numeric/arithmetic_error.h"
#include "tests/numeric/extended_paths.h"
#include "tests/test_random.h"
#include "tests/thrown_message.h"

// Expected values come from exact rational arithmetic that rounds like the x87 unit (64-bit
// significand, then double, ties to even) and a 400-bit sine; every expected sine lies at least
// four extended ulps from a rounding boundary of double, so any faithful sinl gives it. Each
// case runs on the x87 unit (on x86) and on SoftExtended.

namespace {

// The exact value as a hex float ("-0x1.8p-3"), so failures show every bit and the sign of 0.
std::string Hex(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

template <typename Path>
class QuotientSineTest : public testing::Test {
  protected:
    // The panel's view of the routine: the extended result rounded to double.
    static double Result(double x, int64_t y) { return Path::Round(Path::Sine(x, y)); }
};
TYPED_TEST_SUITE(QuotientSineTest, ExtendedPaths, ExtendedPathName);

constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t Int64Max = std::numeric_limits<int64_t>::max();

struct ChainRow {
    const char* name;
    double x;
    int64_t y;
    double q;       // QuotientOfSquare(x, y)
    double result;  // SinOfQuotient(x, y) rounded to double
};

// ---- basic ----------------------------------------------------------------------------------

TYPED_TEST(QuotientSineTest, DefaultsOfTheMathPanel) {
    using Path = TypeParam;
    const double x = 743312921.2573;
    ASSERT_EQ(Hex(x), "0x1.627070ca0ef35p+29");
    // The panel reaches x through the extended parse, which gives 0x1.627070ca0ef34d6ap+29; that
    // rounds to the same double.
    EXPECT_EQ(Hex(Path::Round(Path::From(0x1.627070ca0ef34d6ap+29L))), "0x1.627070ca0ef35p+29");
    EXPECT_EQ(Hex(Path::Quotient(x, -1344567890123456789)), "-0x1.a4c90b17496fbp-2");
    EXPECT_EQ(Hex(this->Result(x, -1344567890123456789)), "-0x1.990af2060a38p-2");
    // -0.399455815905235 at 15 significant digits.
    EXPECT_EQ(this->Result(x, -1344567890123456789), -0x1.990af2060a38p-2);
}

TYPED_TEST(QuotientSineTest, KnownChains) {
    using Path = TypeParam;
    const ChainRow rows[] = {
        {"defaults", 0x1.627070ca0ef35p+29, -1344567890123456789, -0x1.a4c90b17496fbp-2,
         -0x1.990af2060a38p-2},
        // q = 10^20 >= 2^63, where fsin would return q itself; the true sine is
        // -0.645251285265781.
        {"1e10 / 1", 1e10, 1, 0x1.5af1d78b58c4p+66, -0x1.4a5e605fd645p-1},
        // -INT64_MIN is not an int64_t; the divisor is taken as the exact extended -2^63.
        {"INT64_MIN", 3e9, Int64Min, -0x1.f399b1438a1p-1, -0x1.a802063189d3cp-1},
        {"INT64_MAX", 3e9, Int64Max, 0x1.f399b1438a1p-1, 0x1.a802063189d3cp-1},
        // The largest x whose square stays a double, and a sine of a quotient near 2^1024.
        {"largest x, y = 1", 0x1.fffffffffffffp+511, 1, 0x1.ffffffffffffep+1023,
         0x1.daa3677c6ee8ap-1},
        {"largest x, y = -3", 0x1.fffffffffffffp+511, -3, -0x1.5555555555554p+1022,
         -0x1.368f35694d615p-1},
        // Tiny quotients become subnormal or zero without an error.
        {"subnormal square", 0x1p-520, 1, 0x1p-1040, 0x1p-1040},
        {"inexact subnormal quotient", 0x1p-520, 3, 0x0.0000155555555p-1022,
         0x0.0000155555555p-1022},
        {"inexact subnormal quotient, y < 0", 0x1p-520, -3, -0x0.0000155555555p-1022,
         -0x0.0000155555555p-1022},
        {"square underflows to 0", 0x1p-600, 1, 0.0, 0.0},
        {"smallest x with a nonzero square", 0x1.6a09e667f3bcdp-538, 1, 0x1p-1074, 0x1p-1074},
        // x = 0 gives 0; a negative y makes it -0, which the panel shows as 0 too.
        {"0 / 5", 0.0, 5, 0.0, 0.0},
        {"0 / -5", 0.0, -5, -0.0, -0.0},
        {"-0 / 5", -0.0, 5, 0.0, 0.0},
    };
    for (const ChainRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Hex(Path::Quotient(row.x, row.y)), Hex(row.q));
        EXPECT_EQ(Hex(this->Result(row.x, row.y)), Hex(row.result));
    }
}

#if LONG_DOUBLE_HOLDS_EXTENDED
TYPED_TEST(QuotientSineTest, ReturnsTheSineOfTheRoundedQuotient) {
    using Path = TypeParam;
    // 10^20 is a double, so the sine is of exactly that: here the correctly rounded one, which
    // both the x87 sinl and the binary128 sine give.
    EXPECT_EQ(ExtendedHex(Path::ToLong(Path::Sine(1e10, 1))),
              ExtendedHex(-0xa.52f302feb22839ep-4L));
    EXPECT_NE(this->Result(1e10, 1), 1e20);
}

// ---- the roundings of the chain ---------------------------------------------------------------
// Each row is a case where dropping or merging one of the chain's roundings gives another q
// (qIfDropped) and another result, so a compiler or a rewrite that drops it is caught.

struct RoundingRow {
    const char* name;
    double x;
    int64_t y;
    double q;
    double result;
    long double qIfDropped;
};

const RoundingRow RoundingRows[] = {
    // Dividing the extended square instead of the square rounded to double (step 1's rounding
    // dropped; the same q as the whole chain in extended, rounded once at the end).
    {"square not rounded to double", 0x1.b7dec5d96cf7fp+25, -849625933150, -0x1.e90c348588d69p+11,
     0x1.c7f67445bc198p-1, -0x1.e90c348588d68p+11L},
    // Taking the sine of the extended quotient (step 2's rounding to double dropped).
    {"sine of the extended quotient", 0x1.b7dec5d96cf7fp+25, -849625933150, -0x1.e90c348588d69p+11,
     0x1.c7f67445bc198p-1, -0x1.e90c348588d68e2p+11L},
    // All in double: y = 4261676518540556502 has 62 bits and would be rounded.
    {"all double, y beyond 2^53", 0x1.55661d24e2661p+50, 4261676518540556502, 0x1.ecada804eaad5p+38,
     -0x1.8794a28117670p-3, 0x1.ecada804eaad6p+38L},
    // x² rounded to 64 bits lands on a midpoint of double and then goes to even, one ulp away from
    // x² rounded straight to double (which all-double evaluation does).
    {"double rounding of the square, y = 1", 0x1.56090b4510c6p+36, 1, 0x1.c8fc2a6e542b4p+72,
     0x1.d25b365ec6565p-1, 0x1.c8fc2a6e542b3p+72L},
    {"double rounding of the square", 0x1.56090b4510c6p+36, 305898015447417, 0x1.a47fc6cf26dd2p+24,
     -0x1.2be6926728099p-5, 0x1.a47fc6cf26dd1p+24L},
    // The same for the quotient: t / y rounded to 64 bits, then to double, differs from t / y
    // rounded straight to double (which all-double evaluation does; y is exact in double here).
    {"double rounding of the quotient", 0x1.419b0c0aaa40ep+29, -277637, -0x1.7d7a78dd2c21ep+40,
     -0x1.e863fed7f9134p-3, -0x1.7d7a78dd2c21fp+40L},
};

TYPED_TEST(QuotientSineTest, EachRoundingOfTheChainShows) {
    using Path = TypeParam;
    for (const RoundingRow& row : RoundingRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Hex(Path::Quotient(row.x, row.y)), Hex(row.q));
        EXPECT_EQ(Hex(this->Result(row.x, row.y)), Hex(row.result));
        // The row can tell: the dropped rounding's quotient has a visibly different sine.
        EXPECT_NE(Hex(static_cast<double>(sinl(row.qIfDropped))), Hex(row.result));
    }
}

#endif  // LONG_DOUBLE_HOLDS_EXTENDED

// ---- errors -----------------------------------------------------------------------------------
// Decided by the unit's flags at the step that raises them, so the boundaries sit where the
// rounded values say, not where x and y alone would put them.

TYPED_TEST(QuotientSineTest, ErrorsHaveTheUnitsMessages) {
    using Path = TypeParam;
    struct Case {
        const char* name;
        double x;
        int64_t y;
        const char* message;
    };
    const Case cases[] = {
        {"x / 0", 743312921.2573, 0, "Floating point division by zero"},
        {"-x / 0", -2.0, 0, "Floating point division by zero"},
        {"0 / 0", 0.0, 0, "Invalid floating point operation"},
        {"-0 / 0", -0.0, 0, "Invalid floating point operation"},
        // Step 1 leaves t = 2^-1074, then t / 0.
        {"smallest x with a nonzero square / 0", 0x1.6a09e667f3bcdp-538, 0,
         "Floating point division by zero"},
        // x != 0, but its square rounds to 0 before the division: 0 / 0.
        {"x whose square underflows / 0", 0x1.6a09e667f3bccp-538, 0,
         "Invalid floating point operation"},
        {"x = 2^512", 0x1p+512, 1, "Floating point overflow"},
        {"x = -2^512", -0x1p+512, 7, "Floating point overflow"},
        {"x = 1.35e154", 1.35e154, Int64Min, "Floating point overflow"},
        // The square overflows before y is looked at.
        {"x = 1e200, y = 0", 1e200, 0, "Floating point overflow"},
        {"largest double", std::numeric_limits<double>::max(), -1, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf<ArithmeticError>([&] { Path::Quotient(c.x, c.y); }), c.message);
        EXPECT_EQ(ErrorOf<ArithmeticError>([&] { Path::Sine(c.x, c.y); }), c.message);
    }
}

TYPED_TEST(QuotientSineTest, OverflowEdgeOnBothSides) {
    using Path = TypeParam;
    // 1.3407807929942596e154 is the largest double whose square, rounded, is still a double.
    EXPECT_EQ(ErrorOf<ArithmeticError>([] { Path::Quotient(0x1.fffffffffffffp+511, 1); }), "");
    EXPECT_EQ(ErrorOf<ArithmeticError>([] { Path::Quotient(-0x1.fffffffffffffp+511, -1); }), "");
    EXPECT_EQ(ErrorOf<ArithmeticError>([] { Path::Quotient(0x1p+512, 1); }),
              "Floating point overflow");
}

// Where the floating-point unit has exception flags (WebAssembly has none).
#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
TYPED_TEST(QuotientSineTest, FlagsRaisedBeforeTheCallAreNotReported) {
    using Path = TypeParam;
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(Hex(this->Result(0x1.627070ca0ef35p+29, -1344567890123456789)),
              "-0x1.990af2060a38p-2");
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(Hex(Path::Round(Path::From(1.5L))), "0x1.8p+0");
}
#endif

// Inputs the window cannot produce (its parse gives finite numbers only); the routine still
// answers as the unit does: infinity survives the square and the quotient, even over 0, and
// its sine is an invalid operation; a quiet NaN flows through; a signalling NaN is invalid on load.
TYPED_TEST(QuotientSineTest, InfinityAndNaN) {
    using Path = TypeParam;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ErrorOf<ArithmeticError>([&] { Path::Sine(inf, 3); }),
              "Invalid floating point operation");
    EXPECT_EQ(ErrorOf<ArithmeticError>([&] { Path::Sine(-inf, -3); }),
              "Invalid floating point operation");
    EXPECT_EQ(ErrorOf<ArithmeticError>([&] { Path::Sine(inf, 0); }),
              "Invalid floating point operation");
    EXPECT_EQ(Hex(Path::Quotient(inf, -3)), "-inf");
    EXPECT_EQ(Hex(Path::Quotient(inf, 0)), "inf");

    const double quietNaN = QuietDoubleNaN();
    EXPECT_TRUE(std::isnan(Path::Round(Path::Sine(quietNaN, 3))));
    EXPECT_TRUE(std::isnan(Path::Round(Path::Sine(quietNaN, 0))));
    EXPECT_TRUE(std::isnan(this->Result(quietNaN, 3)));

    const double signallingNaN = SignallingDoubleNaN();
    EXPECT_EQ(ErrorOf<ArithmeticError>([&] { Path::Sine(signallingNaN, 3); }),
              "Invalid floating point operation");
}

#if LONG_DOUBLE_HOLDS_EXTENDED
// ---- rounding extended values to double ------------------------------------------------------

TYPED_TEST(QuotientSineTest, RoundToDoubleRoundsToNearestEven) {
    using Path = TypeParam;
    struct Case {
        long double value;
        double rounded;
    };
    const Case cases[] = {
        {1.5L, 1.5},
        {0x1.00000000000008p+0L, 1.0},                           // tie, to even (down)
        {0x1.00000000000018p+0L, 0x1.0000000000002p+0},          // tie, to even (up)
        {0x1.0000000000000802p+0L, 0x1.0000000000001p+0},        // just above the tie
        {-0x1.00000000000017fep+0L, -0x1.0000000000001p+0},      // just below the tie
        {0x1.fffffffffffff7fep+1023L, 0x1.fffffffffffffp+1023},  // largest that stays finite
        {0x1p-1074L, 0x1p-1074},                                 // smallest subnormal
        {0x1p-1076L, 0.0},                                       // underflow is not an error
        {-0x1p-1076L, -0.0},
        {std::numeric_limits<long double>::infinity(), std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ExtendedHex(c.value));
        EXPECT_EQ(Hex(Path::Round(Path::From(c.value))), Hex(c.rounded));
    }
    EXPECT_TRUE(std::isnan(Path::Round(Path::FromDouble(QuietDoubleNaN()))));
}

TYPED_TEST(QuotientSineTest, RoundToDoubleOverflowsOnBothSidesOfTheEdge) {
    using Path = TypeParam;
    const auto errorOf = [](long double v) {
        return ErrorOf<ArithmeticError>([&] { Path::Round(Path::From(v)); });
    };
    EXPECT_EQ(errorOf(0x1.fffffffffffff7fep+1023L), "");
    // The midpoint between the largest double and 2^1024 goes to even, which is 2^1024.
    EXPECT_EQ(errorOf(0x1.fffffffffffff8p+1023L), "Floating point overflow");
    EXPECT_EQ(errorOf(-0x1.fffffffffffff8p+1023L), "Floating point overflow");
    EXPECT_EQ(errorOf(0x1.2p+1026L), "Floating point overflow");
    EXPECT_EQ(errorOf(ExtendedMax), "Floating point overflow");
}

// ---- properties ------------------------------------------------------------------------------

TYPED_TEST(QuotientSineTest, SignsOfXAndY) {
    using Path = TypeParam;
    const TestRandom replay;
    std::mt19937_64 random(replay.seed);  // 64-bit draws from the replayable seed
    std::uniform_int_distribution<int> exponent(-540, 511);  // squares from underflow to the edge
    for (int i = 0; i < 5000; ++i) {
        const double mantissa = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
        const double x = std::ldexp(mantissa, exponent(random));
        int64_t y = static_cast<int64_t>(random()) >> (random() % 64);
        if (y == 0 || y == Int64Min) {
            y = 1;
        }
        SCOPED_TRACE(Hex(x) + " / " + std::to_string(y));
        const long double r = Path::ToLong(Path::Sine(x, y));
        ASSERT_TRUE(r >= -1.0L && r <= 1.0L);
        EXPECT_EQ(ExtendedHex(Path::ToLong(Path::Sine(-x, y))), ExtendedHex(r));
        EXPECT_EQ(ExtendedHex(Path::ToLong(Path::Sine(x, -y))), ExtendedHex(-r));
        EXPECT_EQ(Hex(Path::Quotient(x, -y)), Hex(-Path::Quotient(x, y)));
    }
}

#endif  // LONG_DOUBLE_HOLDS_EXTENDED

// ---- the environment the chain assumes --------------------------------------------------------

#if defined(__x86_64__) || defined(__i386__)

// Rounding control of the x87 unit (bits 10-11) and of SSE (bits 13-14): round to nearest; x87
// precision control (bits 8-9): 64-bit significand.
bool InRoundToNearestWith64BitPrecision() {
    uint16_t control = 0;
    uint32_t mxcsr = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return ((control >> 8) & 0xF) == 0x3 && ((mxcsr >> 13) & 0x3) == 0;
}

TEST(QuotientSineEnvironmentTest, ThreadsStartInRoundToNearestWith64BitPrecision) {
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_TRUE(InRoundToNearestWith64BitPrecision());
    bool inThread = false;
    std::thread([&] { inThread = InRoundToNearestWith64BitPrecision(); }).join();
    EXPECT_TRUE(inThread);
}
#endif

}  // namespace
