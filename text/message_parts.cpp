// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/message_parts.h"

#include <charconv>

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
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string MebibyteText(double bytes) {
    // Room for any double in fixed notation with one decimal.
    char text[320];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, bytes / static_cast<double>(Mebibyte),
                      std::chars_format::fixed, 1);
    return {text, end.ptr};
}
