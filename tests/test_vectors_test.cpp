/*
 * Checks the table of test vectors against the cipher, against a second implementation and against
 * its own layout. The helpers turn a row's hex into little-endian words and back, so both ciphers
 * can work in place on a word vector and the result can be compared as text. Rows are numbered
 * from 1 in the layout checks. Those checks pin sizes, shared keys and texts reused between rows,
 * so changing one row can fail an expectation about another.
 */
#include "text/test_vectors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"
#include "tests/reference_btea.h"
#include "text/characters.h"
#include "text/hex.h"

namespace {

// Eight hex digits make one word, lowest byte first: "01000000" gives the single word 1. The
// division drops a partial word, so callers need text in multiples of eight digits.
std::vector<uint32_t> WordsOf(std::string_view hex) {
    const std::string bytes = HexToBytes(hex);
    std::vector<uint32_t> words(bytes.size() / 4);
    LoadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), words.data());
    return words;
}

// The inverse of WordsOf, except that the digits come out in upper case; the table's lowercase
// text therefore goes through UpperCase before a comparison.
std::string HexOf(const std::vector<uint32_t>& words) {
    std::string bytes(4 * words.size(), '\0');
    StoreLittleEndian(words.data(), bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()));
    return BytesToHex(bytes);
}

// Takes p from 1; 0 would wrap to a huge index.
const TestVectorStruct& Row(int p) {
    return TestVectors[static_cast<size_t>(p - 1)];
}

TEST(TestVectorsTest, EveryRowEncryptsToItsCiphertextAndBack) {
    for (const auto& row : TestVectors) {
        SCOPED_TRACE(std::string(row.Name));
        std::vector<uint32_t> words = WordsOf(row.PlainText);
        ASSERT_GE(words.size(), 2u);
        // Catches digits that WordsOf's division would have dropped.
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
        EXPECT_TRUE(names.insert(row.Name).second);
        for (std::string_view text : {row.PlainText, row.CipherText}) {
            EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string_view::npos);
        }
        EXPECT_EQ(row.PlainText.size(), row.CipherText.size());
    }
}

TEST(TestVectorsTest, RowsKeepTheirSizesAndRelations) {
    // Lengths in words, so 2 stands for 16 hex digits and 8 for 64. A row added to the table needs
    // an entry here too, or the loop reads past the end.
    const size_t words[] = {2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 2, 2, 2, 2, 2, 2, 2, 2};
    for (int p = 1; p <= TestVectorCount; ++p) {
        EXPECT_EQ(Row(p).PlainText.size(), 8 * words[p - 1]) << "row " << p;
    }
    // Rows that share a key, and the rows whose key is their own.
    const std::vector<std::vector<int>> groups = {
        {1}, {2, 4, 9, 12}, {3, 6, 8, 10, 11}, {5}, {7}, {13, 14, 15, 16, 17, 18, 19, 20}};
    // Two groups with the same key would collapse into one entry, so the final count proves that
    // the groups' keys differ.
    std::set<XxteaKey> distinct;
    for (const auto& group : groups) {
        for (int p : group) {
            EXPECT_EQ(Row(p).Key, Row(group.front()).Key) << "row " << p;
        }
        distinct.insert(Row(group.front()).Key);
    }
    EXPECT_EQ(distinct.size(), groups.size());

    EXPECT_EQ(Row(1).PlainText, "0000000000000000");
    EXPECT_EQ(Row(2).PlainText, "0000000000000000");
    EXPECT_EQ(Row(3).PlainText, "ffffffffffffffff");
    // Offsets count hex digits, 16 to two words: row 4 is the last two words of row 7's four.
    EXPECT_EQ(Row(4).PlainText, Row(7).PlainText.substr(16));
    EXPECT_EQ(Row(6).PlainText, Row(5).PlainText);
    EXPECT_EQ(Row(8).PlainText, Row(7).PlainText);
    EXPECT_EQ(Row(9).PlainText.substr(0, 24), Row(5).PlainText);
    // Row 10 has six words, and its last two are the first half of row 8's ciphertext; row 11
    // begins with the second half.
    EXPECT_EQ(Row(10).PlainText.substr(32), Row(8).CipherText.substr(0, 16));
    EXPECT_EQ(Row(11).PlainText.substr(0, 16), Row(8).CipherText.substr(16));

    // The last rows share a key of 16 lowercase letters read as little-endian words, and
    // encrypt the messages A, AB, ... ABCDEFGH filled with zero bytes to 8 bytes.
    std::string keyBytes(16, '\0');
    StoreLittleEndian(Row(13).Key.data(), 16, reinterpret_cast<uint8_t*>(keyBytes.data()));
    for (char c : keyBytes) {
        EXPECT_TRUE(c >= 'a' && c <= 'z') << keyBytes;
    }
    for (int p = 13; p <= 20; ++p) {
        // Row 13 takes one letter and row 20 all eight; row 15 gives ABC, or 4142430000000000 once
        // filled.
        std::string message = std::string("ABCDEFGH").substr(0, static_cast<size_t>(p - 12));
        message.resize(8, '\0');
        EXPECT_EQ(UpperCase(Row(p).PlainText), BytesToHex(message)) << "row " << p;
    }
}

}  // namespace
