// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Internal to the cipher library: the SIMD entries behind XxteaTransformChunksKeyed, an optimised
// variant of the plain routine in cipher/xxtea.cpp that gives the same words. Each is compiled
// for its own instruction set and must only run where that set is available.

#include <cstdint>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/xxtea.h"

// Each transforms chunkCount >= 1 whole chunks in place with the four key words, working in
// `scratch` (ChunkScratchWords words, any alignment).
void TransformChunksSse2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch);
void TransformChunksAvx2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch);
void TransformChunksAvx512(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                           uint32_t* scratch);
void TransformChunksSimd128(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                            uint32_t* scratch);
