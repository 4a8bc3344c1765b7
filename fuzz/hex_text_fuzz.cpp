// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Hexadecimal bytes and key words, trimming and upper-casing, on arbitrary bytes: each result
// is checked against a direct reading of the rules, and each error against its exact message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/text_rules.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/hex.h"

namespace {

void CheckHexToBytes(std::string_view text) {
    const std::optional<std::string> badPair = FirstBadHexPair(text);
    std::string bytes;
    try {
        bytes = HexToBytes(text);
    } catch (const ConversionError& e) {
        FUZZ_CHECK(badPair);
        FUZZ_CHECK(MessageIs(e, HexIntegerMessage(*badPair)));
        return;
    }
    FUZZ_CHECK(!badPair);
    // Every pair is two ASCII digits, so only a last unpaired character may be longer.
    FUZZ_CHECK(bytes.size() == CharactersOf(text).size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int value = HexDigitOf(text[2 * i]) * 16 + HexDigitOf(text[2 * i + 1]);
        FUZZ_CHECK(static_cast<unsigned char>(bytes[i]) == value);
    }
    // Back to text: the same digits up to case, less a last unpaired one.
    FUZZ_CHECK(BytesToHex(bytes) == UpperAscii(text.substr(0, 2 * bytes.size())));
}

void CheckBytesToHex(std::string_view bytes) {
    const std::string text = BytesToHex(bytes);
    FUZZ_CHECK(text.size() == 2 * bytes.size());
    FUZZ_CHECK(IsUpperHexText(text));
    FUZZ_CHECK(HexToBytes(text) == bytes);
}

void CheckFormattedWord(uint32_t word, const std::string& formatted) {
    FUZZ_CHECK(formatted.size() == 8 && IsUpperHexText(formatted));
    FUZZ_CHECK(ParseHexWord(formatted) == word);
}

void CheckParseHexWord(std::string_view text) {
    const std::optional<uint32_t> expected = HexWordOf(text);
    uint32_t word = 0;
    try {
        word = ParseHexWord(text);
    } catch (const ConversionError& e) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(MessageIs(e, HexIntegerMessage(text)));
        return;
    }
    FUZZ_CHECK(expected && word == *expected);
    const std::string formatted = FormatHexWord(word);
    CheckFormattedWord(word, formatted);
    // The typed digits, upper-cased, with exactly as many zeros in front as make eight.
    const size_t firstSignificant = text.find_first_not_of('0');
    const std::string typed =
        firstSignificant == std::string_view::npos ? "" : UpperAscii(text.substr(firstSignificant));
    FUZZ_CHECK(formatted == std::string(8 - typed.size(), '0') + typed);
}

void CheckTrim(std::string_view text) {
    const std::string trimmed = Trim(text);
    FUZZ_CHECK(Trim(trimmed) == trimmed);
    FUZZ_CHECK(trimmed.empty() ||
               (!IsTrimmedByte(trimmed.front()) && !IsTrimmedByte(trimmed.back())));
    // Only bytes 0 to 32 were dropped, and only at the ends.
    FUZZ_CHECK(trimmed == TrimmedView(text));
}

void CheckUpperCase(std::string_view text) {
    const std::string upper = UpperCase(text);
    FUZZ_CHECK(upper == UpperAscii(text));
    FUZZ_CHECK(UpperCase(upper) == upper);
    FUZZ_CHECK(Trim(upper) == UpperCase(Trim(text)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckHexToBytes(text);
    CheckBytesToHex(text);
    CheckParseHexWord(text);
    const uint32_t word = FuzzInput(data, size).U32();
    CheckFormattedWord(word, FormatHexWord(word));
    CheckTrim(text);
    CheckUpperCase(text);
    return 0;
}
