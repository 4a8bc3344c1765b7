// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <cstring>

#include "cipher/byte_order.h"
#include "cipher/chunks/xxtea_chunks.h"

size_t TransformPiece(uint32_t* words, size_t bytes, const XxteaKey& key, int32_t direction,
                      uint32_t* scratch) {
    // Only the last chunk can be short. Its word is completed with zero bytes, never with
    // what the buffer held from the chunk (or the file) before.
    const size_t padding = (4 - bytes % 4) % 4;
    std::memset(reinterpret_cast<unsigned char*>(words) + bytes, 0, padding);
    bytes += padding;

    const size_t wholeChunks = bytes / FileChunkSize;
    const auto lastWords = static_cast<int32_t>(bytes % FileChunkSize / 4);
    SwapLittleEndianInPlace(words, bytes / 4);
    XxteaTransformChunksKeyed(words, static_cast<int32_t>(wholeChunks), key, direction, scratch);
    XxteaTransformWith(words + wholeChunks * FileChunkWords, lastWords, key, direction);
    SwapLittleEndianInPlace(words, bytes / 4);
    return bytes;
}
