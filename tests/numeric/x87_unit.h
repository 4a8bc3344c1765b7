// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The x87 unit's own side of a comparison with SoftExtended, for the tests and the fuzz target
// that check one against the other. The sources that include it are compiled so that the
// unit's operations stay between the flag calls around them (no fast math, rounding and
// trapping math on).

#include <cfenv>

#include "numeric/extended.h"

#if HAVE_X87_LONG_DOUBLE

// Keeps the unit's operations between the flag calls around them (as in quotient_sine.cpp).
template <typename T>
inline void Pin(T& v) {
    asm volatile("" : "+m"(v) : : "memory");
}

// The invalid, division-by-zero and overflow flags the unit raised since they were cleared, as
// SoftExtended's conditions.
inline unsigned UnitConditions() {
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    return ((raised & FE_INVALID) != 0 ? ConditionInvalid : 0U) |
           ((raised & FE_DIVBYZERO) != 0 ? ConditionDivisionByZero : 0U) |
           ((raised & FE_OVERFLOW) != 0 ? ConditionOverflow : 0U);
}

#endif
