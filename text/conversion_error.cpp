#include "text/conversion_error.h"

#include "text/characters.h"

namespace {

std::string Quoted(std::string_view shown, std::string_view tail) {
    return "'" + VisibleText(shown) + "'" + std::string(tail);
}

}  // namespace

ConversionError InvalidIntegerError(std::string_view shown) {
    return ConversionError(Quoted(shown, " is not a valid integer value"));
}

ConversionError InvalidFloatError(std::string_view shown) {
    return ConversionError(Quoted(shown, " is not a valid floating point value"));
}
