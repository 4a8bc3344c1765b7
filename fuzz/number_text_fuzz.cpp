// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The math panel's number fields on arbitrary text: the float parse with each decimal
// separator, the signed 64-bit parse, and the general format of a result. Accepted texts are
// checked against a direct reading of the grammar; rejected ones against their exact message.
// On x86 the parse's value is checked against strtold, and the software parse and format that
// other processors run against the x87 ones; elsewhere only the properties are.

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/text_rules.h"
#include "text/conversion_error.h"
#include "text/number_format.h"
#include "text/number_parse.h"

namespace {

constexpr std::string_view Separators[] = {".", ",", "\xD9\xAB"};  // the last is U+066B

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The grammar of the float field; when it matches, `cText` is the same number spelled for
// strtold in the C locale.
bool ReadFloatText(std::string_view text, std::string_view separator, std::string& cText) {
    size_t i = 0;
    auto copyDigits = [&] {
        size_t count = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++count) {
            cText += text[i];
        }
        return count;
    };
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        cText += text[i++];
    }
    size_t mantissaDigits = copyDigits();
    if (text.substr(i).starts_with(separator)) {
        i += separator.size();
        cText += '.';
        mantissaDigits += copyDigits();
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        cText += 'e';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            cText += text[i++];
        }
        if (copyDigits() == 0) {
            return false;
        }
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    return i == text.size();
}

// The grammar and range of the integer field; the magnitude, of either base, must fit the sign.
bool ReadInt64Text(std::string_view text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    uint64_t base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint64_t digit = 0;
        if (IsDigit(c)) {
            digit = static_cast<uint64_t>(c - '0');
        } else if (base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
            digit = static_cast<uint64_t>((c | 0x20) - 'a' + 10);
        } else {
            return false;
        }
        if (__builtin_mul_overflow(magnitude, base, &magnitude) ||
            __builtin_add_overflow(magnitude, digit, &magnitude)) {
            return false;
        }
    }
    const uint64_t limit = uint64_t{1} << 63;
    if (negative ? magnitude > limit : magnitude >= limit) {
        return false;
    }
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

#if LONG_DOUBLE_HOLDS_EXTENDED
// The parse's value as a long double, which holds every value of the format here.
long double AsLongDouble(Extended v) {
#if HAVE_X87_LONG_DOUBLE
    return v;
#else
    return ToLongDouble(v);
#endif
}
#endif

#if HAVE_X87_LONG_DOUBLE
long double ReferenceStrtold(const std::string& cText) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    FUZZ_CHECK(cLocale != static_cast<locale_t>(0));
    char* end = nullptr;
    const long double value = strtold_l(cText.c_str(), &end, cLocale);
    FUZZ_CHECK(end == cText.c_str() + cText.size());
    return value;
}

bool SameValue(long double a, long double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}
#endif

// A formatted result reads back as a value that formats to the same text, within the 15
// digits shown.
void CheckFormat(Extended extended, std::string_view separator) {
    const std::string text = FormatGeneral(extended, separator);
#if LONG_DOUBLE_HOLDS_EXTENDED
    const long double value = AsLongDouble(extended);
    const bool nan = std::isnan(value), infinite = std::isinf(value), zero = value == 0;
    const bool negative = std::signbit(value);
#else
    const bool nan = extended.IsNaN(), infinite = extended.IsInfinite(), zero = extended.IsZero();
    const bool negative = extended.Negative();
#endif
#if HAVE_X87_LONG_DOUBLE
    unsigned conditions = 0;
    FUZZ_CHECK(FormatGeneral(FromLongDouble(value, conditions), separator) == text);
#endif
    if (nan) {
        FUZZ_CHECK(text == "NAN");
        return;
    }
    if (infinite) {
        FUZZ_CHECK(text == (negative ? "-INF" : "INF"));
        return;
    }
    if (zero) {
        FUZZ_CHECK(text == "0");
    }
    Extended again{};
    try {
        again = ParseExtended(text, separator);
    } catch (const ConversionError&) {
        FUZZ_FAIL("a formatted result does not parse");
    }
    FUZZ_CHECK(FormatGeneral(again, separator) == text);
#if LONG_DOUBLE_HOLDS_EXTENDED
    if (std::fabs(value) >= 0x1p-16382L) {  // the format's smallest normal value
        FUZZ_CHECK(std::fabs(AsLongDouble(again) - value) <= std::fabs(value) * 1e-14L);
    }
#endif
}

