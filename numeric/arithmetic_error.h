// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The error the quotient sine routine raises when the floating-point unit reports an invalid
// operation, a division by zero or an overflow. what() is exactly the message the window shows;
// the field is named by the caller that knows it (the math panel: x when x itself does not fit
// a double), and is None for the calculation's own errors.

#include <string>

#include "numeric/field_at_fault.h"

class ArithmeticError : public FieldError {
  public:
    explicit ArithmeticError(const std::string& message, FieldAtFault atFault = {})
        : FieldError(message, atFault) {}
};

// The three messages.
inline constexpr char InvalidOperationMessage[] = "Invalid floating point operation";
inline constexpr char DivisionByZeroMessage[] = "Floating point division by zero";
inline constexpr char OverflowMessage[] = "Floating point overflow";
