// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/chunks/xxtea_chunks.h"

#include <cstddef>

#include "cipher/chunks/paths.h"
#include "cipher/xxtea.h"

// The SIMD paths are x86 code, and WebAssembly's where the build has its SIMD (-msimd128:
// WebAssembly has no test at run time, an engine without SIMD refuses the whole module); on
// other processors every path runs the plain routine, which gives the same words on any byte
// order (the words are already in host order here).
#if defined(__x86_64__) || defined(__i386__)
#define HAVE_X86_CHUNK_PATHS 1
#else
#define HAVE_X86_CHUNK_PATHS 0
#endif
#ifdef __wasm_simd128__
#define HAVE_SIMD128_CHUNK_PATH 1
#else
#define HAVE_SIMD128_CHUNK_PATH 0
#endif

// SSE2 is part of x86-64 itself, not of the 32-bit baseline.
#if defined(__x86_64__)
#define SSE2_IS_BASELINE 1
#else
#define SSE2_IS_BASELINE 0
#endif

namespace {

// AVX-512 moves about a quarter more data than AVX2 even on AMD Zen 4, whose 512-bit units
// take two passes per instruction: half the instructions for the same work.
ChunkPath FindBestChunkPath() {
    for (const ChunkPath path :
         {ChunkPath::Avx512, ChunkPath::Avx2, ChunkPath::Sse2, ChunkPath::Simd128}) {
        if (ChunkPathAvailable(path)) {
            return path;
        }
    }
    return ChunkPath::Plain;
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
#if !HAVE_X86_CHUNK_PATHS && !HAVE_SIMD128_CHUNK_PATH
    (void)scratch;
    (void)key;
    (void)encrypt;
#endif
    switch (path) {
        case ChunkPath::Plain:
            for (int32_t i = 0; i < chunkCount; ++i) {
                XxteaTransformWith(words + static_cast<size_t>(i) * FileChunkWords, FileChunkWords,
                                   keyWords, direction);
            }
            return;
#if HAVE_X86_CHUNK_PATHS
        case ChunkPath::Sse2:
            TransformChunksSse2(words, chunkCount, key, encrypt, scratch);
            return;
        case ChunkPath::Avx2:
            TransformChunksAvx2(words, chunkCount, key, encrypt, scratch);
            return;
        case ChunkPath::Avx512:
            TransformChunksAvx512(words, chunkCount, key, encrypt, scratch);
            return;
#else
        case ChunkPath::Sse2:
        case ChunkPath::Avx2:
        case ChunkPath::Avx512:
            return;  // never reached: ChunkPathAvailable offers none of them here
#endif
        case ChunkPath::Simd128:
#if HAVE_SIMD128_CHUNK_PATH
            TransformChunksSimd128(words, chunkCount, key, encrypt, scratch);
#endif
            return;
    }
}

}  // namespace

bool ChunkPathAvailable(ChunkPath path) {
#if HAVE_X86_CHUNK_PATHS
    // Also checks that the operating system saves the wider registers.
    __builtin_cpu_init();
    switch (path) {
        case ChunkPath::Plain:
            return true;
        case ChunkPath::Sse2:
            return SSE2_IS_BASELINE || __builtin_cpu_supports("sse2");
        case ChunkPath::Avx2:
            return __builtin_cpu_supports("avx2");
        case ChunkPath::Avx512:  // its lane-order copies use AVX2
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2");
        case ChunkPath::Simd128:
            return false;
    }
    return false;
#else
    return path == ChunkPath::Plain || (HAVE_SIMD128_CHUNK_PATH && path == ChunkPath::Simd128);
#endif
}

ChunkPath BestChunkPath() {
    static const ChunkPath best = FindBestChunkPath();
    return best;
}

void XxteaTransformChunksOn(ChunkPath path, uint32_t* words, int32_t chunkCount,
                            const XxteaKey& key, int32_t direction, uint32_t* scratch) {
    TransformChunks(path, words, chunkCount, key, direction, scratch);
}

void XxteaTransformChunksKeyed(uint32_t* words, int32_t chunkCount, const XxteaKey& key,
                               int32_t direction, uint32_t* scratch) {
    TransformChunks(BestChunkPath(), words, chunkCount, key, direction, scratch);
}
