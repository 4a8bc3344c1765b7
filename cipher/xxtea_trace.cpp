// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/xxtea_trace.h"

#include "cipher/xxtea_mix.h"

namespace {

void TraceEncrypt(uint32_t* v, uint32_t n, const XxteaKey& k, XxteaTraceObserver& observer) {
    const int32_t rounds = XxteaRounds(static_cast<int32_t>(n));
    uint32_t sum = 0;
    // Word 0 follows the last word in the cycle, so the first step mixes that one in.
    uint32_t z = v[n - 1];
    for (int32_t round = 1; round <= rounds; ++round) {
        sum += XxteaDelta;
        const uint32_t e = (sum >> 2) & 3;
        observer.RoundBegins(round, sum, e);
        for (uint32_t p = 0; p < n; ++p) {
            // The last word's successor is the first: the block is cyclic.
            const uint32_t y = v[p + 1 == n ? 0 : p + 1];
            // With p = 5 and e = 2 this is 1 ^ 2 = 3, so the step reads k[3].
            const uint32_t index = (p & 3) ^ e;
            const uint32_t mx = XxteaMx(z, y, sum, k[index]);
            v[p] += mx;
            observer.Step({p, index, z, y, mx, v[p]});
            // Carries the changed word into the next step, and from the last position into the
            // next round.
            z = v[p];
        }
        observer.RoundEnds(v, static_cast<int32_t>(n));
    }
}

void TraceDecrypt(uint32_t* v, uint32_t n, const XxteaKey& k, XxteaTraceObserver& observer) {
    const int32_t rounds = XxteaRounds(static_cast<int32_t>(n));
    // The sum encryption ended on: this product and the repeated additions wrap alike modulo 2^32.
    uint32_t sum = static_cast<uint32_t>(rounds) * XxteaDelta;
    uint32_t y = v[0];
    for (int32_t round = 1; round <= rounds; ++round) {
        const uint32_t e = (sum >> 2) & 3;
        observer.RoundBegins(round, sum, e);
        // Testing before the decrement lets the unsigned p reach 0 and then stop.
        for (uint32_t p = n; p-- > 0;) {
            // The first word's predecessor is the last.
            const uint32_t z = v[p == 0 ? n - 1 : p - 1];
            const uint32_t index = (p & 3) ^ e;
            const uint32_t mx = XxteaMx(z, y, sum, k[index]);
            // Going backwards, z and y hold the values encryption read here, so the same term
            // cancels out.
            v[p] -= mx;
            observer.Step({p, index, z, y, mx, v[p]});
            y = v[p];
        }
        sum -= XxteaDelta;
        observer.RoundEnds(v, static_cast<int32_t>(n));
    }
}

}  // namespace

void XxteaTrace(uint32_t* words, int32_t n, const XxteaKey& key, int32_t direction,
                XxteaTraceObserver& observer) {
    // With n = 0, v[n - 1] would lie outside the block, and a negative n would become a huge
    // unsigned length.
    if (n < 2) {
        return;
    }
    if (direction == DirectionEncrypt) {
        TraceEncrypt(words, static_cast<uint32_t>(n), key, observer);
    } else {
        TraceDecrypt(words, static_cast<uint32_t>(n), key, observer);
    }
}
