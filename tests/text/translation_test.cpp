// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "text/translation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Placeholders filled in one pass, in order or by position as a translation may reorder them;
// what is put in is never read again, and nothing else of a translation is a directive.
TEST(FormattedTest, FillsPlaceholdersInOrderOrByPosition) {
    const struct {
        const char* format;
        std::string expected;
    } cases[] = {
        {"cannot open %s: %s", "cannot open 'a%s.txt': denied"},
        {"%2$s, then %1$s", "denied, then 'a%s.txt'"},
        {"100%% of %s", "100% of 'a%s.txt'"},
        {"%d %x %", "%d %x %"},             // no directive but %s
        {"%s %s %s", "'a%s.txt' denied "},  // more places than texts: nothing
        {"%9$s.", "."},
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(Formatted(format, {"'a%s.txt'", "denied"}), expected) << format;
    }
}

// Without a catalogue for the locale (the tests run under C) every text is as written, and ""
// stays "" rather than becoming a catalogue's header.
TEST(TranslatedTest, UnderTheCLocaleTextsStayAsWritten) {
    EXPECT_STREQ(Translated("Success!"), "Success!");
    EXPECT_STREQ(Translated(""), "");
    EXPECT_STREQ(TranslatedPlural("%s byte", "%s bytes", 1), "%s byte");
    EXPECT_STREQ(TranslatedPlural("%s byte", "%s bytes", 0), "%s bytes");
    EXPECT_STREQ(TranslatedPlural("%s byte", "%s bytes", uint64_t{1} << 40), "%s bytes");
}

}  // namespace
