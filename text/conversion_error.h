#pragma once
// The error every text conversion raises when its input does not convert. Message() is exactly
// the message the window shows; what() is the same text up to its first NUL byte, which a
// message naming typed text can contain.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const std::string& message);

    const std::string& Message() const noexcept { return *message_; }

  private:
    // Shared so that copying the error, as throwing may, cannot throw.
    std::shared_ptr<const std::string> message_;
};

// "'<shown>' is not a valid integer value".
ConversionError InvalidIntegerError(std::string_view shown);

// "'<shown>' is not a valid floating point value".
ConversionError InvalidFloatError(std::string_view shown);