void CheckParseExtended(std::string_view text, std::string_view separator) {
    std::string cText;
    const bool grammar = ReadFloatText(text, separator, cText);
#if HAVE_X87_LONG_DOUBLE
    const long double reference = grammar ? ReferenceStrtold(cText) : 0;
    const bool inRange = grammar && !std::isinf(reference);
    // The software parse agrees with the x87 one on every text, value and error alike.
    bool softAccepted = true;
    SoftExtended soft;
    try {
        soft = ParseSoftExtended(text, separator);
    } catch (const ConversionError&) {
        softAccepted = false;
    }
    FUZZ_CHECK(softAccepted == inRange);
    unsigned conditions = 0;
    FUZZ_CHECK(!inRange || soft.SameBits(FromLongDouble(reference, conditions)));
#endif
    Extended value{};
    try {
        value = ParseExtended(text, separator);
    } catch (const ConversionError& e) {
        // Refused: bad grammar, or beyond the range.
#if HAVE_X87_LONG_DOUBLE
        FUZZ_CHECK(!inRange);
#endif
        FUZZ_CHECK(MessageIs(e, "'" + VisibleOf(text) + "' is not a valid floating point value"));
        return;
    }
    FUZZ_CHECK(grammar);
#if HAVE_X87_LONG_DOUBLE
    FUZZ_CHECK(inRange && SameValue(value, reference));
#endif
    CheckFormat(value, separator);
}

void CheckParseInt64(std::string_view text) {
    int64_t expected = 0;
    const bool valid = ReadInt64Text(text, expected);
    int64_t value = 0;
    try {
        value = ParseInt64(text);
    } catch (const ConversionError& e) {
        FUZZ_CHECK(!valid);
        FUZZ_CHECK(MessageIs(e, "'" + VisibleOf(text) + "' is not a valid integer value"));
        return;
    }
    FUZZ_CHECK(valid);
    FUZZ_CHECK(value == expected);
    FUZZ_CHECK(ParseInt64(std::to_string(value)) == value);
}

// Any bit pattern of the extended format (significand in bytes 0-7, sign and exponent in 8-9,
// little-endian), with the explicit integer bit made consistent with the exponent, so that only
// the encodings arithmetic produces are formatted.
Extended ExtendedFromBits(const uint8_t* data, size_t size) {
    uint8_t bits[10] = {};
    std::memcpy(bits, data, size < sizeof bits ? size : sizeof bits);
    uint64_t significand = 0;
    for (int i = 7; i >= 0; --i) {
        significand = significand << 8 | bits[i];
    }
    const auto top = static_cast<uint16_t>(bits[8] | bits[9] << 8);
    const auto biased = static_cast<uint16_t>(top & 0x7FFF);
    significand = biased != 0 ? significand | SoftExtended::IntegerBit
                              : significand & ~SoftExtended::IntegerBit;
    const SoftExtended value = SoftExtended::FromBits((top & 0x8000) != 0, biased, significand);
#if HAVE_X87_LONG_DOUBLE
    return ToLongDouble(value);
#else
    return value;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view separator : Separators) {
        CheckParseExtended(text, separator);
    }
    // Formatting the far ends of the range is slow, so each pattern gets one separator.
    const std::string_view separator = Separators[size > 10 ? data[10] % 3 : 0];
    CheckFormat(ExtendedFromBits(data, size), separator);
    CheckParseInt64(text);
    return 0;
}
