// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/number_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "text/natural.h"

namespace {

constexpr int Precision = 15;
constexpr uint64_t TenTo14 = 100'000'000'000'000;
constexpr uint64_t TenTo15 = 10 * TenTo14;
constexpr uint64_t TenTo16 = 10 * TenTo15;
constexpr uint64_t TenTo17 = 10 * TenTo16;
constexpr uint32_t FiveTo13 = 1'220'703'125;

// |value| = significand * 2^exponent, the significand odd.
struct Binary {
    uint64_t significand;
    int64_t exponent;
};

// The first 16 digits of the exact decimal expansion, zero-filled, and E with
// |value| = 0.d1d2... * 10^E.
struct Leading {
    uint64_t digits;
    int64_t exponent;
};

// An unsigned integer in base 10^9, least significant limb first, so its decimal digits read
// off directly.
class DecimalInteger {
  public:
    explicit DecimalInteger(uint64_t value) {
        do {
            limbs_.push_back(static_cast<uint32_t>(value % Base));
            value /= Base;
        } while (value != 0);
    }

    // factor below 2^31 keeps factor * (10^9 - 1) + carry within 64 bits.
    void Multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            const uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product % Base);
            carry = product / Base;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % Base));
            carry /= Base;
        }
    }

    int64_t DigitCount() const {
        int64_t count = static_cast<int64_t>(limbs_.size() - 1) * int64_t{LimbDigits};
        for (uint32_t top = limbs_.back(); top != 0; top /= 10) {
            ++count;
        }
        return count;
    }

    uint64_t First16Digits() const {
        std::string digits = std::to_string(limbs_.back());
        for (size_t i = limbs_.size() - 1; i > 0 && digits.size() < 16; --i) {
            const std::string limb = std::to_string(limbs_[i - 1]);
            digits.append(LimbDigits - limb.size(), '0');
            digits += limb;
        }
        digits.resize(16, '0');
        return std::stoull(digits);
    }

  private:
    static constexpr uint32_t Base = 1'000'000'000;
    static constexpr size_t LimbDigits = 9;
    std::vector<uint32_t> limbs_;
};

void MultiplyByPowerOfFive(DecimalInteger& n, int64_t exponent) {
    for (; exponent >= 13; exponent -= 13) {
        n.Multiply(FiveTo13);
    }
    for (; exponent > 0; --exponent) {
        n.Multiply(5);
    }
}

int DigitCount(uint64_t n) {
    int count = 0;
    for (; n != 0; n /= 10) {
        ++count;
    }
    return count;
}

// For exponents from -64 up the whole expansion is an integer of moderate size: M * 2^b, or
// M * 5^k / 10^k for b = -k.
Leading LeadingOfShortExpansion(Binary b) {
    DecimalInteger exact(b.significand);
    int64_t powerOfTen = 0;
    if (b.exponent >= 0) {
        int64_t shift = b.exponent;
        for (; shift >= 30; shift -= 30) {
            exact.Multiply(uint32_t{1} << 30);
        }
        exact.Multiply(uint32_t{1} << shift);
    } else {
        MultiplyByPowerOfFive(exact, -b.exponent);
        powerOfTen = b.exponent;
    }
    return {exact.First16Digits(), exact.DigitCount() + powerOfTen};
}

// For exponents b = -k below -64 (so |value| < 1) the full expansion M * 5^k would run to
// thousands of digits. Instead, for p >= 0, floor(|value| * 10^p) = floor(M * 5^p / 2^(k - p)),
// and only the p that leaves 16 or 17 digits is needed.
Leading LeadingOfLongExpansion(Binary b, int binaryExponent) {
    // |value| lies in [2^(e-1), 2^e), so E is this estimate or one more; a slip of the estimate
    // only costs another round.
    const long double log10Of2 = 0.301029995663981195213738894724493027L;
    int64_t p = 15 - static_cast<int64_t>(std::floor((binaryExponent - 1) * log10Of2));
    for (;;) {
        Natural n(b.significand);
        n.MultiplyByPowerOfFive(p);
        uint64_t scaled = 0;
        const bool fits = n.ShiftedRight(static_cast<uint64_t>(-b.exponent - p), scaled);
        if (!fits || scaled >= TenTo17) {
            --p;
        } else if (scaled < TenTo15) {
            ++p;
        } else {
            const int digits = DigitCount(scaled);
            // Dropping the 17th digit by integer division keeps the floor exact.
            return {digits == 17 ? scaled / 10 : scaled, digits - p};
        }
    }
}

