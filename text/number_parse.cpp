// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/number_parse.h"

#include <locale.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/conversion_error.h"
#include "text/hex.h"
#include "text/natural.h"

#if HAVE_X87_LONG_DOUBLE
static_assert(std::numeric_limits<long double>::digits == 64,
              "the float parse expects the x87 extended format");
#endif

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

#if HAVE_X87_LONG_DOUBLE
locale_t CLocale() {
    // Qt sets the process's C locale, so the conversion gets a fixed one of its own.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}
#endif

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

// The number a float text spells, or ConversionError: value = 0.digits * 10^point, where
// digits has no leading zeros (none at all for zero); past KeptDigits, a final 1 stands for
// the nonzero digits dropped.
struct DecimalValue {
    bool negative = false;
    std::string digits;
    int64_t point = 0;
};

DecimalValue ScanFloat(std::string_view text, std::string_view decimalSeparator) {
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
    DecimalValue value;
    value.negative = negative;
    if (mantissa.digits.empty()) {
        return value;
    }
    value.digits = std::move(mantissa.digits);
    if (mantissa.droppedNonzero) {
        value.digits.push_back('1');
    }
    value.point = mantissa.point + exponent;
    if (value.point > ExponentClamp) {
        value.point = ExponentClamp;
    } else if (value.point < -ExponentClamp) {
        value.point = -ExponentClamp;
    }
    return value;
}

// floor(dividend / divisor) where it is below 2^QuotientBits; the dividend becomes the remainder.
constexpr int QuotientBits = 67;

Natural DivideShort(Natural& dividend, const Natural& divisor) {
    Natural shifted = divisor;
    shifted.ShiftLeft(QuotientBits - 1);
    Natural quotient;
    for (int bit = QuotientBits - 1; bit >= 0; --bit) {
        quotient.ShiftLeft(1);
        if (dividend >= shifted) {
            dividend.Subtract(shifted);
            quotient.MultiplyAdd(1, 1);
        }
        shifted.ShiftRightOne();
    }
    return quotient;
}

// The largest and smallest decimal exponents that can still give a finite nonzero value: at
// 10^4933 and above everything overflows, below 10^-4951 (under half the smallest subnormal,
// 3.6e-4951) everything rounds to zero.
constexpr int64_t LargestPoint = 4933;
constexpr int64_t SmallestPoint = -4950;

}  // namespace

#if HAVE_X87_LONG_DOUBLE
long double ParseExtended(std::string_view text, std::string_view decimalSeparator) {
    const DecimalValue value = ScanFloat(text, decimalSeparator);
    const bool negative = value.negative;
    if (value.digits.empty()) {
        return negative ? -0.0L : 0.0L;
    }
    // Rebuilt as "<integer digits>e<power>", which reads the same in every locale.
    std::string normalized = value.digits;
    const auto digitCount = static_cast<int64_t>(normalized.size());
    normalized += 'e';
    normalized += std::to_string(value.point - digitCount);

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
#endif

SoftExtended ParseSoftExtended(std::string_view text, std::string_view decimalSeparator) {
    const DecimalValue value = ScanFloat(text, decimalSeparator);
    if (value.digits.empty() || value.point < SmallestPoint) {
        return SoftExtended::FromBits(value.negative, 0, 0);
    }
    if (value.point > LargestPoint) {
        throw InvalidFloatError(text);
    }
    // value = n * 10^power = n * 5^power * 2^power.
    Natural n = Natural::FromDecimal(value.digits);
    const int64_t power = value.point - static_cast<int64_t>(value.digits.size());
    uint64_t high = 0;
    uint64_t low = 0;
    bool sticky = false;
    int64_t exponent = 0;  // of the top bit
    if (power >= 0) {
        n.MultiplyByPowerOfFive(power);
        n.Leading(high, low, sticky);
        exponent = n.BitLength() - 1 + power;
    } else {
        // n / 5^-power, scaled by 2^scale so that the quotient has 66 or 67 bits: the 64 kept,
        // the rounding bit and more, with the remainder telling whether anything follows.
        Natural divisor(1);
        divisor.MultiplyByPowerOfFive(-power);
        const int64_t scale = QuotientBits - 1 - (n.BitLength() - divisor.BitLength());
        if (scale > 0) {
            n.ShiftLeft(scale);
        } else {
            divisor.ShiftLeft(-scale);
        }
        const Natural quotient = DivideShort(n, divisor);
        quotient.Leading(high, low, sticky);
        sticky = !n.IsZero();
        exponent = quotient.BitLength() - 1 + power - scale;
    }
    unsigned conditions = 0;
    const SoftExtended rounded =
        RoundedExtended(value.negative, high, low, sticky, exponent, conditions);
    if ((conditions & ConditionOverflow) != 0) {
        throw InvalidFloatError(text);
    }
    return rounded;
}

#if !HAVE_X87_LONG_DOUBLE
Extended ParseExtended(std::string_view text, std::string_view decimalSeparator) {
    return ParseSoftExtended(text, decimalSeparator);
}
#endif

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
