// Eight chunks at a time in two SSE2 registers, on any x86-64 processor.

#include "cipher/xxtea_chunks_kernel.h"
#include "cipher/xxtea_chunks_paths.h"
#include "cipher/xxtea_chunks_registers.h"

void TransformChunksSse2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch) {
    TransformChunksIn<U32x4, 2>(words, chunkCount, key, encrypt, scratch);
}
