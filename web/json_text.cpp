// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "web/json_text.h"

#include <array>

// Writes JSON as plain text, with no tree in between. JsonString does the escaping that strings
// and member names both go through, and both JsonStrings overloads share JsonArray. JsonObject
// appends each member to its own text, with Add as the single place that puts in commas and
// colons.
std::string JsonString(std::string_view text) {
    constexpr std::array<char, 16> Digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string json = "\"";
    for (const char c : text) {
        // Compared as unsigned, since where char is signed a UTF-8 byte of 0x80 or more would be
        // negative and pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            json += "\\u00";
            json += Digits.at(byte >> 4);
            json += Digits.at(byte & 0x0F);
        } else {
            json += c;
        }
    }
    return json + '"';
}

namespace {

template <typename Texts>
std::string JsonArray(const Texts& texts) {
    std::string json = "[";
    for (const auto& text : texts) {
        if (json.size() > 1) {
            json += ',';
        }
        json += JsonString(text);
    }
    return json + ']';
}

}  // namespace

std::string JsonStrings(std::span<const std::string> texts) {
    return JsonArray(texts);
}

std::string JsonStrings(std::initializer_list<std::string_view> texts) {
    return JsonArray(texts);
}

JsonObject& JsonObject::Add(std::string_view name, std::string_view json) {
    if (text_.size() > 1) {
        text_ += ',';
    }
    text_ += JsonString(name);
    text_ += ':';
    // Goes in unescaped, so the caller must pass complete, valid JSON.
    text_ += json;
    return *this;
}

JsonObject& JsonObject::AddString(std::string_view name, std::string_view text) {
    return Add(name, JsonString(text));
}

JsonObject& JsonObject::AddNumber(std::string_view name, long long value) {
    return Add(name, std::to_string(value));
}

JsonObject& JsonObject::AddBool(std::string_view name, bool value) {
    return Add(name, value ? "true" : "false");
}
