// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The few pieces of JSON the binding writes: strings, arrays of strings, and objects built
// member by member. Texts are UTF-8 and pass as they are, with the characters JSON must
// escape escaped (a stray byte stays a byte; the page reads the answer as UTF-8).

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// The strings as a JSON array.
std::string JsonStrings(std::span<const std::string> texts);
std::string JsonStrings(std::initializer_list<std::string_view> texts);

// An object written member by member: Add's value is JSON already (a JsonString, a number).
class JsonObject {
  public:
    JsonObject& Add(std::string_view name, std::string_view json);
    JsonObject& AddString(std::string_view name, std::string_view text);
    JsonObject& AddNumber(std::string_view name, long long value);
    JsonObject& AddBool(std::string_view name, bool value);
    std::string Text() const { return text_ + '}'; }

  private:
    std::string text_ = "{";
};
