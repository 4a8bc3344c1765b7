#pragma once

#include <string>

// The message `run` throws as an `Error`, or "" when it throws nothing. Any other exception
// escapes and fails the test.
template <typename Error, typename Run>
std::string ThrownMessage(Run run) {
    try {
        run();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}
