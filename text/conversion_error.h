#pragma once
// The error every text conversion raises when its input does not convert; what() is exactly
// the message the window shows.

#include <stdexcept>
#include <string>
#include <string_view>

class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;

    // The same text as what().
    std::string Message() const { return what(); }
};

// "'<shown>' is not a valid integer value". Control characters and stray bytes of `shown`
// appear as escapes (VisibleText), so a message never loses or hides what was typed.
ConversionError InvalidIntegerError(std::string_view shown);

// "'<shown>' is not a valid floating point value", `shown` made visible the same way.
ConversionError InvalidFloatError(std::string_view shown);
