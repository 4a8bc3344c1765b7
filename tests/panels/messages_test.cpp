// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The messages both faces word the same, from the one place that says them: the error box's
// stop and the sentences about bytes a job left as they were.

#include "panels/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PanelMessagesTest, ErrorBoxEndsTheTextWithOneStop) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"'$zz' is not a valid integer value", "'$zz' is not a valid integer value."},
        {"Floating point overflow", "Floating point overflow."},
        // Already closed: "." and "!" sort at or before ".".
        {"Done.", "Done."},
        {"Failure!", "Failure!"},
        {"(a)", "(a)"},
        {"x/", "x/."},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorBoxText(c.message), c.shown);
    }
}

TEST(PanelMessagesTest, UntransformedSentences) {
    struct Case {
        uint64_t input;
        uint64_t untransformed;
        int32_t direction;
        std::string sentence;
    };
    const Case cases[] = {
        {16384, 0, DirectionEncrypt, ""},
        {3, 3, DirectionEncrypt,
         "'a' is not encrypted: a file of 1 to 4 bytes is written as it is"},
        {4, 4, DirectionDecrypt,
         "'a' is copied as it is: a file of 1 to 4 bytes is never encrypted"},
        {16385, 1, DirectionEncrypt,
         "the last byte is not encrypted: a last piece of 1 to 4 bytes is written as it is"},
        {16387, 3, DirectionDecrypt,
         "the last 3 bytes are copied as they are: a last piece of 1 to 4 bytes is never "
         "encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        FileJobReport report;
        report.InputBytes = c.input;
        report.UntransformedBytes = c.untransformed;
        EXPECT_EQ(UntransformedSentence(report, "'a'", c.direction), c.sentence);
    }
}

}  // namespace
