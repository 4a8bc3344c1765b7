// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// What a refusal of the core says: its message and the field it names, as one value a table of
// cases can expect.

#include <ostream>
#include <string>

#include "numeric/field_at_fault.h"

struct Refusal {
    std::string message;
    FieldAtFault atFault;

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

inline const char* FieldName(Field field) {
    switch (field) {
        case Field::None:
            return "no field";
        case Field::X:
            return "x";
        case Field::Y:
            return "y";
        case Field::BlockText:
            return "the block text";
        case Field::KeyWord:
            return "key word";
    }
    return "?";
}

// How a failing expectation shows one.
inline void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << '"' << refusal.message << "\" about " << FieldName(refusal.atFault.Kind);
    if (refusal.atFault.Index != 0) {
        *out << ' ' << refusal.atFault.Index;
    }
}

// The refusal `run` throws as an `Error` (a FieldError), or an empty message and no field when
// it throws nothing. Any other exception escapes and fails the test.
template <typename Error, typename Run>
Refusal RefusalOf(Run run) {
    try {
        run();
    } catch (const Error& e) {
        return {e.what(), e.AtFault()};
    }
    return {};
}
