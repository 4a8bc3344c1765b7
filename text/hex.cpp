#include "text/hex.h"

#include "text/conversion_error.h"

namespace {

constexpr char UpperDigits[] = "0123456789ABCDEF";

// The shared reading of "$" + text; false when the text is not 1 or more digits up to FFFFFFFF.
bool ReadHexWord(std::string_view text, uint32_t& value) {
    if (text.empty()) {
        return false;
    }
    uint32_t result = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || (result >> 28) != 0) {
            return false;
        }
        result = (result << 4) | static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

std::string WithDollar(std::string_view text) {
    std::string shown = "$";
    shown += text;
    return shown;
}

}  // namespace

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
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const std::string_view pair = text.substr(i, 2);
        uint32_t value = 0;
        if (!ReadHexWord(pair, value)) {
            throw InvalidIntegerError(WithDollar(pair));
        }
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

std::string BytesToHex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(UpperDigits[b >> 4]);
        text.push_back(UpperDigits[b & 0xF]);
    }
    return text;
}

uint32_t ParseHexWord(std::string_view text) {
    uint32_t value = 0;
    if (!ReadHexWord(text, value)) {
        throw InvalidIntegerError(WithDollar(text));
    }
    return value;
}

std::string FormatHexWord(uint32_t word) {
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = UpperDigits[word & 0xF];
        word >>= 4;
    }
    return text;
}
