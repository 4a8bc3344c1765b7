// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The text rules the fuzz targets check results against, written out directly from the rules
// rather than shared with the code under test.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline int HexDigitOf(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

inline bool IsUpperHexText(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// Digits only, any leading zeros, at most eight significant digits.
inline std::optional<uint32_t> HexWordOf(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigitOf(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<uint32_t>(value);
}

// One character of a text: its bytes, and its code point when it is well-formed UTF-8.
struct Character {
    std::string_view bytes;
    std::optional<uint32_t> code;
};

// The text cut into characters: each well-formed UTF-8 sequence (decoded, then checked for
// overlong forms, surrogates and the top of the range) is one, any other byte is one alone.
inline std::vector<Character> CharactersOf(std::string_view text) {
    std::vector<Character> characters;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80       ? 1
                              : lead >> 5 == 6  ? 2
                              : lead >> 4 == 14 ? 3
                              : lead >> 3 == 30 ? 4
                                                : 0;
        std::optional<uint32_t> code;
        if (length != 0 && i + length <= text.size()) {
            uint32_t value = length == 1 ? lead : lead & (0xFFu >> (length + 1));
            bool continued = true;
            for (size_t k = 1; k < length; ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                continued = continued && (b & 0xC0) == 0x80;
                value = value << 6 | (b & 0x3F);
            }
            constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (continued && value >= Smallest[length] && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                code = value;
            }
        }
        const size_t size = code ? length : 1;
        characters.push_back({text.substr(i, size), code});
        i += size;
    }
    return characters;
}

// The text as a message shows it: controls, stray bytes and the invisible format characters
// as escapes.
inline std::string VisibleOf(std::string_view text) {
    std::string visible;
    for (const Character& c : CharactersOf(text)) {
        char escape[16];
        const uint32_t code = c.code.value_or(0);
        const bool invisibleFormat = (code >= 0x200B && code <= 0x200F) ||
                                     (code >= 0x202A && code <= 0x202E) ||
                                     (code >= 0x2060 && code <= 0x2064) ||
                                     (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
        if (!c.code || code < 0x20 || code == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c.bytes[0]));
            visible += escape;
        } else if ((code >= 0x80 && code <= 0x9F) || invisibleFormat) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
            visible += escape;
        } else {
            visible += c.bytes;
        }
    }
    return visible;
}

// The first pair of characters of `text` that is not two digits, if any.
inline std::optional<std::string> FirstBadHexPair(std::string_view text) {
    const std::vector<Character> characters = CharactersOf(text);
    for (size_t i = 0; i + 1 < characters.size(); i += 2) {
        const std::string_view a = characters[i].bytes;
        const std::string_view b = characters[i + 1].bytes;
        if (a.size() != 1 || b.size() != 1 || HexDigitOf(a[0]) < 0 || HexDigitOf(b[0]) < 0) {
            return std::string(a) + std::string(b);
        }
    }
    return std::nullopt;
}

// The message of a hexadecimal text that does not read, shown with the "$" it is read with.
inline std::string HexIntegerMessage(std::string_view text) {
    return "'$" + VisibleOf(text) + "' is not a valid integer value";
}

inline bool IsTrimmedByte(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

inline std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsTrimmedByte(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmedByte(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

inline std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}
