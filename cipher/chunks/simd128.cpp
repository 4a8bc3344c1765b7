// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Sixteen chunks at a time in four registers of WebAssembly's 128-bit SIMD, as SSE2's path
// holds them. Built for WebAssembly; its body exists only where the build has -msimd128, as
// an engine without SIMD refuses a whole module that has one SIMD instruction.

#include "cipher/chunks/kernel.h"
#include "cipher/chunks/paths.h"
#include "cipher/chunks/registers.h"

#ifdef __wasm_simd128__
void TransformChunksSimd128(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                            uint32_t* scratch) {
    TransformChunksIn<Simd128U32x4, 4>(words, chunkCount, key, encrypt, scratch);
}
#endif