// The digits d1...dn (n <= 15, no trailing zeros) and E with |value| = 0.d1...dn * 10^E after
// rounding the exact value at the 16th digit, 5 and up away from zero, for the nonzero
// |value| = b, which lies in [2^(binaryExponent - 1), 2^binaryExponent).
void RoundedDigits(Binary b, int binaryExponent, std::string& digits, int64_t& exponent) {
    while ((b.significand & 1) == 0) {
        b.significand >>= 1;
        ++b.exponent;
    }
    const Leading leading =
        b.exponent >= -64 ? LeadingOfShortExpansion(b) : LeadingOfLongExpansion(b, binaryExponent);

    uint64_t rounded = leading.digits / 10 + (leading.digits % 10 >= 5 ? 1 : 0);
    exponent = leading.exponent;
    if (rounded == TenTo15) {
        // 0.999...95 became 1.0: one digit more in front.
        rounded = TenTo14;
        ++exponent;
    }
    digits = std::to_string(rounded);
    digits.erase(digits.find_last_not_of('0') + 1);
}

// The text of a finite nonzero value from its rounded digits.
std::string Layout(bool negative, const Binary& b, int binaryExponent,
                   std::string_view decimalSeparator) {
    std::string digits;
    int64_t exponent = 0;
    RoundedDigits(b, binaryExponent, digits, exponent);
    const auto count = static_cast<int64_t>(digits.size());

    std::string text = negative ? "-" : "";
    if (exponent >= -3 && exponent <= Precision) {
        if (exponent > 0) {
            if (count <= exponent) {
                text += digits;
                text.append(static_cast<size_t>(exponent - count), '0');
            } else {
                text.append(digits, 0, static_cast<size_t>(exponent));
                text += decimalSeparator;
                text.append(digits, static_cast<size_t>(exponent));
            }
        } else {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<size_t>(-exponent), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    }
    return text;
}

}  // namespace

#if HAVE_X87_LONG_DOUBLE
std::string FormatGeneral(long double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0";
    }
    int binaryExponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &binaryExponent);
    // The fraction lies in [0.5, 1), so scaling by 2^64 gives the whole significand exactly.
    const Binary b{static_cast<uint64_t>(std::ldexp(fraction, 64)), int64_t{binaryExponent} - 64};
    return Layout(value < 0, b, binaryExponent, decimalSeparator);
}
#endif

std::string FormatGeneral(const SoftExtended& value, std::string_view decimalSeparator) {
    const uint64_t significand = value.Significand();
    if (value.BiasedExponent() == SoftExtended::MaxBiasedExponent) {
        if (significand != SoftExtended::IntegerBit) {
            return "NAN";
        }
        return value.Negative() ? "-INF" : "INF";
    }
    if (value.BiasedExponent() != 0 && (significand & SoftExtended::IntegerBit) == 0) {
        return "NAN";  // an unnormal, which the x87 unit refuses as an operand
    }
    if (significand == 0) {
        return "0";
    }
    // significand * 2^(biased - bias - 63), subnormals taking the smallest exponent.
    const int32_t unit = std::max<int32_t>(value.BiasedExponent(), 1) - SoftExtended::Bias - 63;
    const int binaryExponent = static_cast<int>(std::bit_width(significand)) + unit;
    return Layout(value.Negative(), Binary{significand, unit}, binaryExponent, decimalSeparator);
}

std::string FormatGeneral(double value, std::string_view decimalSeparator) {
#if HAVE_X87_LONG_DOUBLE
    return FormatGeneral(static_cast<long double>(value), decimalSeparator);
#else
    unsigned conditions = 0;  // only a signalling NaN raises one, and it prints as NAN anyway
    return FormatGeneral(SoftExtended::FromDouble(value, conditions), decimalSeparator);
#endif
}
