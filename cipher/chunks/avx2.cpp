// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Thirty-two chunks at a time in four AVX2 registers (three were slower than two). Compiled
// with -mavx2.
// Four chains need more than the sixteen registers there are; scheduling for register
// pressure before allocation keeps GCC from spilling each step's terms (0.86 against 1.0
// cycles per byte on AMD Zen 5).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("schedule-insns", "sched-pressure")
#endif

#include "cipher/chunks/kernel.h"
#include "cipher/chunks/paths.h"
#include "cipher/chunks/registers.h"

void TransformChunksAvx2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch) {
    TransformChunksIn<U32x8, 4>(words, chunkCount, key, encrypt, scratch);
}
