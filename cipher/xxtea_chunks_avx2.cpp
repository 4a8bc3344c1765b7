// Sixteen chunks at a time in two AVX2 registers. Compiled with -mavx2.

#include "cipher/xxtea_chunks_kernel.h"
#include "cipher/xxtea_chunks_paths.h"
#include "cipher/xxtea_chunks_registers.h"

void TransformChunksAvx2(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                         uint32_t* scratch) {
    TransformChunksIn<U32x8, 2>(words, chunkCount, key, encrypt, scratch);
}
