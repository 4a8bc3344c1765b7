// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/xxtea.h"

#include "cipher/secure_wipe.h"
#include "cipher/xxtea_mix.h"

CipherContextRecord CipherContext{};

namespace {

// Out of line, so that whatever the rounds keep of the key on the stack lies below the caller,
// where WipeStackBelow clears it.
[[gnu::noinline]] void Encrypt(uint32_t* v, uint32_t n, const XxteaKey& k) {
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    for (int32_t round = XxteaRounds(static_cast<int32_t>(n)); round > 0; --round) {
        sum += XxteaDelta;
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = 0;
        for (; p < n - 1; ++p) {
            z = v[p] += XxteaMx(z, v[p + 1], sum, k[(p & 3) ^ e]);
        }
        // p is now n - 1, so the last word takes its own key index and wraps round to the already
        // updated v[0].
        z = v[n - 1] += XxteaMx(z, v[0], sum, k[(p & 3) ^ e]);
    }
}

[[gnu::noinline]] void Decrypt(uint32_t* v, uint32_t n, const XxteaKey& k) {
    const int32_t rounds = XxteaRounds(static_cast<int32_t>(n));
    // Starts from the sum encryption ended on: 32 deltas for n = 2, 6 for n = 4096.
    uint32_t sum = static_cast<uint32_t>(rounds) * XxteaDelta;
    uint32_t y = v[0];
    for (int32_t round = rounds; round > 0; --round) {
        const uint32_t e = (sum >> 2) & 3;
        // Undoes the words last to first, so v[p - 1] still holds the value encryption mixed in.
        uint32_t p = n - 1;
        for (; p > 0; --p) {
            y = v[p] -= XxteaMx(v[p - 1], y, sum, k[(p & 3) ^ e]);
        }
        y = v[0] -= XxteaMx(v[n - 1], y, sum, k[(p & 3) ^ e]);
        sum -= XxteaDelta;
    }
}

// More than the rounds' frame takes, red zone included.
constexpr size_t RoundsStackBytes = 512;

}  // namespace

void XxteaTransform(uint32_t* words, int32_t n) {
    // Key is null until set, so short blocks return before it is dereferenced.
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
    WipeStackBelow<RoundsStackBytes>();
}

void XxteaBlock(uint32_t* data, const XxteaKey& key, int32_t n, int32_t direction) {
    CipherContext.Direction = direction;
    CipherContext.Key = &key;
    XxteaTransform(data, n);
}

namespace {

constexpr std::string_view EncryptedSuffix = ".enc";
constexpr std::string_view DecryptedSuffix = ".dec";

}  // namespace

// The one place an output's name is made: the window, the command line and the web page all
// name outputs through it.
std::string XxteaOutputName(std::string_view fileName, int32_t direction) {
    std::string name(fileName);
    name += direction == DirectionEncrypt ? EncryptedSuffix : DecryptedSuffix;
    return name;
}

bool IsEncryptedName(std::string_view fileName) {
    return fileName.ends_with(EncryptedSuffix);
}
