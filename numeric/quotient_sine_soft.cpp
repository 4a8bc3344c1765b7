// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The quotient sine chain on SoftExtended: the routine of processors without the x87 unit.

#include "numeric/arithmetic_error.h"
#include "numeric/extended.h"
#include "numeric/quotient_sine.h"

namespace {

// Throws for the conditions a step raised, in the x87 unit's priority order.
void EndStep(unsigned conditions) {
    if ((conditions & ConditionInvalid) != 0) {
        throw ArithmeticError(InvalidOperationMessage);
    }
    if ((conditions & ConditionDivisionByZero) != 0) {
        throw ArithmeticError(DivisionByZeroMessage);
    }
    if ((conditions & ConditionOverflow) != 0) {
        throw ArithmeticError(OverflowMessage);
    }
}

}  // namespace

double SoftQuotientOfSquare(double x, int64_t y) {
    // Step 1. The exact square has at most 106 bits; it is rounded to 64, then to 53.
    unsigned conditions = 0;
    const SoftExtended factor = SoftExtended::FromDouble(x, conditions);
    const double t = ToDouble(Multiply(factor, factor, conditions), conditions);
    EndStep(conditions);

    // Step 2. Both operands are exact in the 64-bit significand, even y = INT64_MIN.
    const SoftExtended dividend = SoftExtended::FromDouble(t, conditions);
    const double q = ToDouble(Divide(dividend, SoftExtended::FromInt64(y), conditions), conditions);
    EndStep(conditions);
    return q;
}

SoftExtended SoftSinOfQuotient(double x, int64_t y) {
    const double q = SoftQuotientOfSquare(x, y);
    // Step 3.
    unsigned conditions = 0;
    const SoftExtended sine = Sine(SoftExtended::FromDouble(q, conditions), conditions);
    EndStep(conditions);
    return sine;
}

double RoundToDouble(SoftExtended v) {
    unsigned conditions = 0;
    const double rounded = ToDouble(v, conditions);
    EndStep(conditions);
    return rounded;
}

#if !HAVE_X87_LONG_DOUBLE
double QuotientOfSquare(double x, int64_t y) {
    return SoftQuotientOfSquare(x, y);
}

Extended SinOfQuotient(double x, int64_t y) {
    return SoftSinOfQuotient(x, y);
}
#endif
