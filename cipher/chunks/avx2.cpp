// Sixteen chunks at a time in two AVX2 registers. Compiled with -mavx2.

#include "cipher/chunks/kernel.h"
#include "cipher/chunks/paths.h"
#include "cipher/chunks/registers.h"

void TransformChunksAvx2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch) {
    TransformChunksIn<U32x8, 2>(words, chunkCount, key, encrypt, scratch);
}
