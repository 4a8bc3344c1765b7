/*
 * Pins down the exact results and error texts of the conversions between hex text and bytes or
 * 32-bit words, and of trimming and uppercasing. Tables pair literal inputs with the expected
 * output, and SCOPED_TRACE names the row that failed. Refused texts are converted inside a lambda,
 * so that the message of the thrown ConversionError can be compared whole. The tests share no
 * state and can run in any order. Literals with NUL bytes carry the s suffix, because a plain
 * literal would end at its first NUL.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "tests/thrown_message.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/hex.h"
namespace {

using namespace std::string_literals;

template <typename Convert>
std::string ErrorOf(Convert convert) {
    return ThrownMessage<ConversionError>(convert);
}

TEST(HexToBytesTest, ConvertsPairsAndIgnoresALastUnpairedCharacter) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Pairs are taken from the left: "0aFF1" splits into 0a, FF and a lone 1, which is dropped, so
    // two bytes come out. Upper and lower case digits may be mixed.
    const Case cases[] = {
        {"", ""},
        {"1", ""},
        {"0aFF1", "\x0A\xFF"s},
        {"00ab", "\x00\xAB"s},
        {"7f80", "\x7F\x80"s},
        // The unpaired last character is not even looked at.
        {"41z", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToBytes(c.text), c.bytes);
    }
}

TEST(HexToBytesTest, BadPairNamesThePairWithDollar) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Pair borders are fixed by position and nothing is skipped: "12\n34" splits into 12 and then
    // a line break with 3, so the message holds the line break itself.
    const Case cases[] = {
        {"0g", "'$0g' is not a valid integer value"},
        {"g0", "'$g0' is not a valid integer value"},
        // The first bad pair is reported, even after good ones.
        {"0011zz00", "'$zz' is not a valid integer value"},
        {" 1", "'$ 1' is not a valid integer value"},
        {"-1", "'$-1' is not a valid integer value"},
        {"12\n34", "'$\n3' is not a valid integer value"},
        {"$1", "'$$1' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf([&] { HexToBytes(c.text); }), c.message);
    }
}

TEST(BytesToHexTest, WritesTwoUppercaseDigitsPerByte) {
    EXPECT_EQ(BytesToHex(""), "");
    EXPECT_EQ(BytesToHex("\x00\xAB"s), "00AB");
    EXPECT_EQ(BytesToHex("\x0A\x7F\x80\xFF"s), "0A7F80FF");
}

TEST(BytesToHexTest, EveryByteValueRoundTrips) {
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string hex = BytesToHex(all);
    ASSERT_EQ(hex.size(), 512u);
    EXPECT_EQ(HexToBytes(hex), all);
    EXPECT_EQ(HexToBytes(UpperCase(hex)), all);
    std::string lower = hex;
    for (char& c : lower) {
        // std::tolower is undefined for negative values other than EOF, hence the step through
        // unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(HexToBytes(lower), all);
}

TEST(ParseHexWordTest, AcceptsDigitsOnlyUpToEightSignificant) {
    struct Case {
        std::string text;
        uint32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"ffffffff", 0xFFFFFFFF},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"80000000", 0x80000000},  // top bit set: the unsigned pattern
        {"000000001", 1},          // nine digits, but only one significant
        {"0000000000000000DeadBeef", 0xDEADBEEF},
        {"9E3779B9", 0x9E3779B9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHexWord(c.text), c.value);
    }
}

TEST(ParseHexWordTest, RejectsAnythingElseNamingDollarAndText) {
    // No blank, sign or prefix is tolerated, not even the "$" that the message itself puts in
    // front: "$1" is reported as '$$1'. "100000000" has nine significant digits and is the first
    // value past 32 bits.
    const std::string rejected[] = {
        "",    " 1",  "1 ", "-1",  "+1",  "$1", "1FFFFFFFF", "100000000",
        "0x1", "1\t", "g",  "1 2", "\n1", "1h", "12345678 ",
    };
    for (const std::string& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { ParseHexWord(text); }),
                  "'$" + text + "' is not a valid integer value");
    }
}

TEST(FormatHexWordTest, WritesEightUppercaseDigits) {
    EXPECT_EQ(FormatHexWord(0), "00000000");
    EXPECT_EQ(FormatHexWord(0xA), "0000000A");
    EXPECT_EQ(FormatHexWord(0x9E3779B9), "9E3779B9");
    EXPECT_EQ(ParseHexWord(FormatHexWord(0xFEDCBA98)), 0xFEDCBA98u);
}

TEST(TrimTest, DropsBytesUpTo32AtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // Bytes of 32 or less go at the ends, while the blank inside "0a FF" and the line breaks
    // between two lines stay.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\x01\x1F\x20"s, ""},
        {"  0a FF\r\n", "0a FF"},
        {"\r\n0011\r\n2233\r\n", "0011\r\n2233"},
        {"\x00x\x00"s, "x"},
        // Bytes above 127 are not control characters, whatever char's signedness.
        {"\x7F\x80 \xFF", "\x7F\x80 \xFF"},
        {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Trim(c.text), c.trimmed);
    }
}

TEST(UpperCaseTest, MapsOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase(""), "");
    // The characters `, {, @ and [ sit directly beside the letter ranges in ASCII, so a range
    // check that is off by one fails here.
    EXPECT_EQ(UpperCase("0123456789abcdefxyz ABC`{@["), "0123456789ABCDEFXYZ ABC`{@[");
    // UTF-8 letters pass unchanged byte for byte.
    EXPECT_EQ(UpperCase("\xC3\xA4\xC3\xB6"), "\xC3\xA4\xC3\xB6");
}

}  // namespace
