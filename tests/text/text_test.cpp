// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tests/thrown_message.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/hex.h"
#include "text/message_parts.h"
#include "text/number_parse.h"
namespace {

using namespace std::string_literals;

TEST(HexToBytesTest, ConvertsPairsAndIgnoresALastUnpairedCharacter) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"1", ""},
        {"0aFF1", "\x0A\xFF"s},
        {"00ab", "\x00\xAB"s},
        {"7f80", "\x7F\x80"s},
        // The unpaired last character is not even looked at, however many bytes it has.
        {"41z", "A"},
        {"41\u20AC", "A"},
        {"\U0001F600", ""},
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
    const Case cases[] = {
        {"0g", "'$0g' is not a valid integer value"},
        {"g0", "'$g0' is not a valid integer value"},
        // The first bad pair is reported, even after good ones.
        {"0011zz00", "'$zz' is not a valid integer value"},
        {" 1", "'$ 1' is not a valid integer value"},
        {"-1", "'$-1' is not a valid integer value"},
        {"12\n34", "'$\\x0A3' is not a valid integer value"},
        {"$1", "'$$1' is not a valid integer value"},
        // Pairs are of characters: a letter of several bytes is named whole, with its partner.
        {"0\u20AC", "'$0\u20AC' is not a valid integer value"},
        {"00\u20AC0", "'$\u20AC0' is not a valid integer value"},
        {"\U0001F600\u00E9", "'$\U0001F600\u00E9' is not a valid integer value"},
        // Bytes that are no UTF-8 character pair up one by one and are shown as escapes.
        {"\xE2\x82", "'$\\xE2\\x82' is not a valid integer value"},
        {"0\x80", "'$0\\x80' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf<ConversionError>([&] { HexToBytes(c.text); }), c.message);
    }
}

TEST(BytesToHexTest, WritesTwoUppercaseDigitsPerByte) {
    EXPECT_EQ(BytesToHex(""), "");
    EXPECT_EQ(BytesToHex("\x00\xAB"s), "00AB");
    EXPECT_EQ(BytesToHex("\x0A\x7F\x80\xFF"s), "0A7F80FF");
}

TEST(BytesToHexTest, EveryByteValueRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string hex = BytesToHex(all);
    ASSERT_EQ(hex.size(), 512u);
    EXPECT_EQ(HexToBytes(hex), all);
    EXPECT_EQ(HexToBytes(UpperCase(hex)), all);
    std::string lower = hex;
    for (char& c : lower) {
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
    const std::string rejected[] = {
        "",    " 1", "1 ", "-1",  "+1", "$1", "1FFFFFFFF", "100000000",
        "0x1", "1,", "g",  "1 2", "#1", "1h", "12345678 ",
    };
    // Texts with control characters, which the message shows as escapes: further down.
    for (const std::string& text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf<ConversionError>([&] { ParseHexWord(text); }),
                  "'$" + text + "' is not a valid integer value");
    }
}

