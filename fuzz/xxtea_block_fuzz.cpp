// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The block cipher on blocks of 0 to 5000 words: encryption matches an independent XXTEA,
// decryption with any non-1 direction gives the block back, blocks under two words and the
// words past the block are never changed, and the context keeps the last key and direction.
//
// Input: 16 key bytes, two bytes for the word count, one byte choosing the decrypting
// direction, then the block's words; words the input does not reach are generated from it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "cipher/xxtea.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_xxtea.h"

namespace {

constexpr int32_t MaxWords = 5000;
constexpr size_t GuardWords = 4;
constexpr uint32_t Guard = 0xA5C3E1F0;

constexpr int32_t Decryptions[] = {DirectionDecrypt, 2, -1, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max()};

bool GuardsIntact(const std::vector<uint32_t>& buffer, int32_t n) {
    for (size_t i = 0; i < GuardWords; ++i) {
        if (buffer[static_cast<size_t>(n) + i] != Guard) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const XxteaKey key = {in.U32(), in.U32(), in.U32(), in.U32()};
    const int32_t n = in.U16() % (MaxWords + 1);
    const int32_t decryption = Decryptions[in.Byte() % std::size(Decryptions)];

    std::vector<uint32_t> block(static_cast<size_t>(n) + GuardWords, Guard);
    Stretch stretch(in.Rest());
    for (int32_t i = 0; i < n; ++i) {
        block[static_cast<size_t>(i)] =
            in.Rest().size() >= 4 ? in.U32() : static_cast<uint32_t>(stretch.Next());
    }
    const std::vector<uint32_t> original = block;

    XxteaBlock(block.data(), key, n, DirectionEncrypt);
    FUZZ_CHECK(CipherContext.Key == &key && CipherContext.Direction == DirectionEncrypt);
    FUZZ_CHECK(GuardsIntact(block, n));
    // A block under two words stays as it was, as the reference leaves it.
    std::vector<uint32_t> expected = original;
    ReferenceXxtea(expected.data(), static_cast<size_t>(n), key, true);
    FUZZ_CHECK(block == expected);

    XxteaBlock(block.data(), key, n, decryption);
    FUZZ_CHECK(CipherContext.Key == &key && CipherContext.Direction == decryption);
    FUZZ_CHECK(block == original);
    return 0;
}
