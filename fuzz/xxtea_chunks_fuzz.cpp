// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The multi-chunk transform: each way in (every path, available or not, which then runs the
// plain one; the default entry; the keyed entry with its own scratch) gives exactly the
// reference XXTEA of each 4096-word chunk, for counts across the lane groups, both directions
// and any word alignment; counts below one and the words past the last chunk are left alone,
// and so is the context.
//
// One way in per input, and mostly a few chunks (see ChunkCount), keep an input well under a
// millisecond on average with the sanitizers, where a group of 16 chunks takes several.
//
// Input: 16 key bytes; a count byte (ChunkCount); a mode byte
// (bit 0 the direction, bits 1-4 the word offset within 64 bytes, bits 5-7 the way in); then
// the start of the chunks' words, the rest generated from the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/xxtea.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_xxtea.h"

namespace {

constexpr size_t GuardWords = 16;
constexpr uint32_t Guard = 0x5A3C1E0F;
constexpr size_t MaxChunks = 65;
constexpr size_t BufferWords = MaxChunks * FileChunkWords + 3 * GuardWords;

// Made once, as fresh megabytes for each input would cost more than the transforms. Whatever
// an input leaves past its words is overwritten by the next one's guards before it is read.
alignas(64) uint32_t Buffer[BufferWords];
alignas(64) uint32_t Expected[BufferWords];
alignas(64) uint32_t Scratch[ChunkScratchWords];

enum class Way { Plain, Sse2, Avx2, Avx512, Keyed };
constexpr Way Ways[] = {Way::Plain, Way::Sse2,  Way::Avx2, Way::Avx512,
                        Way::Keyed, Way::Keyed, Way::Avx2, Way::Avx512};

// Fifteen inputs in sixteen take -2 to 5 chunks, within one register of every path, where
// most of the branching is; the others take a count at or beside the end of a register or a
// group of the SSE2, AVX2 or AVX-512 path (4, 8, 16 and 16, 32, 64 chunks), or a few between,
// in an order that keeps the counts the committed inputs in corpus/ were named for.
constexpr int32_t GroupCounts[16] = {63, 64, 8, 9, 12, 65, 16, 17, 48, 24, 49, 31, 32, 33, 47, 35};

int32_t ChunkCount(uint8_t b) {
    return b < 0xF0 ? -2 + b % 8 : GroupCounts[b - 0xF0];
}

void Run(Way way, uint32_t* words, int32_t count, const XxteaKey& key, int32_t direction) {
    switch (way) {
        case Way::Plain:
            XxteaTransformChunksOn(ChunkPath::Plain, words, count, key, direction, Scratch);
            return;
        case Way::Sse2:
            XxteaTransformChunksOn(ChunkPath::Sse2, words, count, key, direction, Scratch);
            return;
        case Way::Avx2:
            XxteaTransformChunksOn(ChunkPath::Avx2, words, count, key, direction, Scratch);
            return;
        case Way::Avx512:
            XxteaTransformChunksOn(ChunkPath::Avx512, words, count, key, direction, Scratch);
            return;
        case Way::Keyed: {
            // The keyed entry must not read the engine's shared context.
            const XxteaKey other = {~key[0], ~key[1], ~key[2], ~key[3]};
            CipherContext = {&other,
                             direction == DirectionEncrypt ? DirectionDecrypt : DirectionEncrypt};
            XxteaTransformChunksKeyed(words, count, key, direction, Scratch);
            CipherContext = {&key, direction};
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const XxteaKey key = {in.U32(), in.U32(), in.U32(), in.U32()};
    const int32_t count = ChunkCount(in.Byte());
    const uint8_t mode = in.Byte();
    const int32_t direction = mode & 1 ? DirectionEncrypt : DirectionDecrypt;
    const size_t offset = mode >> 1 & 15;  // words past a 64-byte boundary
    const Way way = Ways[mode >> 5];

    const size_t words = count > 0 ? static_cast<size_t>(count) * FileChunkWords : 0;
    // The chunks start `offset` words past a 64-byte boundary and end `tail` guard words
    // before the buffer's end, where ASan watches.
    const size_t tail = GuardWords + (16 - offset) % 16;
    const size_t first = BufferWords - tail - words - GuardWords;
    const size_t used = GuardWords + words + tail;
    std::fill_n(Buffer + first, GuardWords, Guard);
    FillWords(Buffer + first + GuardWords, words, in.TakeRest());
    std::fill_n(Buffer + BufferWords - tail, tail, Guard);
    uint32_t* const chunks = Buffer + first + GuardWords;

    CipherContext = {&key, direction};
    std::copy_n(Buffer + first, used, Expected + first);
    for (int32_t c = 0; c < count; ++c) {
        ReferenceXxtea(Expected + first + GuardWords + static_cast<size_t>(c) * FileChunkWords,
                       FileChunkWords, key, direction == DirectionEncrypt);
    }

    Run(way, chunks, count, key, direction);
    FUZZ_CHECK(std::equal(Buffer + first, Buffer + first + used, Expected + first));
    FUZZ_CHECK(CipherContext.Key == &key && CipherContext.Direction == direction);
    return 0;
}
