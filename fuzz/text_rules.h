#pragma once
// The text rules the fuzz targets check results against, written out directly from the rules
// rather than shared with the code under test.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The index of the first pair of `text` that is not two digits, or npos.
inline size_t FirstBadHexPair(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        if (HexDigitOf(text[i]) < 0 || HexDigitOf(text[i + 1]) < 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The message of a hexadecimal text that does not read, shown with the "$" it is read with.
inline std::string HexIntegerMessage(std::string_view text) {
    return "'$" + std::string(text) + "' is not a valid integer value";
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
