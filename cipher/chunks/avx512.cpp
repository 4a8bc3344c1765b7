// Thirty-two chunks at a time in two AVX-512 registers. Compiled with -mavx512f, which
// includes AVX2 for the lane-order copies.

#include "cipher/chunks/kernel.h"
#include "cipher/chunks/paths.h"
#include "cipher/chunks/registers.h"

void TransformChunksAvx512(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                           uint32_t* scratch) {
    TransformChunksIn<U32x16, 2, U32x8>(words, chunkCount, key, encrypt, scratch);
}
