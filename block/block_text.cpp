// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "block/block_text.h"

#include "cipher/byte_order.h"
#include "cipher/key_memory.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/hex.h"
#include "text/translation.h"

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

ConversionError TooLongBlockError() {
    return ConversionError(Formatted(Translated("Block is longer than %s hexadecimal digits"),
                                     {std::to_string(MaxBlockDigits)}),
                           {Field::BlockText});
}

std::string ReadBlockText(std::string_view blockText) {
    const std::string s = Trim(blockText);
    // Counted in characters, as the user sees them; a text that converts is all ASCII digits
    // but perhaps its last, dropped character, so its bytes make L / 8 whole words.
    // Refused before anything is converted: the bytes would not fit the work area.
    if (CharacterCount(s) > MaxBlockDigits) {
        throw TooLongBlockError();
    }
    return InField({Field::BlockText}, [&s] { return HexToBytes(s); });
}

std::string TransformBlockBytes(std::string_view bytes, const XxteaKey& key, int32_t direction) {
    if (bytes.size() > BlockBufferBytes) {
        throw TooLongBlockError();
    }
    std::string block(bytes);
    const auto n = static_cast<int32_t>(block.size() / 4);
    std::array<uint32_t, BlockBufferBytes / 4> blockBuffer{};
    auto* raw = reinterpret_cast<uint8_t*>(block.data());
    LoadLittleEndian(raw, block.size(), blockBuffer.data());
    XxteaBlock(blockBuffer.data(), key, n, direction);
    StoreLittleEndian(blockBuffer.data(), block.size(), raw);
    return BytesToHex(block);
}

std::string TransformHexBlock(std::string_view blockText,
                              const std::array<std::string_view, 4>& keyTexts, int32_t direction) {
    // The block is read before the key: its faults are reported first.
    const std::string bytes = ReadBlockText(blockText);
    const Secret<XxteaKey> key;
    ParseKeyWords(keyTexts, *key);
    return TransformBlockBytes(bytes, *key, direction);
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
