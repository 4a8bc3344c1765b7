// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The exact big-integer arithmetic behind the number parse and format: text/ only.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// An unsigned integer in base 2^32, least significant limb first, without leading zero limbs:
// the exact arithmetic of the number parse and format.
class Natural {
  public:
    // Zero gets no limb at all, which is what IsZero and BitLength test for.
    explicit Natural(uint64_t value = 0) {
        for (; value != 0; value >>= 32) {
            limbs_.push_back(static_cast<uint32_t>(value));
        }
    }

    static Natural FromDecimal(std::string_view digits) {
        Natural n;
        // Nine digits at a time; the first group takes what is left over.
        size_t i = 0;
        // With 13 digits the first group has 4 and the next 9: "1234567890123" becomes 1234, then
        // 1234 * 10^9 + 567890123. An empty text skips the loop and gives zero.
        size_t group = digits.size() % 9 == 0 ? 9 : digits.size() % 9;
        while (i < digits.size()) {
            uint32_t value = 0;
            uint32_t scale = 1;
            for (size_t j = 0; j < group; ++j, scale *= 10) {
                value = value * 10 + static_cast<uint32_t>(digits[i + j] - '0');
            }
            n.MultiplyAdd(scale, value);
            i += group;
            group = 9;
        }
        return n;
    }

    // Computes this * factor + addend in place. The carry stays below 2^32, since (2^32 - 1)^2 +
    // (2^32 - 1) still fits 64 bits. The factor must not be 0, which would leave zero limbs on
    // top.
    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& limb : limbs_) {
            const uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry));
        }
    }

    void MultiplyByPowerOfFive(int64_t exponent) {
        // The largest power of five that fits a 32-bit factor, so one pass over the limbs does the
        // work of thirteen.
        constexpr uint32_t FiveTo13 = 1'220'703'125;
        for (; exponent >= 13; exponent -= 13) {
            MultiplyAdd(FiveTo13, 0);
        }
        for (; exponent > 0; --exponent) {
            MultiplyAdd(5, 0);
        }
    }

    void ShiftLeft(int64_t bits) {
        // Zero must stay without limbs; the insert below would give it some.
        if (limbs_.empty() || bits == 0) {
            return;
        }
        const auto words = static_cast<size_t>(bits / 32);
        const auto shift = static_cast<unsigned>(bits % 32);
        // A shift of 0 is skipped because limb >> 32 is undefined for a 32-bit limb. A shift by 70
        // is 6 bits here and two whole limbs below.
        if (shift != 0) {
            uint32_t carry = 0;
            for (uint32_t& limb : limbs_) {
                const uint32_t next = limb >> (32 - shift);
                limb = limb << shift | carry;
                carry = next;
            }
            if (carry != 0) {
                limbs_.push_back(carry);
            }
        }
        limbs_.insert(limbs_.begin(), words, 0);
    }

    void ShiftRightOne() {
        // Going upwards reads each higher limb before it is halved, so its lowest bit is still
        // there to move down.
        for (size_t i = 0; i < limbs_.size(); ++i) {
            const uint32_t next = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
            limbs_[i] = limbs_[i] >> 1 | next << 31;
        }
        Trim();
    }

    int64_t BitLength() const {
        if (limbs_.empty()) {
            return 0;
        }
        // Right only while the top limb is nonzero: 2^32 has limbs 0 and 1, giving 32 + 1 = 33.
        return static_cast<int64_t>(limbs_.size() - 1) * 32 + std::bit_width(limbs_.back());
    }

    bool IsZero() const { return limbs_.empty(); }

    // floor(this / 2^shift) into `result`; false when that does not fit 64 bits.
    bool ShiftedRight(uint64_t shift, uint64_t& result) const {
        const auto limb = [this](uint64_t i) -> uint64_t {
            return i < limbs_.size() ? limbs_[static_cast<size_t>(i)] : 0;
        };
        // A 64-bit window that starts inside a limb touches three limbs. For a shift of 40, word
        // is 1 and bit is 8: limbs 1 and 2 form `low`, and limb 3 supplies the top 8 bits.
        const uint64_t word = shift / 32;
        const unsigned bit = shift % 32;
        const uint64_t low = limb(word) | (limb(word + 1) << 32);
        const uint64_t high = limb(word + 2);
        // The case for bit 0 avoids a shift by 64, which is undefined.
        result = bit == 0 ? low : (low >> bit) | (high << (64 - bit));
        // What remains of the third limb lies above the window. `result` is already written by
        // now, so it means nothing when false is returned.
        if ((high >> bit) != 0) {
            return false;
        }
        for (uint64_t i = word + 3; i < limbs_.size(); ++i) {
            if (limbs_[static_cast<size_t>(i)] != 0) {
                return false;
            }
        }
        return true;
    }

    bool Bit(int64_t i) const {
        const auto word = static_cast<size_t>(i / 32);
        // Positions below 0 or above the top read as 0; Leading relies on this to fill up values
        // shorter than 128 bits.
        return i >= 0 && word < limbs_.size() && ((limbs_[word] >> (i % 32)) & 1) != 0;
    }

    friend bool operator>=(const Natural& a, const Natural& b) {
        // More limbs means a larger value only because there are no leading zero limbs.
        if (a.limbs_.size() != b.limbs_.size()) {
            return a.limbs_.size() > b.limbs_.size();
        }
        for (size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) {
                return a.limbs_[i] > b.limbs_[i];
            }
        }
        // Equal values count as >=, so DivideShort subtracts then too and is left with remainder
        // zero.
        return true;
    }

    // *this - b, where *this >= b.
    void Subtract(const Natural& b) {
        uint64_t borrow = 0;
        for (size_t i = 0; i < limbs_.size(); ++i) {
            // Summed in 64 bits: a limb of FFFFFFFF plus a borrow is 2^32, which must not wrap to
            // 0. The limb then stays as it is and the borrow goes on.
            const uint64_t subtrahend = (i < b.limbs_.size() ? b.limbs_[i] : 0) + borrow;
            borrow = limbs_[i] < subtrahend ? 1 : 0;
            limbs_[i] = static_cast<uint32_t>(limbs_[i] - subtrahend);
        }
        Trim();
    }

    // The top 128 bits, the highest at bit 63 of `high`, and whether any bit below them is set.
    void Leading(uint64_t& high, uint64_t& low, bool& sticky) const {
        // For zero this is -1, so every bit read is 0 and `sticky` stays false.
        const int64_t top = BitLength() - 1;
        high = 0;
        low = 0;
        for (int64_t i = 0; i < 128; ++i) {
            uint64_t& word = i < 64 ? high : low;
            word = word << 1 | (Bit(top - i) ? 1 : 0);
        }
        sticky = false;
        // Looks at bits 0 to top - 128 only: a value of 130 bits has top 129, leaving bits 0 and
        // 1.
        for (int64_t i = 0; i < top - 127 && !sticky; ++i) {
            sticky = Bit(i);
        }
    }

  private:
    // Restores the rule of no leading zero limbs after the steps that can shrink the value.
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) {
            limbs_.pop_back();
        }
    }

    std::vector<uint32_t> limbs_;
};
