// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// sin(x² / y) in radians, through a fixed chain of precisions: every step works with the
// 64-bit significand of the x87 extended format, and the square and the quotient are each
// rounded to double before they are used. The floating-point unit decides the errors: each
// step runs with the exception flags cleared, and an invalid operation, a division by zero or
// an overflow raised by it throws ArithmeticError; underflow and inexact pass silently.
// On x86 the chain runs on the x87 unit, and the exception flags are cleared and left as the
// last step leaves them; elsewhere it runs on SoftExtended, which gives the same results and
// conditions without touching the flags.

#include <cstdint>

#include "numeric/extended.h"

// Steps 1 and 2 of the routine: t = x × x rounded to 64 bits, then to double ("Floating point
// overflow" if it is beyond the double range); q = t / y with y taken exactly, rounded to 64
// bits, then to double ("Floating point division by zero" for t != 0, y = 0; "Invalid floating
// point operation" for t = 0, y = 0, which includes an x whose square underflows to zero).
double QuotientOfSquare(double x, int64_t y);

// sin(QuotientOfSquare(x, y)) from the C library's sine, which reduces any finite argument
// exactly, so quotients of 2^63 and more get their true sine. An infinite x ends in "Invalid
// floating point operation" (the sine of infinity); a quiet NaN x gives a NaN and no error.
Extended SinOfQuotient(double x, int64_t y);

// v rounded to the nearest double (ties to even); "Floating point overflow" if the rounded
// value is beyond the double range. NaN stays NaN. The window's rounding of the parsed x and of
// the result.
double RoundToDouble(Extended v);

// The chain on SoftExtended, which the two above run where long double is not the x87 format;
// on x86 it is there to be compared with the unit. The sine is the binary128 one rounded to 64
// bits, which can differ from the x87 sinl in the last bit (sinl is faithful, not always
// correctly rounded).
double SoftQuotientOfSquare(double x, int64_t y);
SoftExtended SoftSinOfQuotient(double x, int64_t y);
#if HAVE_X87_LONG_DOUBLE
double RoundToDouble(SoftExtended v);
#endif
