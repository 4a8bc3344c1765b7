// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/xxtea.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/byte_order.h"
#include "tests/cipher/reference_btea.h"
#include "tests/test_random.h"

namespace {

using Words = std::vector<uint32_t>;

Words Transformed(Words v, const XxteaKey& key, int32_t direction) {
    XxteaBlock(v.data(), key, static_cast<int32_t>(v.size()), direction);
    return v;
}

// Published XXTEA known answers, as words: the XXTEA table of Logan J. Drews's TeaCrypt
// (2, 3 and 4 words under an all-zero key and under 00112233 44556677 8899AABB CCDDEEFF).
struct PublishedVector {
    XxteaKey key;
    Words plain;
    Words cipher;
};

constexpr XxteaKey ZeroKey{0, 0, 0, 0};
constexpr XxteaKey CountingKey{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF};

const PublishedVector PublishedAnswers[] = {
    {ZeroKey, {0x00000000, 0x00000000}, {0x053704AB, 0x575D8C80}},
    {ZeroKey, {0x01020304, 0x05060708}, {0xE6911910, 0x0C35DCDA}},
    {CountingKey, {0x01020304, 0x05060708}, {0x961D49FC, 0x61FF12D6}},
    {CountingKey, {0x01234567, 0x89ABCDEF}, {0x34354989, 0xDD7D1A7A}},
    {ZeroKey, {0x00000000, 0x00000000, 0x00000000}, {0x5E3CD3F0, 0xE109E3CE, 0x79D7C945}},
    {ZeroKey, {0x00010203, 0x04050607, 0x08090A0B}, {0x5A545AAC, 0x684EB2CB, 0x3E1B8AA0}},
    {CountingKey, {0x00010203, 0x04050607, 0x08090A0B}, {0x2E77CCEC, 0x674F5149, 0xA0E56496}},
    {CountingKey, {0x01234567, 0x89ABCDEF, 0x01234567}, {0xEBC5DD46, 0xBE0FEE71, 0xC6BF7193}},
    {ZeroKey,
     {0x00000000, 0x00000000, 0x00000000, 0x00000000},
     {0xE6C8D5FF, 0x070FB6E4, 0x98A534F7, 0xAC03E399}},
    {ZeroKey,
     {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
     {0xAF5CFB0E, 0xAE73552B, 0x1D968A9F, 0x5CB94509}},
    {CountingKey,
     {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
     {0x3EA0E16C, 0x9969535A, 0xE4796D50, 0xF217EEEA}},
    {CountingKey,
     {0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF},
     {0x2B4AB1A4, 0x0E487B6D, 0x9A3AACC7, 0xE4132216}},
};

TEST(XxteaTest, ReproducesPublishedVectors) {
    for (const auto& v : PublishedAnswers) {
        SCOPED_TRACE(v.plain.size());
        EXPECT_EQ(Transformed(v.plain, v.key, DirectionEncrypt), v.cipher);
        // Decrypting the published ciphertext, not our own output, catches a mistake made
        // the same way in both directions.
        EXPECT_EQ(Transformed(v.cipher, v.key, DirectionDecrypt), v.plain);
    }
}

// Crypto++ covers the sizes no table reaches. Every n up to 64 takes each step of the round
// count 6 + 52 / n (at 3, 4, 5, 6, 7, 8, 9, 11, 14, 18, 27 and 53 words), so a round too many
// or too few at any of them shows up here.
TEST(XxteaTest, AgreesWithIndependentImplementation) {
    TestRandom random;
    auto word = [&random] { return static_cast<uint32_t>(random.rng()); };
    std::vector<int32_t> sizes;
    for (int32_t n = 2; n <= 64; ++n) {
        sizes.push_back(n);
    }
    sizes.insert(sizes.end(), {100, 512, 1000, 4095, 4096});
    for (int32_t n : sizes) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const XxteaKey key{word(), word(), word(), word()};
        Words data(static_cast<size_t>(n));
        for (auto& w : data) {
            w = word();
        }
        for (bool encrypt : {true, false}) {
            Words expected = data;
            ReferenceXxtea(expected.data(), n, key, encrypt);
            EXPECT_EQ(Transformed(data, key, encrypt ? DirectionEncrypt : DirectionDecrypt),
                      expected);
        }
        EXPECT_EQ(Transformed(Transformed(data, key, DirectionEncrypt), key, DirectionDecrypt),
                  data);
    }
}

TEST(XxteaTest, BlocksBelowTwoWordsAreUnchanged) {
    const XxteaKey key{1, 2, 3, 4};
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        Words v{0x11111111, 0x22222222};
        XxteaBlock(v.data(), key, 0, direction);
        XxteaBlock(v.data(), key, 1, direction);
        XxteaBlock(v.data(), key, -5, direction);
        EXPECT_EQ(v, (Words{0x11111111, 0x22222222}));
    }
}

TEST(XxteaTest, WordsPastTheCountAreNeverTouched) {
    const XxteaKey key{1, 2, 3, 4};
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        Words v{1, 2, 3, 0xDEADBEEF, 0xCAFEF00D};
        XxteaBlock(v.data(), key, 3, direction);
        EXPECT_EQ(v[3], 0xDEADBEEFu);
        EXPECT_EQ(v[4], 0xCAFEF00Du);
        EXPECT_NE(v[0], 1u);
    }
}

TEST(XxteaTest, OnlyDirectionOneEncrypts) {
    const auto& v = PublishedAnswers[2];
    for (int32_t direction : {0, 2, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(direction);
        EXPECT_EQ(Transformed(v.cipher, v.key, direction), v.plain);
    }
}

// The engine keeps the key and direction the last entry gave it: a bare transform after a
// block entry uses them, whatever the block's size was.
TEST(XxteaTest, ATransformUsesTheLastKeyAndDirectionGiven) {
    for (const auto& v : PublishedAnswers) {
        SCOPED_TRACE(v.plain.size());
        for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            Words ignored{0};
            XxteaBlock(ignored.data(), v.key, 1, direction);
            Words words = direction == DirectionEncrypt ? v.plain : v.cipher;
            XxteaTransform(words.data(), static_cast<int32_t>(words.size()));
            EXPECT_EQ(words, direction == DirectionEncrypt ? v.cipher : v.plain);
        }
    }
}

TEST(ByteOrderTest, WordsAreLittleEndianAndPartialWordsZeroFilled) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    uint32_t words[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    LoadLittleEndian(bytes, sizeof bytes, words);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0x00000605u);

    uint8_t back[7] = {0, 0, 0, 0, 0, 0, 0xAA};
    StoreLittleEndian(words, sizeof bytes, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(bytes, bytes + 6));
    EXPECT_EQ(back[6], 0xAA);
}

}  // namespace
