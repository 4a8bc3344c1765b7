// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/characters.h"

namespace {

bool IsTrimmed(char c) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and would be
    // trimmed.
    return static_cast<unsigned char>(c) <= 32;
}

bool InRange(char c, unsigned low, unsigned high) {
    const auto b = static_cast<unsigned char>(c);
    return b >= low && b <= high;
}

void AppendEscape(std::string& out, const char* prefix, unsigned value) {
    constexpr char Digits[] = "0123456789ABCDEF";
    out += prefix;
    // Only the low eight bits are written, so a four-digit code takes two calls.
    out += Digits[value >> 4 & 0xF];
    out += Digits[value & 0xF];
}

// The code point of one well-formed character.
unsigned CodePoint(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead;
    }
    // A lead byte of an n-byte sequence keeps its low 7 - n bits: E2 80 8B starts with 2, becomes
    // 0x80, then 0x200B.
    unsigned code = lead & (0x7Fu >> character.size());
    for (size_t i = 1; i < character.size(); ++i) {
        code = code << 6 | (static_cast<unsigned char>(character[i]) & 0x3Fu);
    }
    return code;
}

// Zero-width and direction marks, embeddings, overrides and isolates: invisible, and the
// direction ones could reorder the rest of a message.
bool IsInvisibleFormat(unsigned code) {
    return (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x2064) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0xFEFF;
}

}  // namespace

size_t CharacterSize(std::string_view text) {
    if (text.empty() || InRange(text[0], 0x00, 0x7F)) {
        return 1;
    }
    // The lead byte fixes the length and the range of the second byte, which is what rules out
    // overlong forms, surrogates and values past U+10FFFF; later bytes are any continuation.
    size_t size = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    // The size test must come first, so that a sequence cut off by the end of the text is not read
    // past it.
    if (text.size() < size || !InRange(text[1], low, high)) {
        return 1;
    }
    for (size_t i = 2; i < size; ++i) {
        if (!InRange(text[i], 0x80, 0xBF)) {
            return 1;
        }
    }
    return size;
}

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += CharacterSize(text.substr(i))) {
        ++count;
    }
    return count;
}

bool ShownAsEscape(std::string_view character) {
    if (character.empty()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return first < 0x20 || first >= 0x7F;
    }
    return (first == 0xC2 && InRange(character[1], 0x80, 0x9F)) ||
           IsInvisibleFormat(CodePoint(character));
}

std::string VisibleText(std::string_view text) {
    std::string visible;
    visible.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const std::string_view character = text.substr(i, CharacterSize(text.substr(i)));
        i += character.size();
        if (!ShownAsEscape(character)) {
            visible += character;
        } else if (character.size() == 1) {
            AppendEscape(visible, "\\x", static_cast<unsigned char>(character[0]));
        } else {
            const unsigned code = CodePoint(character);
            AppendEscape(visible, "\\u", code >> 8);
            AppendEscape(visible, "", code & 0xFF);
        }
    }
    return visible;
}

std::string Trim(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsTrimmed(text[first])) {
        ++first;
    }
    while (last > first && IsTrimmed(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}
