// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Names in messages, quoted so that a shell reads them back as the same bytes and a terminal
// shows them without acting on them.

#include "cli/shell_quote.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

TEST(ShellQuoted, QuotesAsGnuToolsDo) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"notes.txt", "'notes.txt'"},
        {"a b", "'a b'"},
        {"", "''"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // UTF-8 stays as it is
        {"it's", "\"it's\""},
        {"it's!x", "'it'\\''s!x'"},  // bash would expand a "!" between double quotes
        {"it's $HOME", "'it'\\''s $HOME'"},
        {"'", "\"'\""},
        {"no\033[31mpe", "'no'$'\\033''[31mpe'"},
        {"a\tb\n", "'a'$'\\t''b'$'\\n'"},
        {"\n", "$'\\n'"},
        {"caf\xe9", "'caf'$'\\351'"},  // Latin-1: no UTF-8 character
        {"x\xc2\x9b"
         "1m",
         "'x'$'\\302\\233''1m'"},  // C1 control sequence introducer
        {"it's\n", "'it'\\''s'$'\\n'"},
        {"\x7f", "$'\\177'"},
        // A direction override or isolate would show the rest of the message reversed.
        {"invoice\u202Efdp.exe", "'invoice'$'\\342\\200\\256''fdp.exe'"},
        {"a\u2066b\u2069", "'a'$'\\342\\201\\246''b'$'\\342\\201\\251'"},
    };
    for (const auto& [name, quoted] : cases) {
        EXPECT_EQ(ShellQuoted(name), quoted) << name;
    }
}

// What bash reads back from a quoted name is the name, byte for byte.
TEST(ShellQuoted, BashReadsTheSameBytesBack) {
    std::string all;
    for (int c = 1; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    for (const std::string& name :
         {all, std::string("a'b\"c$d`e\\f!g"), std::string("\x1b]0;t\x07")}) {
        const std::string command = "printf %s " + ShellQuoted(name);
        FILE* shell = popen(
            ("bash -c \"$(cat <<'QUOTED_END'\n" + command + "\nQUOTED_END\n)\"").c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string back;
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, shell)) > 0) {
            back.append(buffer, got);
        }
        EXPECT_EQ(pclose(shell), 0);
        EXPECT_TRUE(back == name) << ShellQuoted(name);
    }
}

}  // namespace
