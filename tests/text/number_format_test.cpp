// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/numeric/extended_paths.h"
#include "text/number_parse.h"

// Each case runs on the x87 format's own long double (on x86) and on SoftExtended. The hex-float
// cases are values of the x87 format; the decimal ones become its nearest value.

namespace {

// These cases carry the format's values in long double, so they run where it holds every one
// (x86, and binary128 elsewhere); math_table_test.cpp checks the same code on every processor.
#if LONG_DOUBLE_HOLDS_EXTENDED
struct FormatCase {
    long double value;
    std::string text;
};

template <typename Path>
class FormatGeneralTest : public testing::Test {
  protected:
    template <size_t N>
    static void ExpectFormats(const FormatCase (&cases)[N], std::string_view separator = ".") {
        for (const FormatCase& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(Path::Format(Path::From(c.value), separator), c.text);
        }
    }
};
TYPED_TEST_SUITE(FormatGeneralTest, ExtendedPaths, ExtendedPathName);

TYPED_TEST(FormatGeneralTest, ChoosesFixedOrScientificByTheExponent) {
    const FormatCase cases[] = {
        {1.0L, "1"},
        {-2.5L, "-2.5"},
        {123.456L, "123.456"},
        {1200.0L, "1200"},
        {0.001L, "0.001"},
        {0.00012345L, "0.00012345"},
        {0.0001L, "0.0001"},  // the smallest exponent still written fixed
        {0.00001L, "1E-5"},
        {1.5e-7L, "1.5E-7"},
        {-1.5e-300L, "-1.5E-300"},
        {1e14L, "100000000000000"},
        {999999999999999.0L, "999999999999999"},  // the largest exponent still written fixed
        {123456789012345.0L, "123456789012345"},
        {1e15L, "1E15"},
        {1e16L, "1E16"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {314159265358979323.0L, "3.14159265358979E17"},
        {1e100L, "1E100"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        // The default math result, held as a double.
        {-0x1.990af2060a38p-2L, "-0.399455815905235"},
    };
    this->ExpectFormats(cases);
}

TYPED_TEST(FormatGeneralTest, WritesTheGivenSeparator) {
    const FormatCase comma[] = {
        {-0x1.990af2060a38p-2L, "-0,399455815905235"}, {0.0001L, "0,0001"}, {1.5e-7L, "1,5E-7"},
        {1234567890123456.0L, "1,23456789012346E15"},  {1200.0L, "1200"},
    };
    this->ExpectFormats(comma, ",");
    const std::string arabic = "\xD9\xAB";  // U+066B, two bytes in UTF-8
    const FormatCase arabicCases[] = {{2.5L, "2" + arabic + "5"}, {1.5e-7L, "1" + arabic + "5E-7"}};
    this->ExpectFormats(arabicCases, arabic);
}

TYPED_TEST(FormatGeneralTest, RoundsHalfUpOnTheExactValue) {
    const FormatCase cases[] = {
        // Exact ties: the 16th digit is 5 and nothing follows. Half-even would keep the even
        // 15th digit in each of these.
        {1000000000000025.0L, "1.00000000000003E15"},
        {-1000000000000025.0L, "-1.00000000000003E15"},
        {123456789012344.5L, "123456789012345"},
        {0x1.99dp-4L, "0.100051879882813"},  // 6557 / 2^16 = 0.1000518798828125
        {1000000000000005.0L, "1.00000000000001E15"},
        // One step below the tie 1000000000000005: 1000000000000004.99993896484375 must round
        // down; rounding to 17 digits first would give ...0050 and then round up.
        {0x1.c6bf526340027ffep+49L, "1E15"},
        {0x1.99affffffffffffep-4L, "0.100021362304687"},  // just below 0.1000213623046875
        {0x1.99bp-4L, "0.100021362304688"},               // exactly 0.1000213623046875
    };
    this->ExpectFormats(cases);
}

TYPED_TEST(FormatGeneralTest, CarryCanMoveTheExponentAcrossTheNotationBoundary) {
    const FormatCase cases[] = {
        // The neighbours of 9.999999999999995, below and above.
        {0x1.3fffffffffffd2f6p+3L, "9.99999999999999"},
        {0x1.3fffffffffffd2f8p+3L, "10"},
        // 999999999999999.5 carries to 10^15, which is no longer fixed.
        {999999999999999.5L, "1E15"},
        // The neighbours of 9.999999999999995e-5: the upper one carries to 0.0001, fixed again.
        {0x1.a36e2eb1c4328f5p-14L, "9.99999999999999E-5"},
        {0x1.a36e2eb1c4328f52p-14L, "0.0001"},
        {-0x1.a36e2eb1c4328f52p-14L, "-0.0001"},
    };
    this->ExpectFormats(cases);
}

TYPED_TEST(FormatGeneralTest, CoversTheWholeRange) {
    constexpr long double DenormMin = ExtendedDenormMin;
    const FormatCase cases[] = {
        {ExtendedMax, "1.18973149535723E4932"},
        {-ExtendedMax, "-1.18973149535723E4932"},
        {0x1p-16382L, "3.36210314311209E-4932"},  // the smallest normal value
        // The largest subnormal is one unit below it and rounds to the same text.
        {0x0.fffffffffffffffep-16382L, "3.36210314311209E-4932"},
        {DenormMin, "3.64519953188247E-4951"},
        {3 * DenormMin, "1.09355985956474E-4950"},
        {0x1p+64L, "1.84467440737096E19"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    };
    this->ExpectFormats(cases);
}

#endif  // LONG_DOUBLE_HOLDS_EXTENDED

TEST(FormatGeneralOfDoubleTest, FormatsTheDoublesExactValue) {
    // The panel formats its result after rounding it to double.
    EXPECT_EQ(FormatGeneral(-0x1.990af2060a38p-2, "."), "-0.399455815905235");
    EXPECT_EQ(FormatGeneral(0x0.0000000000001p-1022, "."), "4.94065645841247E-324");
    EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity(), "."), "-INF");
}

#if LONG_DOUBLE_HOLDS_EXTENDED
// A value of the x87 format with a random sign, biased exponent and significand, subnormals
// included.
long double RandomLongDouble(std::mt19937_64& random) {
    const uint64_t significand = random();
    const int biased = static_cast<int>(random() % 32767);
    const long double magnitude =
        biased == 0 ? std::ldexp(static_cast<long double>(significand >> 1), -16445)
                    : std::ldexp(static_cast<long double>(significand | (uint64_t{1} << 63)),
                                 biased - 16383 - 63);
    return (random() & 1) != 0 ? -magnitude : magnitude;
}

// The C library prints the complete decimal expansion of a long double (at most about 11500
// significant digits) when asked for enough digits. Rounding that at the 16th digit and laying
// it out gives the expected text independently of the big-integer code under test.
std::string ExpectedFromFullExpansion(long double value) {
    std::vector<char> buffer(12100);
    std::snprintf(buffer.data(), buffer.size(), "%.12000Le", std::fabs(value));
    const std::string printed(buffer.data());  // d.ddd...e+X: digit 1 at index 0, digit i > 1 at i
    std::string digits = printed.substr(0, 1) + printed.substr(2, 14);
    int exponent = std::stoi(printed.substr(printed.find('e') + 1)) + 1;
    if (printed[16] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const int n = static_cast<int>(digits.size());
    std::string text = value < 0 ? "-" : "";
    if (exponent > 15 || exponent < -3) {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text += digits.substr(1);
        }
        return text + "E" + std::to_string(exponent - 1);
    }
    if (exponent <= 0) {
        return text + "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
    }
    if (n <= exponent) {
        return text + digits + std::string(static_cast<size_t>(exponent - n), '0');
    }
    return text + digits.substr(0, static_cast<size_t>(exponent)) + "." +
           digits.substr(static_cast<size_t>(exponent));
}

TYPED_TEST(FormatGeneralTest, MatchesTheExactExpansionOnRandomValues) {
    using Path = TypeParam;
    const uint64_t seed = 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int i = 0; i < 600; ++i) {
        long double value = RandomLongDouble(random);
        if (i % 2 == 0) {
            // Half of them near the fixed-notation range, which random exponents rarely hit.
            int unused = 0;
            value = std::ldexp(std::frexp(value, &unused), static_cast<int>(random() % 80) - 20);
        }
        const std::string expected = ExpectedFromFullExpansion(value);
        SCOPED_TRACE(expected);
        ASSERT_EQ(Path::Format(Path::From(value), "."), expected);
    }
}

TYPED_TEST(FormatGeneralTest, TextReadsBackToTheSameText) {
    using Path = TypeParam;
    const uint64_t seed = 7;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::vector<typename Path::Value> values;
    for (int i = 0; i < 1000; ++i) {
        values.push_back(Path::From(RandomLongDouble(random)));
    }
    // Values in the fixed-notation range, where most results land.
    std::uniform_real_distribution<double> fixed(-4.5, 16.5);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(Path::From(std::pow(10.0L, static_cast<long double>(fixed(random))) *
                                    ((random() & 1) != 0 ? -1 : 1)));
    }
    for (const std::string separator : {".", ","}) {
        for (const typename Path::Value& value : values) {
            const std::string text = Path::Format(value, separator);
            SCOPED_TRACE(text);
            ASSERT_EQ(Path::Format(Path::Parse(text, separator), separator), text);
        }
    }
}

TYPED_TEST(FormatGeneralTest, LongestExpansionsMatchTheExactExpansion) {
    using Path = TypeParam;
    // The largest values and the smallest subnormals have the longest exact expansions (about
    // 4900 and 11500 digits), where a digit buffer or a big-integer step too short shows first.
    for (int i = 1; i <= 100; ++i) {
        for (const long double near : {ExtendedMax / i, -ExtendedDenormMin * i}) {
            // Where long double is wider, the quotient first becomes a value of the format.
            const typename Path::Value value = Path::From(near);
            const std::string expected = ExpectedFromFullExpansion(Path::ToLong(value));
            SCOPED_TRACE(expected);
            ASSERT_EQ(Path::Format(value, "."), expected);
        }
    }
}

#endif  // LONG_DOUBLE_HOLDS_EXTENDED

}  // namespace
