// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The one place where bytes become 32-bit words: byte i of a block is bits 8*(i%4) to
// 8*(i%4)+7 of word i/4 (little-endian), whatever the host's byte order.

#include <bit>
#include <cstddef>
#include <cstdint>

// Packs `count` bytes into words; the bytes of a last partial word above `count` become zero.
inline void LoadLittleEndian(const uint8_t* bytes, size_t count, uint32_t* words) {
    for (size_t i = 0; i < count / 4; ++i) {
        const uint8_t* b = bytes + 4 * i;
        words[i] =
            uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
    if (count % 4 != 0) {
        uint32_t last = 0;
        for (size_t j = count % 4; j-- > 0;) {
            last = last << 8 | bytes[count / 4 * 4 + j];
        }
        words[count / 4] = last;
    }
}

// Unpacks the first `count` bytes of the words; nothing past `count` is written.
inline void StoreLittleEndian(const uint32_t* words, size_t count, uint8_t* bytes) {
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
}

// Turns words read from (or about to be written to) a byte stream into host order and back
// in place; the same operation both ways, and nothing at all on little-endian hosts.
inline void SwapLittleEndianInPlace(uint32_t* words, size_t n) {
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < n; ++i) {
            words[i] = __builtin_bswap32(words[i]);
        }
    } else {
        (void)words;
        (void)n;
    }
}
