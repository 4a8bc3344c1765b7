#pragma once
// The error the quotient sine routine raises when the floating-point unit reports an invalid
// operation, a division by zero or an overflow. what() is exactly the message the window shows.

#include <stdexcept>
#include <string>

class ArithmeticError : public std::runtime_error {
  public:
    explicit ArithmeticError(const std::string& message) : std::runtime_error(message) {}
};

// The three messages.
inline constexpr char InvalidOperationMessage[] = "Invalid floating point operation";
inline constexpr char DivisionByZeroMessage[] = "Floating point division by zero";
inline constexpr char OverflowMessage[] = "Floating point overflow";
