// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/test_vectors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"
#include "tests/cipher/reference_btea.h"
#include "text/characters.h"
#include "text/hex.h"

namespace {

// Checks the rows of TestVectors against the cipher in both directions, against a second
// implementation, and for their own spelling. WordsOf turns a row's hex into little-endian words,
// so "01020304" becomes 0x04030201; the cipher call rewrites those words in place, and HexOf turns
// them back into hex. HexOf writes uppercase while the rows are lowercase, so the expected text
// goes through UpperCase before each comparison.
std::vector<uint32_t> WordsOf(std::string_view hex) {
    const std::string bytes = HexToBytes(hex);
    std::vector<uint32_t> words(bytes.size() / 4);
    LoadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), words.data());
    return words;
}

std::string HexOf(const std::vector<uint32_t>& words) {
    std::string bytes(4 * words.size(), '\0');
    StoreLittleEndian(words.data(), bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()));
    return BytesToHex(bytes);
}

TEST(TestVectorsTest, EveryRowEncryptsToItsCiphertextAndBack) {
    for (const auto& row : TestVectors) {
        SCOPED_TRACE(std::string(row.Name));
        std::vector<uint32_t> words = WordsOf(row.PlainText);
        // XXTEA is defined only for blocks of two or more words.
        ASSERT_GE(words.size(), 2u);
        // WordsOf divides by 4 and drops a remainder, so 20 digits would give 10 bytes and 2
        // words; 16 != 20 stops the test here.
        ASSERT_EQ(row.PlainText.size(), 8 * words.size());
        const auto n = static_cast<int32_t>(words.size());

        XxteaBlock(words.data(), row.Key, n, DirectionEncrypt);
        EXPECT_EQ(HexOf(words), UpperCase(row.CipherText));

        // Decrypt the stored ciphertext, not our own output.
        words = WordsOf(row.CipherText);
        XxteaBlock(words.data(), row.Key, n, DirectionDecrypt);
        EXPECT_EQ(HexOf(words), UpperCase(row.PlainText));
    }
}

// The table is confirmed by an implementation the product does not contain, so a fault in
// the engine cannot make the table agree with itself.
TEST(TestVectorsTest, CiphertextsAgreeWithIndependentImplementation) {
    for (const auto& row : TestVectors) {
        SCOPED_TRACE(std::string(row.Name));
        std::vector<uint32_t> words = WordsOf(row.PlainText);
        ReferenceXxtea(words.data(), static_cast<int32_t>(words.size()), row.Key, true);
        EXPECT_EQ(HexOf(words), UpperCase(row.CipherText));
    }
}

TEST(TestVectorsTest, TextsAreLowercaseAndNamesUnique) {
    std::set<std::string_view> names;
    for (const auto& row : TestVectors) {
        SCOPED_TRACE(std::string(row.Name));
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(row.Name).second);
        for (std::string_view text : {row.PlainText, row.CipherText}) {
            EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string_view::npos);
        }
        // XXTEA keeps the block's length, so both texts have equally many digits.
        EXPECT_EQ(row.PlainText.size(), row.CipherText.size());
    }
}

}  // namespace
