// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "numeric/sine_mpfr.h"

#include <gmp.h>
#include <mpfr.h>

#include <bit>

namespace {

// The MPFR and GMP variables of one call, cleared whichever way it ends.
struct Scratch {
    mpz_t integer;
    mpfr_t argument;
    mpfr_t sine;
    Scratch() {
        mpz_init(integer);
        mpfr_init2(argument, 64);  // every value of the format, exactly
        mpfr_init2(sine, 113);
    }
    ~Scratch() {
        mpfr_clear(sine);
        mpfr_clear(argument);
        mpz_clear(integer);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

}  // namespace

WideValue Binary128SineByMpfr(SoftExtended finite) {
    Scratch s;
    // significand * 2^(max(biased, 1) - 16383 - 63); the integer goes in by bytes, as an
    // unsigned long has only 32 bits on the processors that need this.
    const uint64_t significand = finite.Significand();
    const int32_t biased = finite.BiasedExponent() == 0 ? 1 : finite.BiasedExponent();
    mpz_import(s.integer, 1, 1, sizeof significand, 0, 0, &significand);
    mpfr_set_z_2exp(s.argument, s.integer, biased - SoftExtended::Bias - 63, MPFR_RNDN);
    if (finite.Negative()) {
        mpfr_neg(s.argument, s.argument, MPFR_RNDN);
    }
    // MPFR's exponent range is far wider than binary128's, and the sine of a nonzero value of
    // the format is never below binary128's smallest normal unless it is the value itself
    // (|x| < 2^-16381), which is exact in binary128's subnormals too: no subnormal rounding is
    // needed.
    mpfr_sin(s.sine, s.argument, MPFR_RNDN);

    // sine = integer * 2^exponent, the integer of at most 113 bits.
    const mpfr_exp_t exponent = mpfr_get_z_2exp(s.integer, s.sine);
    uint64_t words[2] = {0, 0};
    size_t count = 0;
    mpz_export(words, &count, 1, sizeof words[0], 0, 0, s.integer);
    uint64_t high = count == 2 ? words[0] : 0;
    uint64_t low = count == 2 ? words[1] : words[0];
    if (high == 0 && low == 0) {
        // No nonzero value has the sine 0; were it so, RoundedExtended makes these a zero.
        return {finite.Negative(), 0, 0, 0};
    }
    const int bits = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
    const int shift = 128 - bits;
    if (shift >= 64) {
        high = low << (shift - 64);
        low = 0;
    } else if (shift > 0) {
        high = high << shift | low >> (64 - shift);
        low <<= shift;
    }
    return {mpfr_sgn(s.sine) < 0, high, low, int64_t{exponent} + bits - 1};
}
