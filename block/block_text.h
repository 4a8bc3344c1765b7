#pragma once
// The block panel's work on texts: a block typed as hexadecimal text is encrypted or
// decrypted under a key typed as four hexadecimal words, and a vector's key is shown as text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"

// The block work area: 512 words. A longer block does not fit, so it is refused.
inline constexpr size_t BlockBufferBytes = 2048;
inline constexpr size_t MaxBlockDigits = 2 * BlockBufferBytes;

// key[0..3] = ParseHexWord of the four texts, in order (the first bad one is reported, and
// `key` holds the words before it). Each word goes straight into `key`, so that wiping `key`
// leaves no copy of it in a frame of the parse.
void ParseKeyWords(const std::array<std::string_view, 4>& keyTexts, XxteaKey& key);

// Trims the block text, converts its L characters to L / 2 bytes, runs XXTEA in `direction` over
// its L / 8 whole words and gives the L / 2 bytes back as uppercase hexadecimal text. Bytes
// after the whole words pass unchanged; a last unpaired digit is dropped; fewer than two
// words pass unchanged. Throws ConversionError for more than MaxBlockDigits digits, then for
// a bad pair, then for a bad key word.
std::string TransformHexBlock(std::string_view blockText,
                              const std::array<std::string_view, 4>& keyTexts, int32_t direction);

// A key as the vector row shows it.
struct KeyTexts {
    std::string Bytes;                 // the 16 key bytes, k[0] first, each word little-endian
    std::array<std::string, 4> Words;  // each word as eight uppercase digits
};
KeyTexts FormatKey(const XxteaKey& key);
