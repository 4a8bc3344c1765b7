#pragma once
// sin(x² / y) in radians, through a fixed chain of precisions: every step works with the
// 64-bit significand of the x87 extended format, and the square and the quotient are each
// rounded to double before they are used. The floating-point unit decides the errors: each
// step runs with the exception flags cleared, and an invalid operation, a division by zero or
// an overflow raised by it throws ArithmeticError; underflow and inexact pass silently.
// The exception flags are cleared and left as the last step leaves them.

#include <cstdint>

// Steps 1 and 2 of the routine: t = x × x rounded to 64 bits, then to double ("Floating point
// overflow" if it is beyond the double range); q = t / y with y taken exactly, rounded to 64
// bits, then to double ("Floating point division by zero" for t != 0, y = 0; "Invalid floating
// point operation" for t = 0, y = 0, which includes an x whose square underflows to zero).
double QuotientOfSquare(double x, int64_t y);

// sin(QuotientOfSquare(x, y)) from the C library's sinl, which reduces any finite argument
// exactly, so quotients of 2^63 and more get their true sine. An infinite x ends in "Invalid
// floating point operation" (the sine of infinity); a quiet NaN x gives a NaN and no error.
long double SinOfQuotient(double x, int64_t y);

// v rounded to the nearest double (ties to even); "Floating point overflow" if the rounded
// value is beyond the double range. NaN stays NaN. The window's rounding of the parsed x and of
// the result.
double RoundToDouble(long double v);
