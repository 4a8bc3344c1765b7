// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/hex.h"

#include "text/characters.h"
#include "text/conversion_error.h"

namespace {

constexpr char UpperDigits[] = "0123456789ABCDEF";

// Puts the "$" back that ParseInt64 reads as the hexadecimal prefix, so the message shows how the
// rejected text was taken.
std::string WithDollar(std::string_view text) {
    std::string shown = "$";
    shown += text;
    return shown;
}

}  // namespace

// ParseInt64 also uses this for decimal digits and itself rejects values of ten and up; the -1
// lets callers test the sign alone.
int HexDigitValue(char c) {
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

std::string HexToBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 2);
    // Pairs are cut on characters, so a pair holding a multi-byte character is named whole.
    for (size_t i = 0; i < text.size();) {
        const size_t first = CharacterSize(text.substr(i));
        if (i + first == text.size()) {
            break;  // a last unpaired character
        }
        const size_t second = CharacterSize(text.substr(i + first));
        const std::string_view pair = text.substr(i, first + second);
        // A character of several bytes is no digit, so its first byte is never looked up. For
        // "4A6" the pair "4A" gives 0x4A and the lone "6" ends the loop.
        const int high = first == 1 ? HexDigitValue(pair[0]) : -1;
        const int low = second == 1 ? HexDigitValue(pair[1]) : -1;
        if (high < 0 || low < 0) {
            throw InvalidIntegerError(WithDollar(pair));
        }
        bytes.push_back(static_cast<char>(high << 4 | low));
        i += pair.size();
    }
    return bytes;
}

std::string BytesToHex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xF0 would be negative and b >> 4 would index
        // before the table.
        const auto b = static_cast<unsigned char>(c);
        text.push_back(UpperDigits[b >> 4]);
        text.push_back(UpperDigits[b & 0xF]);
    }
    return text;
}

bool ReadHexWord(std::string_view text, uint32_t& value) noexcept {
    if (text.empty()) {
        return false;
    }
    // Leading zeros leave this at 0, so "000000001" passes with nine digits while "100000000" is
    // refused at its ninth.
    uint32_t result = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        // A ninth significant digit would shift the first one out.
        if (digit < 0 || (result >> 28) != 0) {
            return false;
        }
        result = (result << 4) | static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

uint32_t ParseHexWord(std::string_view text) {
    uint32_t value = 0;
    if (!ReadHexWord(text, value)) {
        throw HexWordError(text);
    }
    return value;
}

ConversionError HexWordError(std::string_view text, FieldAtFault atFault) {
    // The message is built without the field; ParseHexWord passes none, so its error carries the
    // default FieldAtFault.
    ConversionError error = InvalidIntegerError(WithDollar(text));
    error.SetAtFault(atFault);
    return error;
}

std::string FormatHexWord(uint32_t word) {
    std::string text(8, '0');
    // Fills from the right, lowest four bits first: 0x1F puts F at index 7 and 1 at index 6, and
    // the rest stay 0.
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = UpperDigits[word & 0xF];
        word >>= 4;
    }
    return text;
}
