// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "block/block_text.h"

#include "cipher/byte_order.h"
#include "cipher/key_memory.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/hex.h"

int ReadKeyWords(const std::array<std::string_view, 4>& keyTexts, XxteaKey& key) noexcept {
    for (size_t i = 0; i < key.size(); ++i) {
        if (!ReadHexWord(keyTexts[i], key[i])) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

void ParseKeyWords(const std::array<std::string_view, 4>& keyTexts, XxteaKey& key) {
    if (const int bad = ReadKeyWords(keyTexts, key); bad != 0) {
        throw HexWordError(keyTexts[static_cast<size_t>(bad) - 1], KeyWordAtFault(bad));
    }
}

std::string TransformHexBlock(std::string_view blockText,
                              const std::array<std::string_view, 4>& keyTexts, int32_t direction) {
    const std::string s = Trim(blockText);
    // Counted in characters, as the user sees them; a text that converts is all ASCII digits
    // but perhaps its last, dropped character.
    const size_t length = CharacterCount(s);
    // Refused before anything is converted: the bytes would not fit the work area.
    if (length > MaxBlockDigits) {
        throw ConversionError(
            "Block is longer than " + std::to_string(MaxBlockDigits) + " hexadecimal digits",
            {Field::BlockText});
    }
    // The block is read before the key: its faults are reported first.
    std::string bytes = InField({Field::BlockText}, [&s] { return HexToBytes(s); });
    const Secret<XxteaKey> key;
    ParseKeyWords(keyTexts, *key);
    const auto n = static_cast<int32_t>(length / 8);

    std::array<uint32_t, BlockBufferBytes / 4> blockBuffer{};
    auto* raw = reinterpret_cast<uint8_t*>(bytes.data());
    LoadLittleEndian(raw, bytes.size(), blockBuffer.data());
    XxteaBlock(blockBuffer.data(), *key, n, direction);
    StoreLittleEndian(blockBuffer.data(), bytes.size(), raw);
    return BytesToHex(bytes);
}

KeyTexts FormatKey(const XxteaKey& key) {
    std::array<uint8_t, 16> keyBytes{};
    StoreLittleEndian(key.data(), keyBytes.size(), keyBytes.data());
    KeyTexts texts;
    texts.Bytes = BytesToHex(
        std::string_view(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size()));
    for (size_t i = 0; i < key.size(); ++i) {
        texts.Words[i] = FormatHexWord(key[i]);
    }
    return texts;
}
