// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The error every text conversion raises when its input does not convert; what() is exactly
// the message the window shows. A conversion knows the text, not the field it came from: the
// code that reads a panel's fields in their order names the field (InField).

#include <string>
#include <string_view>

#include "numeric/field_at_fault.h"

class ConversionError : public FieldError {
  public:
    using FieldError::FieldError;

    // The same text as what().
    std::string Message() const { return what(); }
};

// "'<shown>' is not a valid integer value". Control characters and stray bytes of `shown`
// appear as escapes (VisibleText), so a message never loses or hides what was typed.
ConversionError InvalidIntegerError(std::string_view shown);

// "'<shown>' is not a valid floating point value", `shown` made visible the same way.
ConversionError InvalidFloatError(std::string_view shown);
