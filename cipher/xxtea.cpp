#include "cipher/xxtea.h"

CipherContextRecord CipherContext{};

namespace {

// z precedes position p in the cyclic block, y follows it.
inline uint32_t Mx(uint32_t z, uint32_t y, uint32_t sum, uint32_t p, uint32_t e,
                   const XxteaKey& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void Encrypt(uint32_t* v, uint32_t n, const XxteaKey& k) {
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    for (int32_t round = XxteaRounds(static_cast<int32_t>(n)); round > 0; --round) {
        sum += XxteaDelta;
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = 0;
        for (; p < n - 1; ++p) {
            z = v[p] += Mx(z, v[p + 1], sum, p, e, k);
        }
        z = v[n - 1] += Mx(z, v[0], sum, p, e, k);
    }
}

void Decrypt(uint32_t* v, uint32_t n, const XxteaKey& k) {
    const int32_t rounds = XxteaRounds(static_cast<int32_t>(n));
    uint32_t sum = static_cast<uint32_t>(rounds) * XxteaDelta;
    uint32_t y = v[0];
    for (int32_t round = rounds; round > 0; --round) {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = n - 1;
        for (; p > 0; --p) {
            y = v[p] -= Mx(v[p - 1], y, sum, p, e, k);
        }
        y = v[0] -= Mx(v[n - 1], y, sum, p, e, k);
        sum -= XxteaDelta;
    }
}

}  // namespace

void XxteaTransform(uint32_t* words, int32_t n) {
    if (n < 2) {
        return;
    }
    XxteaTransformWith(words, n, *CipherContext.Key, CipherContext.Direction);
}

void XxteaTransformWith(uint32_t* words, int32_t n, const XxteaKey& key, int32_t direction) {
    if (n < 2) {
        return;
    }
    const auto count = static_cast<uint32_t>(n);
    if (direction == DirectionEncrypt) {
        Encrypt(words, count, key);
    } else {
        Decrypt(words, count, key);
    }
}

void XxteaBlock(uint32_t* data, const XxteaKey& key, int32_t n, int32_t direction) {
    CipherContext.Direction = direction;
    CipherContext.Key = &key;
    XxteaTransform(data, n);
}
