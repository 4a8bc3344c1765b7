// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/number_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "tests/numeric/extended_paths.h"
#include "tests/test_files.h"
#include "tests/thrown_message.h"
#include "text/conversion_error.h"
#include "text/number_format.h"

// The float parse runs on the C library's strtold (on x86) and on exact integer arithmetic
// into SoftExtended; each case runs on both where both exist.

namespace {

// These cases carry the format's values in long double, so they run where it holds every one
// (x86, and binary128 elsewhere); math_table_test.cpp checks the same code on every processor.
#if LONG_DOUBLE_HOLDS_EXTENDED
constexpr long double Max = ExtendedMax;
constexpr long double DenormMin = ExtendedDenormMin;

std::string FloatError(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}
#endif  // LONG_DOUBLE_HOLDS_EXTENDED

std::string IntegerError(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

#if LONG_DOUBLE_HOLDS_EXTENDED
struct FloatCase {
    std::string text;
    long double value;
};

template <typename Path>
class ParseExtendedTest : public testing::Test {
  protected:
    // Compares bit-exactly (through the sign of zero) and shows both values in hex on failure.
    static void ExpectParse(std::string_view text, std::string_view separator,
                            long double expected) {
        const long double actual = Path::ToLong(Path::Parse(text, separator));
        EXPECT_TRUE(actual == expected && std::signbit(actual) == std::signbit(expected))
            << "actual " << ExtendedHex(actual) << ", expected " << ExtendedHex(expected);
    }
    static std::string ParseError(std::string_view text, std::string_view separator) {
        return ErrorOf<ConversionError>([&] { Path::Parse(text, separator); });
    }
};
TYPED_TEST_SUITE(ParseExtendedTest, ExtendedPaths, ExtendedPathName);

TYPED_TEST(ParseExtendedTest, AcceptsTheFormsWithEitherSeparator) {
    const FloatCase cases[] = {
        {"743312921.2573", 0x1.627070ca0ef34d6ap+29L},
        {"0", 0.0L},
        {"-0", -0.0L},
        {"42", 42.0L},
        {"+1.5", 1.5L},
        {"-1.5", -1.5L},
        {"5.", 5.0L},
        {".5", 0.5L},
        {"-.25", -0.25L},
        {"   2.5", 2.5L},
        {"2.5   ", 2.5L},
        {"  -2.5e1  ", -25.0L},
        {"1e5", 1e5L},
        {"1E+5", 1e5L},
        {"1e-2", 0x1.47ae147ae147ae14p-7L},
        {"2.5e0010", 2.5e10L},
        {"00000000000000000000001.5", 1.5L},
        {"0.00000000000000000000015e22", 1.5L},
    };
    for (const std::string separator : {".", ","}) {
        for (const FloatCase& c : cases) {
            std::string text = c.text;
            if (const size_t dot = text.find('.'); dot != std::string::npos) {
                text.replace(dot, 1, separator);
            }
            SCOPED_TRACE(text);
            this->ExpectParse(text, separator, c.value);
        }
    }
}

TYPED_TEST(ParseExtendedTest, TakesOnlyTheGivenSeparatorWhichMayBeSeveralBytes) {
    // U+066B ARABIC DECIMAL SEPARATOR, two bytes in UTF-8.
    const std::string arabic = "\xD9\xAB";
    this->ExpectParse("1" + arabic + "5", arabic, 1.5L);
    this->ExpectParse(arabic + "5e1", arabic, 5.0L);
    struct Case {
        std::string text;
        std::string separator;
        std::string message;
    };
    const Case rejected[] = {
        {"743312921.2573", ",", FloatError("743312921.2573")},
        {"1,5", ".", FloatError("1,5")},
        // Only the separator's first byte, a stray byte the message shows as an escape.
        {"1" + arabic.substr(0, 1) + "5", arabic, "'1\\xD95' is not a valid floating point value"},
        {"1.5", arabic, FloatError("1.5")},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(this->ParseError(c.text, c.separator), c.message);
    }
}

TYPED_TEST(ParseExtendedTest, RejectsOtherTextNamingAllOfIt) {
    const std::string rejected[] = {
        "",     " ",    ".",    "-",     "+.",    "e5",  ".e5",   "1e",
        "1e+",  "1e-",  "1.5.", "1..5",  "1.5.5", "--1", "+-1",   "- 1",
        "1 5",  "1e 5", "1e5.", "1e1.5", "1 e5",  "1.e", "1e5 5", "0x1p3",
        "inf",  "-INF", "nan",  "1f",    "1_000", "$10", "1e5e5", "\xD9\xA1" /* Arabic-Indic one */,
        "1 .5", "1. 5", "e",    "E+1",
    };
    // Texts with control characters, which the message shows as escapes: text_test.cpp.
    for (const std::string& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(this->ParseError(text, "."), FloatError(text));
    }
}

TYPED_TEST(ParseExtendedTest, RoundsCorrectlyToNearestEven) {
    const FloatCase cases[] = {
        {"0.1", 0x1.999999999999999ap-4L},
        // 2^64 + 1 is halfway between 2^64 and 2^64 + 2; the even significand wins.
        {"18446744073709551617", 0x1p+64L},
        // 2^64 + 3 is halfway between 2^64 + 2 (odd) and 2^64 + 4 (even).
        {"18446744073709551619", 0x1.0000000000000004p+64L},
        // A digit far past the halfway point still decides.
        {"18446744073709551617.00000000000000000000000000000000000000001",
         0x1.0000000000000002p+64L},
        // A double-precision parse would give 1111111111.1111111 and lose 11 bits.
        {"1111111111.1111111111111111111111111111", 0x1.08e8d71c71c71c72p+30L},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.text);
        this->ExpectParse(c.text, ".", c.value);
    }
}

TYPED_TEST(ParseExtendedTest, OverflowIsAnErrorOnlyBeyondTheRoundingThreshold) {
    this->ExpectParse("1.18973149535723176502e4932", ".", Max);
    // (2^65 - 1) * 2^16319, the halfway point above the largest value, is
    // 1.1897314953572317650535116...e4932; just below it rounds down, just above overflows.
    this->ExpectParse("-1.189731495357231765053511e4932", ".", -Max);
    for (const std::string text : {"1.189731495357231765053512e4932", "-1e5000",
                                   "1e99999999999999999999", "1e4933", "0.1e4934"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(this->ParseError(text, "."), FloatError(text));
    }
}

TYPED_TEST(ParseExtendedTest, UnderflowGivesSubnormalOrZeroWithoutError) {
    this->ExpectParse("3.6451995318824746025e-4951", ".", DenormMin);
    this->ExpectParse("3.36210314311209350626e-4932", ".", 0x1p-16382L);
    // 2^-16446 = 1.82259976594123730126420...e-4951 is halfway between zero and the smallest
    // subnormal: at or below it gives zero, above it the subnormal.
    this->ExpectParse("1.822599765941237301264e-4951", ".", 0.0L);
    this->ExpectParse("1.822599765941237301265e-4951", ".", DenormMin);
    this->ExpectParse("-1e-5000", ".", -0.0L);
    this->ExpectParse("1e-99999999999999999999", ".", 0.0L);
    this->ExpectParse("0e99999999999999999999", ".", 0.0L);
}

TYPED_TEST(ParseExtendedTest, HugeTextsConvertExactlyAndQuickly) {
    const std::string zeros(1'000'000, '0');
    // Nothing but the last of two million digits lifts this above the halfway point 2^64 + 1.
    this->ExpectParse("18446744073709551617." + zeros + zeros + "1", ".",
                      0x1.0000000000000002p+64L);
    this->ExpectParse("0." + zeros + "1", ".", 0.0L);
    this->ExpectParse(zeros + "1.5" + zeros, ".", 1.5L);
    this->ExpectParse("1" + zeros + "e-1000000", ".", 1.0L);
    const std::string big = "1" + zeros;
    EXPECT_EQ(this->ParseError(big, "."), FloatError(big));
}

// Whether the C locale `name` is set and writes a decimal comma: a C library may take any name
// and keep the point (musl, as Emscripten ships it).
bool SetsACommaLocale(const char* name) {
    return std::setlocale(LC_ALL, name) != nullptr &&
           std::string_view(std::localeconv()->decimal_point) == ",";
}

// Switches the C locale to one whose decimal separator is a comma: an installed one, or
// de_DE compiled into `folder` when the machine has the locale sources.
const char* SetCommaLocale(const std::filesystem::path& folder) {
    const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (const char* name : names) {
        if (SetsACommaLocale(name)) {
            return name;
        }
    }
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    std::filesystem::create_directories(folder);
    if (std::system(command.c_str()) == 0) {
        setenv("LOCPATH", folder.c_str(), 1);
        if (SetsACommaLocale(names[0])) {
            return names[0];
        }
    }
    return nullptr;
}

TYPED_TEST(ParseExtendedTest, IgnoresTheProcessLocale) {
    using Path = TypeParam;
    // The window's toolkit sets the C locale from the environment; a comma locale must change
    // neither what a point-separated text means nor how a result is written.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    {
        const ScratchFolder locales("xxtea-locale");
        comma = SetCommaLocale(locales.Path());
    }  // removed: what setlocale loaded stays mapped
    if (comma == nullptr) {
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef cannot "
                        "make one (the locales package is missing, or the C library has no "
                        "such locales)";
    }
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const long double point = Path::ToLong(Path::Parse("743312921.2573", "."));
    const long double commaText = Path::ToLong(Path::Parse("743312921,2573", ","));
    const std::string formatted = Path::Format(Path::From(-0x1.990af2060a38p-2L), ".");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(ExtendedHex(point), ExtendedHex(0x1.627070ca0ef34d6ap+29L));
    EXPECT_EQ(ExtendedHex(commaText), ExtendedHex(0x1.627070ca0ef34d6ap+29L));
    EXPECT_EQ(formatted, "-0.399455815905235");
}

#endif  // LONG_DOUBLE_HOLDS_EXTENDED

TEST(ParseInt64Test, AcceptsDecimalAndDollarHexWithinRange) {
    struct Case {
        std::string text;
        int64_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"-1344567890123456789", -1344567890123456789},
        {"+7", 7},
        {"-0", 0},
        {"   42", 42},
        {"0000000000000000000000000000042", 42},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"$ff", 255},
        {"$7FFFFFFFFFFFFFFF", INT64_MAX},
        {"-$8000000000000000", INT64_MIN},
        {"-$10", -16},
        {"$0000000000000000001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt64(c.text), c.value);
    }
}

TEST(ParseInt64Test, RejectsOtherTextAndOverflowNamingAllOfIt) {
    const std::string rejected[] = {
        "",
        " ",
        "-",
        "+",
        "$",
        "-$",
        "1 ",  // nothing may follow the digits, not even a blank
        " -1 ",
        "1.0",
        "1e3",
        "0x10",
        "$$1",
        "$-1",
        "--1",
        "- 1",
        "ff",
        "$fg",
        "9223372036854775808",   // INT64_MAX + 1
        "-9223372036854775809",  // INT64_MIN - 1
        "18446744073709551616",  // 2^64 wraps to 0 with careless unsigned arithmetic
        "99999999999999999999999",
        "$8000000000000000",
        "-$8000000000000001",
        "$10000000000000000",
    };
    // Texts with control characters, which the message shows as escapes: text_test.cpp.
    for (const std::string& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf<ConversionError>([&] { ParseInt64(text); }), IntegerError(text));
    }
}

}  // namespace
