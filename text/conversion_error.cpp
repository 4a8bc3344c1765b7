#include "text/conversion_error.h"

namespace {

std::string Quoted(std::string_view shown, std::string_view tail) {
    std::string message;
    message.reserve(shown.size() + tail.size() + 2);
    message += '\'';
    message += shown;
    message += '\'';
    message += tail;
    return message;
}

}  // namespace

ConversionError::ConversionError(const std::string& message)
    : std::runtime_error(message), message_(std::make_shared<const std::string>(message)) {}

ConversionError InvalidIntegerError(std::string_view shown) {
    return ConversionError(Quoted(shown, " is not a valid integer value"));
}

ConversionError InvalidFloatError(std::string_view shown) {
    return ConversionError(Quoted(shown, " is not a valid floating point value"));
}
