// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The block panel's work on texts: a block typed as hexadecimal text is encrypted or
// decrypted under a key typed as four hexadecimal words, and a vector's key is shown as text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"
#include "text/conversion_error.h"

// The block work area: 512 words. A longer block does not fit, so it is refused.
inline constexpr size_t BlockBufferBytes = 2048;
inline constexpr size_t MaxBlockDigits = 2 * BlockBufferBytes;

// The four key words in their order, by the one rule of a key word (ReadHexWord): 0 when all
// four are words, else the place, 1 to 4, of the first that is not. Each word goes straight into
// `key`, which holds the words before a bad one, so that wiping `key` leaves no copy of it in a
// frame of the parse. Throws nothing: no error ever holds a word of the key.
int ReadKeyWords(const std::array<std::string_view, 4>& keyTexts, XxteaKey& key) noexcept;

// ReadKeyWords, or ConversionError naming the first bad word's text ("'$<text>' is not a valid
// integer value"; the good words are named nowhere), with that word as the field at fault.
void ParseKeyWords(const std::array<std::string_view, 4>& keyTexts, XxteaKey& key);

// The refusal of a block of more than MaxBlockDigits characters, the block text at fault.
ConversionError TooLongBlockError();

// The block text as the panel reads it: trimmed, then its L characters converted to L / 2
// bytes (a last unpaired digit dropped). Throws ConversionError, the block text at fault:
// first for more than MaxBlockDigits characters, then for the first bad pair.
std::string ReadBlockText(std::string_view blockText);

// XXTEA in `direction` over the bytes' whole words (little-endian, in the work area), the
// bytes after them unchanged, given back as uppercase hexadecimal text; fewer than two words
// pass unchanged. More than BlockBufferBytes bytes do not fit: TooLongBlockError.
std::string TransformBlockBytes(std::string_view bytes, const XxteaKey& key, int32_t direction);

// Trims the block text, converts its L characters to L / 2 bytes, runs XXTEA in `direction` over
// its L / 8 whole words and gives the L / 2 bytes back as uppercase hexadecimal text. Bytes
// after the whole words pass unchanged; a last unpaired digit is dropped; fewer than two
// words pass unchanged. Throws ConversionError for more than MaxBlockDigits digits, then for
// a bad pair (both with the block text at fault), then for a bad key word (that word at fault).
std::string TransformHexBlock(std::string_view blockText,
                              const std::array<std::string_view, 4>& keyTexts, int32_t direction);

// A key as the vector row shows it.
struct KeyTexts {
    std::string Bytes;                 // the 16 key bytes, k[0] first, each word little-endian
    std::array<std::string, 4> Words;  // each word as eight uppercase digits
};
KeyTexts FormatKey(const XxteaKey& key);
