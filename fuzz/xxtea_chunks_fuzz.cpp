// The multi-chunk transform: every path (available or not, which then runs the plain one) and
// the default one give exactly XxteaTransform on each 4096-word chunk, for counts across the
// lane groups, both directions and any word alignment; counts below one and the words past
// the last chunk are left alone, and so is the context.
//
// Input: 16 key bytes, one byte for the chunk count, one for the direction and alignment, then
// the start of the chunks' words; the rest of the chunks is generated from the input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/xxtea.h"
#include "cipher/xxtea_chunks.h"
#include "fuzz/fuzz_support.h"

namespace {

// Past one full group of the widest path (32 lanes), and a little below zero.
constexpr int32_t MinCount = -2;
constexpr int32_t MaxCount = 35;
constexpr size_t GuardWords = 16;
constexpr uint32_t Guard = 0x5A3C1E0F;

constexpr ChunkPath Paths[] = {ChunkPath::Plain, ChunkPath::Sse2, ChunkPath::Avx2,
                               ChunkPath::Avx512};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const XxteaKey key = {in.U32(), in.U32(), in.U32(), in.U32()};
    const int32_t count = MinCount + in.Byte() % (MaxCount - MinCount + 1);
    const uint8_t mode = in.Byte();
    const int32_t direction = mode & 1 ? DirectionEncrypt : DirectionDecrypt;
    const size_t offset = mode >> 1 & 15;  // the chunks start at any word within 64 bytes

    const size_t words = count > 0 ? static_cast<size_t>(count) * FileChunkWords : 0;
    std::vector<uint32_t> original(offset + words + GuardWords, Guard);
    Stretch stretch(in.Rest());
    for (size_t i = offset; i < offset + words; ++i) {
        original[i] = in.Rest().size() >= 4 ? in.U32() : static_cast<uint32_t>(stretch.Next());
    }

    CipherContext = {&key, direction};
    std::vector<uint32_t> expected = original;
    for (int32_t c = 0; c < count; ++c) {
        XxteaTransform(expected.data() + offset + static_cast<size_t>(c) * FileChunkWords,
                       FileChunkWords);
    }

    for (ChunkPath path : Paths) {
        std::vector<uint32_t> buffer = original;
        XxteaTransformChunksWith(path, buffer.data() + offset, count);
        FUZZ_CHECK(buffer == expected);
        FUZZ_CHECK(CipherContext.Key == &key && CipherContext.Direction == direction);
    }
    std::vector<uint32_t> buffer = original;
    XxteaTransformChunks(buffer.data() + offset, count);
    FUZZ_CHECK(buffer == expected);
    return 0;
}
