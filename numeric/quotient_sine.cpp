// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The quotient sine routine on the x87 unit, for x86; other processors run
// quotient_sine_soft.cpp's.

#include "numeric/quotient_sine.h"

#if HAVE_X87_LONG_DOUBLE

#include <cfenv>
#include <cmath>
#include <limits>

#include "numeric/arithmetic_error.h"

// The chain needs the x87 format: a 64-bit significand and the double's exponent range many
// times over, so x × x of any double and t / y of any int64_t y never overflow before the
// rounding to double. Linux starts every thread in round to nearest with 64-bit x87
// precision, and nothing in the program changes either, so the environment is taken as found.
static_assert(std::numeric_limits<long double>::digits == 64, "needs the x87 80-bit long double");
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);

// This file is compiled with -frounding-math and -ftrapping-math, so the compiler treats the
// arithmetic as depending on, and changing, the floating-point environment; it does not fold
// it. GCC still does not order arithmetic against the <cfenv> calls (it has no
// FENV_ACCESS), which is what Pin is for.

namespace {

constexpr int TrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Makes v opaque at this point: the compiler must assume the empty asm reads and rewrites v in
// memory and touches any other memory, so the arithmetic that produced v happens before it and
// the arithmetic that uses v after it, and neither crosses the <cfenv> calls around it. Storing
// a long double keeps its 64-bit significand; storing a double really rounds it to 53 bits.
template <typename T>
inline void Pin(T& v) {
    asm volatile("" : "+m"(v) : : "memory");
}

void BeginStep() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Throws for the exceptions the step raised, in the x87 unit's priority order.
void EndStep() {
    const int raised = std::fetestexcept(TrappedExceptions);
    if (raised == 0) {
        return;
    }
    if (raised & FE_INVALID) {
        throw ArithmeticError(InvalidOperationMessage);
    }
    if (raised & FE_DIVBYZERO) {
        throw ArithmeticError(DivisionByZeroMessage);
    }
    throw ArithmeticError(OverflowMessage);
}

}  // namespace

double QuotientOfSquare(double x, int64_t y) {
    // Step 1. The exact square has at most 106 bits; it is rounded to 64, then to 53.
    BeginStep();
    Pin(x);
    long double factor = x;  // exact (a signalling NaN raises invalid here)
    Pin(factor);
    long double square = factor * factor;
    Pin(square);
    double t = static_cast<double>(square);
    Pin(t);
    EndStep();

    // Step 2. Both operands are exact in the 64-bit significand, even y = INT64_MIN.
    long double dividend = t;
    long double divisor = static_cast<long double>(y);
    BeginStep();
    Pin(dividend);
    Pin(divisor);
    long double quotient = dividend / divisor;
    Pin(quotient);
    double q = static_cast<double>(quotient);
    Pin(q);
    EndStep();
    return q;
}

long double SinOfQuotient(double x, int64_t y) {
    long double angle = QuotientOfSquare(x, y);
    // Step 3. sinl, not the fsin instruction: fsin returns operands of 2^63 and more unchanged.
    BeginStep();
    Pin(angle);
    long double sine = std::sin(angle);
    Pin(sine);
    EndStep();
    return sine;
}

double RoundToDouble(long double v) {
    BeginStep();
    Pin(v);
    double rounded = static_cast<double>(v);
    Pin(rounded);
    EndStep();
    return rounded;
}

#endif  // HAVE_X87_LONG_DOUBLE
