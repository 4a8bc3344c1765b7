#pragma once
// XXTEA, the corrected Block TEA: a block of 32-bit words is encrypted or decrypted in
// place under a 128-bit key. The key and the direction reach the transform through one
// module-level record, so the engine is not reentrant: one transform at a time.

#include <array>
#include <cstdint>

// Four key words, k[0] first.
using Key = std::array<uint32_t, 4>;

inline constexpr uint32_t XxteaDelta = 0x9E3779B9;
inline constexpr int32_t DirectionEncrypt = 1;  // any other direction decrypts
inline constexpr int32_t DirectionDecrypt = 0;

struct CipherContextRecord {
    const ::Key* Key;   // the caller's key, read during the rounds; never copied
    int32_t Direction;  // 1 encrypts, anything else decrypts
};

// The engine's state: zero at start, keeps the last values an entry set.
extern CipherContextRecord CipherContext;

// Rounds for a block of n >= 1 words: 6 + 52 / n.
constexpr int32_t XxteaRounds(int32_t n) {
    return 6 + 52 / n;
}

// Transforms words[0..n-1] in place with CipherContext's key and direction.
// Blocks of fewer than two words are left unchanged; words past n are never touched.
void XxteaTransform(uint32_t* words, int32_t n);

// Sets CipherContext to (key, direction), then runs XxteaTransform on data[0..n-1].
void XxteaBlock(uint32_t* data, const Key& key, int32_t n, int32_t direction);

// Files are cut into independent chunks of this many bytes, each one XXTEA block.
inline constexpr int32_t FileChunkSize = 16384;

// XxteaFile's result codes.
inline constexpr int32_t FileDone = 1;         // the whole input was read, transformed, written
inline constexpr int32_t FileIoFailed = 0;     // a read or a write failed; both files closed
inline constexpr int32_t FileOpenFailed = -1;  // the input could not be opened, or the output
                                               // could not be created (or named)

// Encrypts (direction 1) or decrypts the file at the native path `fileName` into a new file
// named fileName + ".enc" (encrypting) or ".dec", replacing any file of that name.
// The output is the input's 16 KiB chunks transformed in turn; a short last chunk is padded
// with zero bytes to whole words. After a failed read the output holds the whole chunks read
// before it. Not reentrant.
int32_t XxteaFile(const char* fileName, const Key& key, int32_t direction);
