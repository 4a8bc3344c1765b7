/*
 * Hands the message unchanged to std::runtime_error, which stores its own copy for what().
 */
#include "numeric/arithmetic_error.h"

ArithmeticError::ArithmeticError(const std::string& message) : std::runtime_error(message) {}
