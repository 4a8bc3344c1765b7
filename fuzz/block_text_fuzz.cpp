// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The block panel's path from texts to texts. Every input either gives a result or exactly the
// error its first fault calls for (length, then a pair, then a key word), and a result
// decrypts back to the typed digits.
//
// Input: a flags byte, the key, then the block.
//   bit 0     the key is four typed lines; otherwise 16 bytes spelled as words (bit 1 lower
//             case, bit 2 without leading zeros)
//   bits 3-5  the direction, from Directions
//   bits 6-7  the block: 1 maps each remaining byte to a digit; 2 generates a digit text whose
//             length (up to past the limit) and surrounding blanks come from three bytes;
//             otherwise the remaining bytes as they are

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "block/block_text.h"
#include "cipher/xxtea.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_rules.h"
#include "text/conversion_error.h"

namespace {

// Only 1 encrypts; every other value must decrypt.
constexpr int32_t Directions[] = {DirectionEncrypt,
                                  DirectionDecrypt,
                                  2,
                                  -1,
                                  std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max(),
                                  DirectionEncrypt,
                                  DirectionEncrypt};

constexpr char MixedDigits[] = "0123456789abcdefABCDEF";
constexpr char BlankChars[] = {' ', '\t', '\n', '\r', '\0', '\x1f', '\x0b'};

std::string SpellWord(uint32_t word, bool lower, bool dropZeros) {
    char text[9];
    std::snprintf(text, sizeof text, lower ? "%08x" : "%08X", word);
    std::string spelled(text);
    if (dropZeros) {
        spelled.erase(0, std::min(spelled.find_first_not_of('0'), size_t{7}));
    }
    return spelled;
}

std::string Blanks(size_t count, Stretch& stretch) {
    std::string blanks;
    for (size_t i = 0; i < count; ++i) {
        blanks += BlankChars[stretch.Next() % sizeof BlankChars];
    }
    return blanks;
}

std::string BlockText(uint8_t flags, FuzzInput& in) {
    switch (flags >> 6) {
        case 1: {
            std::string text;
            for (char c : in.TakeRest()) {
                text += MixedDigits[static_cast<unsigned char>(c) % 22];
            }
            return text;
        }
        case 2: {
            const size_t length = in.U16() % (MaxBlockDigits + 64);
            const uint8_t blanks = in.Byte();
            Stretch stretch(in.TakeRest());
            std::string text = Blanks(blanks & 7, stretch);
            for (size_t i = 0; i < length; ++i) {
                text += MixedDigits[stretch.Next() % 22];
            }
            return text + Blanks(blanks >> 3 & 7, stretch);
        }
        default:
            return std::string(in.TakeRest());
    }
}

// The message the first fault of the input calls for, or none.
std::optional<std::string> ExpectedError(std::string_view block,
                                         const std::array<std::string, 4>& keys) {
    if (CharactersOf(block).size() > MaxBlockDigits) {
        return "Block is longer than " + std::to_string(MaxBlockDigits) + " hexadecimal digits";
    }
    if (const std::optional<std::string> badPair = FirstBadHexPair(block)) {
        return HexIntegerMessage(*badPair);
    }
    for (const std::string& key : keys) {
        if (!HexWordOf(key)) {
            return HexIntegerMessage(key);
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t flags = in.Byte();
    std::array<std::string, 4> keys;
    for (std::string& key : keys) {
        key = flags & 1 ? std::string(in.Line()) : SpellWord(in.U32(), flags & 2, flags & 4);
    }
    const int32_t direction = Directions[flags >> 3 & 7];
    const std::string blockText = BlockText(flags, in);
    const std::array<std::string_view, 4> keyTexts = {keys[0], keys[1], keys[2], keys[3]};

    const std::string_view block = TrimmedView(blockText);
    const std::optional<std::string> expectedError = ExpectedError(block, keys);
    std::string result;
    try {
        result = TransformHexBlock(blockText, keyTexts, direction);
    } catch (const ConversionError& e) {
        FUZZ_CHECK(expectedError && MessageIs(e, *expectedError));
        return 0;
    }
    FUZZ_CHECK(!expectedError);

    // L characters give L div 2 bytes; the words run over the first L div 8 * 4 of them, a
    // block of fewer than two words and the bytes after the last whole word pass through. All
    // but a last unpaired character are ASCII digits, so their bytes are the characters.
    const size_t length = CharactersOf(block).size();
    const std::string typed = UpperAscii(block.substr(0, length / 2 * 2));
    FUZZ_CHECK(result.size() == typed.size());
    FUZZ_CHECK(IsUpperHexText(result));
    const size_t words = length / 8;
    const size_t unchangedFrom = words < 2 ? 0 : 8 * words;
    FUZZ_CHECK(result.compare(unchangedFrom, std::string::npos, typed, unchangedFrom) == 0);

    // The other direction gives the typed block back.
    const int32_t inverse = direction == DirectionEncrypt ? DirectionDecrypt : DirectionEncrypt;
    FUZZ_CHECK(TransformHexBlock(result, keyTexts, inverse) == typed);
    return 0;
}
