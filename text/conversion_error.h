#pragma once
// The error every text conversion raises when its input does not convert. what() is exactly
// the message the window shows.

#include <stdexcept>
#include <string>
#include <string_view>

class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const std::string& message);
};

// "'<shown>' is not a valid integer value".
ConversionError InvalidIntegerError(std::string_view shown);

// "'<shown>' is not a valid floating point value".
ConversionError InvalidFloatError(std::string_view shown);