// The one rule of a key word, without an error: exactly the texts ParseHexWord takes, with the
// same value; a text it refuses leaves the value as it was.
TEST(ReadHexWordTest, ReadsWhatParseHexWordTakesAndLeavesTheValueOtherwise) {
    static_assert(noexcept(ReadHexWord(std::string_view(), std::declval<uint32_t&>())));
    struct Case {
        std::string text;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        {"", false, 0},
        {"0", true, 0},
        {"00000000000", true, 0},
        {"ffffffff", true, 0xFFFFFFFF},
        {"DeadBeef", true, 0xDEADBEEF},
        {"0FFFFFFFF", true, 0xFFFFFFFF},  // nine digits, eight significant
        {"12345678", true, 0x12345678},
        {"100000000", false, 0},  // a ninth significant digit: beyond 32 bits
        {"123456789", false, 0},
        {"FFFFFFFFF", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+1", false, 0},
        {"0x1", false, 0},
        {"$1", false, 0},
        {"g", false, 0},
        {"1\n", false, 0},
        {"1\0"s, false, 0},
        {"\xef\xbc\x91", false, 0},  // a full-width digit one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 0x5A5A5A5A;
        EXPECT_EQ(ReadHexWord(c.text, value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 0x5A5A5A5Au);
        EXPECT_EQ(
            ErrorOf<ConversionError>([&] { EXPECT_EQ(ParseHexWord(c.text), c.value); }).empty(),
            c.read);
    }
}

TEST(FormatHexWordTest, WritesEightUppercaseDigits) {
    EXPECT_EQ(FormatHexWord(0), "00000000");
    EXPECT_EQ(FormatHexWord(0xA), "0000000A");
    EXPECT_EQ(FormatHexWord(0x9E3779B9), "9E3779B9");
    EXPECT_EQ(ParseHexWord(FormatHexWord(0xFEDCBA98)), 0xFEDCBA98u);
}

// The boundaries of well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF),
// each on both sides; anything else is a character of one byte.
TEST(CharacterSizeTest, TakesWellFormedSequencesWholeAndAnyOtherByteAlone) {
    struct Case {
        std::string text;
        size_t size;
    };
    const Case cases[] = {
        {"a", 1},
        {"\x7F", 1},
        {"\x80", 1},
        {"\xFF", 1},
        {"\xC2\x80", 2},
        {"\xC1\xBF", 1},  // overlong U+007F
        {"\xDF\xBFz", 2},
        {"\xE0\xA0\x80", 3},
        {"\xE0\x9F\xBF", 1},  // overlong U+07FF
        {"\xED\x9F\xBF", 3},
        {"\xED\xA0\x80", 1},  // surrogate U+D800
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF0\x8F\xBF\xBF", 1},  // overlong U+FFFF
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xF4\x90\x80\x80", 1},  // U+110000
        {"\xF5\x80\x80\x80", 1},
        // Cut short or broken by a byte that does not continue it.
        {"\xE2\x82", 1},
        {"\xE2\x82z", 1},
        {"\xF0\x9F\x98", 1},
        {"\xC3z", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(CharacterSize(c.text), c.size);
    }
    EXPECT_EQ(CharacterCount(""), 0u);
    EXPECT_EQ(CharacterCount("a\u00E9\u20AC\U0001F600"), 4u);
    EXPECT_EQ(CharacterCount("\xE2\x82\xE2\x82\xAC"), 3u);
}

TEST(VisibleTextTest, ShowsControlsStrayBytesAndInvisibleMarksAsEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"\x01", "\\x01"},
        {"a\0b"s, "a\\x00b"},
        {"\t\n\r", "\\x09\\x0A\\x0D"},
        {"\x1F ~\x7F", "\\x1F ~\\x7F"},
        {"\xFF\x80", "\\xFF\\x80"},
        {"\xE2\x82z", "\\xE2\\x82z"},
        // C1 controls; U+00A0 next to them is a printable character.
        {"\u0080\u0085\u009F\u00A0", "\\u0080\\u0085\\u009F\u00A0"},
        // Marks that show nothing or turn the text around; their printable neighbours stay.
        {"\u200A\u200B\u200F\u2010", "\u200A\\u200B\\u200F\u2010"},
        {"\u2029\u202A\u202E\u202F", "\u2029\\u202A\\u202E\u202F"},
        {"\u2060\u2064\u2065\u2066\u2069", "\\u2060\\u2064\u2065\\u2066\\u2069"},
        {"\uFEFF\uFFFD", "\\uFEFF\uFFFD"},
        {"na\u00EFve \u20AC \U0001F600", "na\u00EFve \u20AC \U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(VisibleText(c.text), c.shown);
    }
}

// Every message that names typed text shows its controls instead of losing them: a NUL ended
// the message, a line break split it, a tab or U+0001 vanished.
TEST(ConversionMessageTest, TypedControlCharactersAreShownAsEscapes) {
    enum class Field { KeyWord, Block, X, Y };
    struct Case {
        Field field;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {Field::KeyWord, "1\t", "'$1\\x09' is not a valid integer value"},
        {Field::KeyWord, "\0001"s, "'$\\x001' is not a valid integer value"},
        {Field::KeyWord, "\n1", "'$\\x0A1' is not a valid integer value"},
        {Field::Block, "\x01\x02", "'$\\x01\\x02' is not a valid integer value"},
        {Field::X, "\t1", "'\\x091' is not a valid floating point value"},
        {Field::X, "1\t", "'1\\x09' is not a valid floating point value"},
        {Field::X, "1\n", "'1\\x0A' is not a valid floating point value"},
        {Field::X, "1\0005"s, "'1\\x005' is not a valid floating point value"},
        {Field::X, "1.5\0"s, "'1.5\\x00' is not a valid floating point value"},
        {Field::X, "\u200F-1", "'\\u200F-1' is not a valid floating point value"},
        {Field::Y, "\t1", "'\\x091' is not a valid integer value"},
        {Field::Y, "\x7F", "'\\x7F' is not a valid integer value"},
        {Field::Y, "1\0002"s, "'1\\x002' is not a valid integer value"},
        {Field::Y, "$f\0"s, "'$f\\x00' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ErrorOf<ConversionError>([&] {
                      switch (c.field) {
                          case Field::KeyWord:
                              ParseHexWord(c.text);
                              break;
                          case Field::Block:
                              HexToBytes(c.text);
                              break;
                          case Field::X:
                              ParseExtended(c.text, ".");
                              break;
                          case Field::Y:
                              ParseInt64(c.text);
                              break;
                      }
                  }),
                  c.message);
    }
}

TEST(TrimTest, DropsBytesUpTo32AtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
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
    EXPECT_EQ(UpperCase("0123456789abcdefxyz ABC`{@["), "0123456789ABCDEFXYZ ABC`{@[");
    // UTF-8 letters pass unchanged byte for byte.
    EXPECT_EQ(UpperCase("\xC3\xA4\xC3\xB6"), "\xC3\xA4\xC3\xB6");
}

TEST(FolderOfTest, GivesThePathUpToItsLastSlash) {
    EXPECT_EQ(FolderOf("a.txt"), ".");
    EXPECT_EQ(FolderOf("/a.txt"), "/");
    EXPECT_EQ(FolderOf("d/a.txt"), "d");
    EXPECT_EQ(FolderOf("/d/e/a.txt"), "/d/e");
    EXPECT_EQ(FolderOf("d/"), "d");
}

// One decimal, rounded from the exact quotient, with a '.' in any locale.
TEST(MebibyteTextTest, RoundsToOneDecimal) {
    EXPECT_EQ(MebibyteText(0), "0.0");
    EXPECT_EQ(MebibyteText(52428), "0.0");   // 0.049999 MiB
    EXPECT_EQ(MebibyteText(52429), "0.1");   // 0.050000 MiB
    EXPECT_EQ(MebibyteText(262144), "0.2");  // 0.25 MiB exactly: the tie goes to the even digit
    EXPECT_EQ(MebibyteText(static_cast<double>(Mebibyte) * 1023.96), "1024.0");
    EXPECT_EQ(MebibyteText(static_cast<double>(UINT64_MAX)), "17592186044416.0");
}

}  // namespace
