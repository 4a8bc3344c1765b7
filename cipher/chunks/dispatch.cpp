#include "cipher/xxtea_chunks.h"

#include <cstddef>

#include "cipher/chunks/paths.h"
#include "cipher/xxtea.h"

namespace {

// The lane-order copy of one group of chunks. Static like the engine's other buffers, which
// is safe because the engine is not reentrant.
alignas(64) uint32_t LaneScratch[ChunkScratchWords];

// AVX-512 moves about a quarter more data than AVX2 even on AMD Zen 4, whose 512-bit units
// take two passes per instruction: half the instructions for the same work.
ChunkPath FindBestChunkPath() {
    if (ChunkPathAvailable(ChunkPath::Avx512)) {
        return ChunkPath::Avx512;
    }
    if (ChunkPathAvailable(ChunkPath::Avx2)) {
        return ChunkPath::Avx2;
    }
    return ChunkPath::Sse2;
}

void TransformChunks(ChunkPath path, uint32_t* words, int32_t chunkCount, const XxteaKey& keyWords,
                     int32_t direction, uint32_t* scratch) {
    if (chunkCount < 1) {
        return;
    }
    if (!ChunkPathAvailable(path)) {
        path = ChunkPath::Plain;
    }
    const uint32_t* key = keyWords.data();
    const bool encrypt = direction == DirectionEncrypt;
    switch (path) {
        case ChunkPath::Plain:
            for (int32_t i = 0; i < chunkCount; ++i) {
                XxteaTransformWith(words + static_cast<size_t>(i) * FileChunkWords, FileChunkWords,
                                   keyWords, direction);
            }
            return;
        case ChunkPath::Sse2:
            TransformChunksSse2(words, chunkCount, key, encrypt, scratch);
            return;
        case ChunkPath::Avx2:
            TransformChunksAvx2(words, chunkCount, key, encrypt, scratch);
            return;
        case ChunkPath::Avx512:
            TransformChunksAvx512(words, chunkCount, key, encrypt, scratch);
            return;
    }
}

}  // namespace

bool ChunkPathAvailable(ChunkPath path) {
    // Also checks that the operating system saves the wider registers.
    __builtin_cpu_init();
    switch (path) {
        case ChunkPath::Plain:
        case ChunkPath::Sse2:  // part of x86-64 itself
            return true;
        case ChunkPath::Avx2:
            return __builtin_cpu_supports("avx2");
        case ChunkPath::Avx512:  // its lane-order copies use AVX2
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2");
    }
    return false;
}

ChunkPath BestChunkPath() {
    static const ChunkPath best = FindBestChunkPath();
    return best;
}

void XxteaTransformChunks(uint32_t* words, int32_t chunkCount) {
    XxteaTransformChunksWith(BestChunkPath(), words, chunkCount);
}

void XxteaTransformChunksWith(ChunkPath path, uint32_t* words, int32_t chunkCount) {
    TransformChunks(path, words, chunkCount, *CipherContext.Key, CipherContext.Direction,
                    LaneScratch);
}

void XxteaTransformChunksKeyed(uint32_t* words, int32_t chunkCount, const XxteaKey& key,
                               int32_t direction, uint32_t* scratch) {
    TransformChunks(BestChunkPath(), words, chunkCount, key, direction, scratch);
}
