// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The message `run` throws as an `Error`, or "" when it throws nothing. Any other exception
// escapes and fails the test. An error with a Message() (ConversionError) gives that, the
// whole text the window shows, NUL bytes included; any other error gives what().
//
//   EXPECT_EQ(ErrorOf<ConversionError>([&] { ParseInt64(text); }), IntegerError(text));
template <typename Error, typename Run>
std::string ErrorOf(Run run) {
    try {
        run();
    } catch (const Error& e) {
        if constexpr (requires { e.Message(); }) {
            return std::string(e.Message());
        } else {
            return e.what();
        }
    }
    return "";
}
