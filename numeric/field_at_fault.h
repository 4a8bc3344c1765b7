// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Which field of a panel an error is about, carried by the error beside its message, so that a
// face puts the caret where the core found the fault and never works it out again. The text
// conversions' errors and the arithmetic errors share it, so it sits below both.

#include <stdexcept>
#include <string>

// The fields the core reads for the panels; None when an error is about no one field (a
// division by zero, say) or when the code that raised it does not know the field.
enum class Field { None, X, Y, BlockText, KeyWord };

struct FieldAtFault {
    Field Kind = Field::None;
    int Index = 0;  // for KeyWord, the word's place, 1 to 4; 0 otherwise

    friend bool operator==(const FieldAtFault&, const FieldAtFault&) = default;
};

inline constexpr FieldAtFault KeyWordAtFault(int place) {
    return {Field::KeyWord, place};
}

// An error whose what() is exactly the message the faces show, with the field it is about.
class FieldError : public std::runtime_error {
  public:
    explicit FieldError(const std::string& message, FieldAtFault atFault = {})
        : std::runtime_error(message), atFault_(atFault) {}

    FieldAtFault AtFault() const { return atFault_; }
    void SetAtFault(FieldAtFault atFault) { atFault_ = atFault; }

  private:
    FieldAtFault atFault_;
};

// Runs `read`, which reads the one field `atFault`, and names that field in any FieldError it
// raises: the conversions below know the text, the caller knows which field it came from.
template <typename Read>
decltype(auto) InField(FieldAtFault atFault, Read&& read) {
    try {
        return read();
    } catch (FieldError& error) {
        error.SetAtFault(atFault);
        throw;
    }
}
