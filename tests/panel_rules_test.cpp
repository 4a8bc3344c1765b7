// What both faces show, from the one place that says it: the error box's stop, the math
// panel's chain with its errors, the vector rows and their verdict, the sentences about bytes
// a job left as they were.

#include "panels/panel_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "numeric/arithmetic_error.h"
#include "text/conversion_error.h"

namespace {

TEST(PanelRulesTest, ErrorBoxEndsTheTextWithOneStop) {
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

// The whole chain, with both separators; its digits are the math table's concern.
TEST(PanelRulesTest, MathPanelResultIsTheChainsText) {
    EXPECT_EQ(MathPanelResult("743312921.2573", "-1344567890123456789", "."), "-0.399455815905235");
    EXPECT_EQ(MathPanelResult("743312921,2573", "-1344567890123456789", ","), "-0,399455815905235");
    EXPECT_EQ(MathPanelResult("0", "-5", "."), "0");
    EXPECT_THROW(MathPanelResult("1", "0", "."), ArithmeticError);
    EXPECT_THROW(MathPanelResult("1.5", "2", ","), ConversionError);
    EXPECT_THROW(MathPanelResult("1", "9223372036854775808", "."), ConversionError);
}

// Every row loaded as the panel loads it encrypts to its expected text, and only that text is
// a match.
TEST(PanelRulesTest, EveryVectorRowMatchesItsExpectedCiphertext) {
    for (const TestVectorStruct& row : TestVectors) {
        SCOPED_TRACE(row.Name);
        const VectorRowTexts texts = LoadVectorRow(row);
        const std::array<std::string_view, 4> words{texts.Key.Words[0], texts.Key.Words[1],
                                                    texts.Key.Words[2], texts.Key.Words[3]};
        const std::string cipher = TransformHexBlock(texts.PlainText, words, DirectionEncrypt);
        EXPECT_EQ(VectorVerdict(cipher, texts.ExpectedCiphertext), "MATCH");
        EXPECT_EQ(VectorVerdict(cipher + "00", texts.ExpectedCiphertext), "FAILURE");
        EXPECT_EQ(texts.PlainText.find_first_of("abcdef"), std::string::npos);
    }
}

TEST(PanelRulesTest, UntransformedSentences) {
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
