// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Sixteen chunks at a time in four SSE2 registers, on any x86-64 processor; scheduled for
// register pressure as the AVX2 path is, which made four registers faster than two.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("schedule-insns", "sched-pressure")
#endif

#include "cipher/chunks/kernel.h"
#include "cipher/chunks/paths.h"
#include "cipher/chunks/registers.h"

void TransformChunksSse2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch) {
    TransformChunksIn<U32x4, 4>(words, chunkCount, key, encrypt, scratch);
}
