// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "tests/cipher/reference_btea.h"

#include <crypto++/algparam.h>
#include <crypto++/argnames.h>
#include <crypto++/tea.h>

#include <vector>

namespace {

// Crypto++ reads key and block words as big-endian bytes.
void PutBigEndian(uint32_t w, CryptoPP::byte* out) {
    // Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04, whatever the byte
    // order of the machine.
    out[0] = static_cast<CryptoPP::byte>(w >> 24);
    out[1] = static_cast<CryptoPP::byte>(w >> 16);
    out[2] = static_cast<CryptoPP::byte>(w >> 8);
    out[3] = static_cast<CryptoPP::byte>(w);
}

// The inverse of PutBigEndian. Each byte is widened before its shift, since a byte promoted to
// signed int could not hold 0x80 or more shifted by 24.
uint32_t GetBigEndian(const CryptoPP::byte* in) {
    return uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | in[3];
}

}  // namespace

void ReferenceXxtea(uint32_t* words, int32_t n, const XxteaKey& key, bool encrypt) {
    CryptoPP::byte keyBytes[16];
    for (int i = 0; i < 4; ++i) {
        PutBigEndian(key[i], keyBytes + 4 * i);
    }
    std::vector<CryptoPP::byte> block(4 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        PutBigEndian(words[i], block.data() + 4 * i);
    }
    // Crypto++ takes the block size in bytes and together with the key, because this cipher's
    // block length varies: 3 words make a block of 12 bytes.
    const auto params = CryptoPP::MakeParameters(CryptoPP::Name::BlockSize(), 4 * n);
    if (encrypt) {
        CryptoPP::BTEA::Encryption cipher;
        cipher.SetKey(keyBytes, sizeof keyBytes, params);
        cipher.ProcessBlock(block.data());
    } else {
        CryptoPP::BTEA::Decryption cipher;
        cipher.SetKey(keyBytes, sizeof keyBytes, params);
        cipher.ProcessBlock(block.data());
    }
    // The block was transformed in place, so the same buffer now holds the result.
    for (int32_t i = 0; i < n; ++i) {
        words[i] = GetBigEndian(block.data() + 4 * i);
    }
}
