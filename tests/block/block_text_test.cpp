// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "block/block_text.h"
#include "tests/refusal.h"
#include "tests/test_random.h"
#include "tests/thrown_message.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/test_vectors.h"
namespace {

// Key of row 2 as the panel's key fields start.
constexpr std::array<std::string_view, 4> Row2Key{"9e3779b9", "7f4a7c15", "f39cc060", "5cedc834"};

std::string Encrypt(std::string_view block, const std::array<std::string_view, 4>& key = Row2Key) {
    return TransformHexBlock(block, key, DirectionEncrypt);
}

std::string Decrypt(std::string_view block, const std::array<std::string_view, 4>& key = Row2Key) {
    return TransformHexBlock(block, key, DirectionDecrypt);
}

TEST(TransformHexBlockTest, ReproducesEveryKnownAnswerRowBothWays) {
    for (const TestVectorStruct& row : TestVectors) {
        SCOPED_TRACE(row.Name);
        const KeyTexts key = FormatKey(row.Key);
        const std::array<std::string_view, 4> words{key.Words[0], key.Words[1], key.Words[2],
                                                    key.Words[3]};
        EXPECT_EQ(Encrypt(row.PlainText, words), UpperCase(row.CipherText));
        // Decrypting the table's ciphertext, not our own output, so a mistake made the same
        // way in both directions cannot hide.
        EXPECT_EQ(Decrypt(row.CipherText, words), UpperCase(row.PlainText));
    }
}

TEST(TransformHexBlockTest, PartialWordsAndShortBlocks) {
    struct Case {
        std::string_view block;
        std::string_view encrypted;
    };
    // Row 2 encrypts sixteen zero digits to 31E1DD346F27E1EC.
    const Case cases[] = {
        // Whole words are encrypted, the bytes of the partial word pass unchanged.
        {"0000000000000000abcd", "31E1DD346F27E1ECABCD"},
        {"0000000000000000ab", "31E1DD346F27E1ECAB"},
        // The unpaired last digit is dropped.
        {"00000000000000007", "31E1DD346F27E1EC"},
        // At most one whole word: nothing to encrypt.
        {"0123456789abcde", "0123456789ABCD"},
        {"deadbeef", "DEADBEEF"},
        {"a", ""},
        {"", ""},
        // Blanks and line breaks around the block are not part of it.
        {" \t\r\n0000000000000000\r\n \x01", "31E1DD346F27E1EC"},
        {"\r\n", ""},
        // The dropped last digit is a character, whatever its bytes.
        {"0000000000000000\u00E9", "31E1DD346F27E1EC"},
        {"0000000000000000ab\U0001F600", "31E1DD346F27E1ECAB"},
        {"\u20AC", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(Encrypt(c.block), c.encrypted);
    }
}

TEST(TransformHexBlockTest, DirectionOtherThanOneDecrypts) {
    for (int32_t direction : {0, 2, -1}) {
        SCOPED_TRACE(direction);
        EXPECT_EQ(TransformHexBlock("31e1dd346f27e1ec", Row2Key, direction), "0000000000000000");
    }
}

TEST(TransformHexBlockTest, ErrorsComeInInputOrder) {
    const std::array<std::string_view, 4> badKey{"9e3779b9", "7f4a7c15", "xyz", "nope"};
    struct Case {
        std::string block;
        std::array<std::string_view, 4> key;
        std::string message;
    };
    const Case cases[] = {
        // A line break inside the block lands in a pair.
        {"00000000\r\n00000000", Row2Key, "'$\\x0D\\x0A' is not a valid integer value"},
        {"000000000\n0000000", Row2Key, "'$0\\x0A' is not a valid integer value"},
        // Pairs are of characters: the letter is named whole with the digit it pairs with.
        {"0000000000000000\u20AC0", Row2Key, "'$\u20AC0' is not a valid integer value"},
        {"00000000000000000\u00E9", Row2Key, "'$0\u00E9' is not a valid integer value"},
        // The block is converted before the key is read; the first bad key word is named.
        {"00zz", badKey, "'$zz' is not a valid integer value"},
        {"0000000000000000", badKey, "'$xyz' is not a valid integer value"},
        {"0000000000000000",
         {"9e3779b9 ", "", "", ""},
         "'$9e3779b9 ' is not a valid integer value"},
        // Too long a block is refused before any pair is looked at.
        {std::string(MaxBlockDigits, 'z') + "0", Row2Key,
         "Block is longer than 4096 hexadecimal digits"},
        // The limit counts characters: 4096 of them fit, whatever their bytes.
        {std::string(MaxBlockDigits, '0') + "\u20AC", Row2Key,
         "Block is longer than 4096 hexadecimal digits"},
        {std::string(MaxBlockDigits - 1, '0') + "\u20AC", Row2Key,
         "'$0\u20AC' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorOf<ConversionError>([&] { Encrypt(c.block, c.key); }), c.message);
    }
}

// Each refusal names the field the faces put the caret in: the block before the key, then the
// first bad key word by its place.
TEST(TransformHexBlockTest, EachRefusalNamesTheFieldAtFault) {
    const std::string badPair = "'$zz' is not a valid integer value";
    const std::string tooLong = "Block is longer than 4096 hexadecimal digits";
    const std::string block = "0000000000000000";
    const std::array<std::string_view, 4> badKey{"9e3779b9", "7f4a7c15", "xyz", "nope"};
    struct Case {
        std::string block;
        std::array<std::string_view, 4> key;
        Refusal refusal;
    };
    const Case cases[] = {
        {"00zz", Row2Key, {badPair, {Field::BlockText}}},
        {"00zz", badKey, {badPair, {Field::BlockText}}},
        {std::string(MaxBlockDigits + 1, '0'), badKey, {tooLong, {Field::BlockText}}},
        {block,
         {"", "7f4a7c15", "f39cc060", "5cedc834"},
         {"'$' is not a valid integer value", KeyWordAtFault(1)}},
        {block,
         {"9e3779b9", "-1", "f39cc060", "5cedc834"},
         {"'$-1' is not a valid integer value", KeyWordAtFault(2)}},
        {block, badKey, {"'$xyz' is not a valid integer value", KeyWordAtFault(3)}},
        {block,
         {"9e3779b9", "7f4a7c15", "f39cc060", "100000000"},
         {"'$100000000' is not a valid integer value", KeyWordAtFault(4)}},
        {block, Row2Key, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.message);
        EXPECT_EQ(RefusalOf<ConversionError>([&] { Encrypt(c.block, c.key); }), c.refusal);
    }
}

// The key words are read by the one rule, in order: ReadKeyWords gives the first bad one's place
// and throws nothing; ParseKeyWords names only that word, never one of the key's good words.
TEST(KeyWordsTest, TheFirstBadWordIsNamedAndNoGoodOne) {
    static_assert(noexcept(ReadKeyWords({}, std::declval<XxteaKey&>())));
    struct Case {
        std::array<std::string_view, 4> texts;
        int bad;
    };
    // Words that no message holds by chance.
    const std::string_view k1 = "9e3779b9", k2 = "7f4a7c15", k3 = "f39cc060", k4 = "5cedc834";
    const Case cases[] = {
        {{k1, k2, k3, k4}, 0},
        {{"q1", k2, k3, k4}, 1},
        {{k1, k2, "0x3", "nope"}, 3},
        {{k1, k2, k3, "1ffffffff"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        XxteaKey read{7, 7, 7, 7};
        EXPECT_EQ(ReadKeyWords(c.texts, read), c.bad);
        const XxteaKey good{0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0x5cedc834};
        for (size_t i = 0; i < read.size(); ++i) {
            // The words before the bad one are read, the others left as they were.
            const bool before = c.bad == 0 || static_cast<int>(i) < c.bad - 1;
            EXPECT_EQ(read[i], before ? good[i] : 7u) << i;
        }
        XxteaKey parsed{};
        const Refusal refusal = RefusalOf<ConversionError>([&] { ParseKeyWords(c.texts, parsed); });
        if (c.bad == 0) {
            EXPECT_EQ(refusal, Refusal{});
            EXPECT_EQ(parsed, good);
            continue;
        }
        const std::string_view badText = c.texts[static_cast<size_t>(c.bad) - 1];
        EXPECT_EQ(refusal, (Refusal{"'$" + std::string(badText) + "' is not a valid integer value",
                                    KeyWordAtFault(c.bad)}));
        for (const std::string_view text : c.texts) {
            if (text != badText) {
                EXPECT_EQ(refusal.message.find(text), std::string::npos) << text;
            }
        }
    }
}

// The largest block that fits the work area goes both ways; the length is counted after
// trimming, so blanks around it do not count.
TEST(TransformHexBlockTest, LargestBlockRoundTrips) {
    TestRandom random;
    std::string block(MaxBlockDigits, '0');
    for (char& c : block) {
        c = "0123456789ABCDEF"[random.rng() % 16];
    }
    const std::string encrypted = Encrypt("  " + block + "\r\n");
    ASSERT_EQ(encrypted.size(), MaxBlockDigits);
    EXPECT_NE(encrypted, block);
    EXPECT_EQ(Decrypt(encrypted), block);
}

TEST(FormatKeyTest, BytesAreLittleEndianWordsAreMostSignificantFirst) {
    const KeyTexts texts = FormatKey({0x9e3779b9, 0x7f4a7c15, 0x00000001, 0xA0000000});
    EXPECT_EQ(texts.Bytes, "B979379E157C4A7F01000000000000A0");
    EXPECT_EQ(texts.Words,
              (std::array<std::string, 4>{"9E3779B9", "7F4A7C15", "00000001", "A0000000"}));
}

}  // namespace
