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

namespace {

constexpr int32_t MaxWords = 5000;
constexpr size_t GuardWords = 4;
constexpr uint32_t Guard = 0xA5C3E1F0;

constexpr int32_t Decryptions[] = {DirectionDecrypt, 2, -1, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max()};

// Straight from the published corrected Block TEA, kept apart from the engine on purpose.
void ReferenceEncrypt(uint32_t* v, int32_t n, const XxteaKey& k) {
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += XxteaDelta;
        const uint32_t e = (sum >> 2) & 3;
        for (int32_t p = 0; p < n; ++p) {
            const uint32_t y = v[(p + 1) % n];
            const uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                ((sum ^ y) + (k[(static_cast<uint32_t>(p) & 3) ^ e] ^ z));
            z = v[p] += mx;
        }
    }
}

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
    if (n < 2) {
        FUZZ_CHECK(block == original);
    } else {
        std::vector<uint32_t> expected = original;
        ReferenceEncrypt(expected.data(), n, key);
        FUZZ_CHECK(block == expected);
    }

    XxteaBlock(block.data(), key, n, decryption);
    FUZZ_CHECK(CipherContext.Key == &key && CipherContext.Direction == decryption);
    FUZZ_CHECK(block == original);
    return 0;
}
