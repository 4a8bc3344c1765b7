// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Many file chunks at once. Inside one block XXTEA is a serial chain, but the chunks of a
// file are independent blocks, so SIMD lanes can each carry one chunk. Same results as
// XxteaTransformWith on each chunk. The key, direction and scratch are the caller's: no shared
// state, so each thread may run its own.

#include <cstddef>
#include <cstdint>

#include "cipher/xxtea.h"

// Ways to run the multi-chunk transform, for tests and benchmarks to pick one.
enum class ChunkPath {
    Plain,    // XxteaTransformWith on one chunk after another
    Sse2,     // 4 lanes per register
    Avx2,     // 8 lanes per register
    Avx512,   // 16 lanes per register
    Simd128,  // 4 lanes per register of WebAssembly's 128-bit SIMD
};

// Whether this processor (and its operating system) can run the path.
bool ChunkPathAvailable(ChunkPath path);

// The fastest available path on this processor; XxteaTransformChunksKeyed uses it.
ChunkPath BestChunkPath();

// Chunks the widest path transforms side by side (four AVX-512 registers of 16 lanes, which
// need 1 MiB of scratch); a multiple of it keeps every lane busy.
inline constexpr int32_t ChunkGroupSize = 64;

// Words of scratch one call of XxteaTransformChunksKeyed works in.
inline constexpr size_t ChunkScratchWords = size_t{FileChunkWords} * ChunkGroupSize;

// Transforms chunkCount consecutive chunks of FileChunkSize bytes (4096 words) in place, each
// exactly as XxteaTransformWith(chunk, 4096, key, direction) would, on the best path, working
// in `scratch` (at least ChunkScratchWords words). Words past the last chunk are never
// touched; a count below one does nothing.
void XxteaTransformChunksKeyed(uint32_t* words, int32_t chunkCount, const XxteaKey& key,
                               int32_t direction, uint32_t* scratch);

// The same through the given path, for tests and benchmarks; a path this processor lacks runs
// Plain instead.
void XxteaTransformChunksOn(ChunkPath path, uint32_t* words, int32_t chunkCount,
                            const XxteaKey& key, int32_t direction, uint32_t* scratch);

// Transforms `bytes` bytes of whole 16 KiB chunks and at most one short last chunk in place,
// that chunk first completed with zero bytes to whole words; returns the bytes to write. The
// bytes are the file's, in its order (words little-endian); `words` must hold the rounded-up
// size; `scratch` ChunkScratchWords words. Every way the engine streams a file runs its pieces
// through this, and so does the web page's file panel.
size_t TransformPiece(uint32_t* words, size_t bytes, const XxteaKey& key, int32_t direction,
                      uint32_t* scratch);
