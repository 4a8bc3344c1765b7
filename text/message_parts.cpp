// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/message_parts.h"

#include <charconv>
#include <cstdio>

#include "text/characters.h"

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

std::string QuotedVisible(std::string_view name) {
    return Quoted(VisibleText(name));
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // A slash at index 0 is kept, since cutting before it would leave nothing: "/a" gives "/",
    // "a/b" gives "a".
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string MebibyteText(double bytes) {
    const double mebibytes = bytes / static_cast<double>(Mebibyte);
    // Room for any double in fixed notation with one decimal.
    char text[320];
#if XXTEA_HAVE_FLOATING_TO_CHARS
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, mebibytes, std::chars_format::fixed, 1);
    return {text, end.ptr};
#else
    // A standard library without floating-point to_chars (libc++ 13): to_chars with a precision
    // is defined as printf's conversion, whose digits are the same; only printf's decimal point
    // follows the locale, and it is the one character between the digits.
    const int length = std::snprintf(text, sizeof text, "%.1f", mebibytes);
    std::string fixed(text, static_cast<size_t>(length));
    const size_t point = fixed.find_first_not_of("-0123456789");
    if (point != std::string::npos && point + 1 < fixed.size()) {
        fixed.replace(point, fixed.size() - 1 - point, ".");
    }
    return fixed;
#endif
}
