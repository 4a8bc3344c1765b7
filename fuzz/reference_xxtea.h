// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// XXTEA straight from the published corrected Block TEA, kept apart from the engine on purpose:
// the targets compare the engine's paths with it. Uninstrumented: at thousands of words a
// block it would otherwise take most of each input's time.

#include <cstddef>
#include <cstdint>

#include "cipher/xxtea.h"
#include "fuzz/fuzz_support.h"

FUZZ_UNINSTRUMENTED inline uint32_t ReferenceMx(uint32_t y, uint32_t z, uint32_t sum, uint32_t k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k ^ z));
}

// Encrypts (encrypt) or decrypts the n words at v in place under k; n below 2 does nothing.
FUZZ_UNINSTRUMENTED inline void ReferenceXxtea(uint32_t* v, size_t n, const XxteaKey& k,
                                               bool encrypt) {
    if (n < 2) {
        return;
    }
    const uint32_t* key = k.data();  // std::array's operator[] would be instrumented
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    if (encrypt) {
        uint32_t sum = 0;
        uint32_t z = v[n - 1];
        while (rounds-- > 0) {
            sum += XxteaDelta;
            const uint32_t e = (sum >> 2) & 3;
            for (size_t p = 0; p < n; ++p) {
                const uint32_t y = v[p + 1 < n ? p + 1 : 0];
                z = v[p] += ReferenceMx(y, z, sum, key[(p & 3) ^ e]);
            }
        }
    } else {
        uint32_t sum = rounds * XxteaDelta;
        uint32_t y = v[0];
        while (rounds-- > 0) {
            const uint32_t e = (sum >> 2) & 3;
            for (size_t p = n; p-- > 0;) {
                const uint32_t z = v[p > 0 ? p - 1 : n - 1];
                y = v[p] -= ReferenceMx(y, z, sum, key[(p & 3) ^ e]);
            }
            sum -= XxteaDelta;
        }
    }
}
