// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "block/block_text.h"
#include "tests/block/block_cases.h"
#include "tests/refusal.h"
#include "tests/test_random.h"
#include "tests/thrown_message.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/test_vectors.h"
namespace {

constexpr std::array<std::string_view, 4> Row2Key = Row2KeyTexts;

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

// The block panel's table: 2 to 512 words, partial words, short blocks, blanks around.
TEST(TransformHexBlockTest, PartialWordsAndShortBlocks) {
    for (const BlockCase& c : BlockCases()) {
        if (!c.error.empty()) {
            continue;
        }
        SCOPED_TRACE(c.block.substr(0, 80));
        EXPECT_EQ(Encrypt(c.block, c.key), c.encrypted);
    }
}

// Decrypting the ciphertext gives the block back as the panel shows it: trimmed, uppercase,
// without a dropped last digit.
TEST(TransformHexBlockTest, DecryptingTheTablesCiphertextsGivesTheBlocksBack) {
    for (const BlockCase& c : BlockCases()) {
        if (!c.error.empty()) {
            continue;
        }
        SCOPED_TRACE(c.block.substr(0, 80));
        const std::string block = UpperCase(Trim(c.block));
        EXPECT_EQ(Decrypt(c.encrypted, c.key), block.substr(0, c.encrypted.size()));
    }
}

TEST(TransformHexBlockTest, DirectionOtherThanOneDecrypts) {
    for (int32_t direction : {0, 2, -1}) {
        SCOPED_TRACE(direction);
        EXPECT_EQ(TransformHexBlock("31e1dd346f27e1ec", Row2Key, direction), "0000000000000000");
    }
}

TEST(TransformHexBlockTest, ErrorsComeInInputOrder) {
    for (const BlockCase& c : BlockCases()) {
        if (c.error.empty()) {
            continue;
        }
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf<ConversionError>([&] { Encrypt(c.block, c.key); }), c.error);
    }
}

// Each refusal names the field the faces put the caret in: the block before the key, then the
// first bad key word by its place; a block that converts is refused nowhere.
TEST(TransformHexBlockTest, EachRefusalNamesTheFieldAtFault) {
    for (const BlockCase& c : BlockCases()) {
        SCOPED_TRACE(c.block.substr(0, 80));
        const Refusal expected = c.error.empty() ? Refusal{} : Refusal{c.error, c.atFault};
        EXPECT_EQ(RefusalOf<ConversionError>([&] { Encrypt(c.block, c.key); }), expected);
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
