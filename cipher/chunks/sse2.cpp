// Eight chunks at a time in two SSE2 registers, on any x86-64 processor.

#include "cipher/chunks/kernel.h"
#include "cipher/chunks/paths.h"
#include "cipher/chunks/registers.h"

void TransformChunksSse2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch) {
    TransformChunksIn<U32x4, 2>(words, chunkCount, key, encrypt, scratch);
}
