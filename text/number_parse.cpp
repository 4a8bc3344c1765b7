#include "text/number_parse.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <string>

#include "text/conversion_error.h"
#include "text/hex.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the float parse expects the x87 extended format");

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every halfway point between two long doubles, and the overflow threshold, has fewer than
// 11600 significant decimal digits, so keeping this many and standing in a single 1 for any
// non-zero rest rounds exactly like the whole text while bounding the conversion's work.
constexpr size_t KeptDigits = 12000;

// Powers of ten far beyond the range (about 10^-4951 to 10^4932 for 12000 digits) all overflow
// or underflow alike, so the final one is clamped to keep the conversion small.
constexpr int64_t ExponentClamp = 100000;

// The written exponent saturates here; no text in memory has this many mantissa digits, so the
// sum with the mantissa's own shift still lands beyond the clamp and cannot overflow.
constexpr int64_t ExponentSaturation = 1'000'000'000'000'000'000;

// The decimal mantissa of the text, scanned once: significant digits (leading zeros dropped,
// at most KeptDigits plus a sticky 1) and the power of ten of the digit point in front of them.
struct Mantissa {
    std::string digits;
    bool droppedNonzero = false;
    int64_t point = 0;  // value = 0.digits * 10^point
    size_t count = 0;   // mantissa digits seen, zeros included

    void Add(char c, bool integerPart) {
        ++count;
        if (digits.empty() && c == '0') {
            if (!integerPart) {
                --point;
            }
            return;
        }
        if (integerPart) {
            ++point;
        }
        if (digits.size() < KeptDigits) {
            digits.push_back(c);
        } else if (c != '0') {
            droppedNonzero = true;
        }
    }
};

locale_t CLocale() {
    // Qt sets the process's C locale, so the conversion gets a fixed one of its own.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// Both number parses start the same way: leading blanks, then an optional sign. Moves `i`
// past them and tells whether the sign was a minus.
bool SkipBlanksAndSign(std::string_view text, size_t& i) {
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        return text[i++] == '-';
    }
    return false;
}

}  // namespace

long double ParseExtended(std::string_view text, std::string_view decimalSeparator) {
    const size_t n = text.size();
    size_t i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    Mantissa mantissa;
    while (i < n && IsDigit(text[i])) {
        mantissa.Add(text[i++], true);
    }
    if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
        i += decimalSeparator.size();
        while (i < n && IsDigit(text[i])) {
            mantissa.Add(text[i++], false);
        }
    }
    if (mantissa.count == 0) {
        throw InvalidFloatError(text);
    }
    int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i == n || !IsDigit(text[i])) {
            throw InvalidFloatError(text);
        }
        while (i < n && IsDigit(text[i])) {
            if (exponent < ExponentSaturation / 10) {
                exponent = exponent * 10 + (text[i] - '0');
            }
            ++i;
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    while (i < n && text[i] == ' ') {
        ++i;
    }
    if (i != n) {
        throw InvalidFloatError(text);
    }
    if (mantissa.digits.empty()) {
        return negative ? -0.0L : 0.0L;
    }

    // Rebuilt as "<integer digits>e<power>", which reads the same in every locale.
    std::string normalized = std::move(mantissa.digits);
    if (mantissa.droppedNonzero) {
        normalized.push_back('1');
    }
    int64_t point = mantissa.point + exponent;
    if (point > ExponentClamp) {
        point = ExponentClamp;
    } else if (point < -ExponentClamp) {
        point = -ExponentClamp;
    }
    const auto digitCount = static_cast<int64_t>(normalized.size());
    normalized += 'e';
    normalized += std::to_string(point - digitCount);

    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(0)) {
        throw InvalidFloatError(text);  // only when memory is exhausted
    }
    // Underflow to a subnormal or zero is a valid result; only infinity means out of range.
    char* end = nullptr;
    const long double magnitude = strtold_l(normalized.c_str(), &end, locale);
    if (end != normalized.c_str() + normalized.size() || std::isinf(magnitude)) {
        throw InvalidFloatError(text);
    }
    return negative ? -magnitude : magnitude;
}

int64_t ParseInt64(std::string_view text) {
    const size_t n = text.size();
    size_t i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    uint64_t base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    }
    const uint64_t limit =
        negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (; i < n; ++i, ++digits) {
        // Decimal digits are the hexadecimal ones below ten.
        const int value = HexDigitValue(text[i]);
        if (value < 0 || static_cast<uint64_t>(value) >= base) {
            throw InvalidIntegerError(text);
        }
        const auto digit = static_cast<uint64_t>(value);
        if (magnitude > (limit - digit) / base) {
            throw InvalidIntegerError(text);
        }
        magnitude = magnitude * base + digit;
    }
    if (digits == 0) {
        throw InvalidIntegerError(text);
    }
    // Two's complement negation in unsigned arithmetic covers INT64_MIN without overflow.
    return static_cast<int64_t>(negative ? ~magnitude + 1 : magnitude);
}
