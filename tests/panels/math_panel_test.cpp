// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The math panel's rule both faces show: the chain's text, its errors, and the field each
// refusal is about, in the order the fields are read (x before y).

#include "panels/math_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "numeric/arithmetic_error.h"
#include "tests/refusal.h"
#include "text/conversion_error.h"

namespace {

// The whole chain, with both separators; its digits are the math table's concern.
TEST(MathPanelTest, MathPanelResultIsTheChainsText) {
    EXPECT_EQ(MathPanelResult("743312921.2573", "-1344567890123456789", "."), "-0.399455815905235");
    EXPECT_EQ(MathPanelResult("743312921,2573", "-1344567890123456789", ","), "-0,399455815905235");
    EXPECT_EQ(MathPanelResult("0", "-5", "."), "0");
    EXPECT_THROW(MathPanelResult("1", "0", "."), ArithmeticError);
    EXPECT_THROW(MathPanelResult("1.5", "2", ","), ConversionError);
    EXPECT_THROW(MathPanelResult("1", "9223372036854775808", "."), ConversionError);
}

// Each refusal names the field the faces put the caret in: the first field read that is at
// fault, and no field for the calculation's own errors.
TEST(MathPanelTest, EachRefusalNamesTheFieldAtFault) {
    const std::string notFloat = "'abc' is not a valid floating point value";
    const std::string notInteger = "'y' is not a valid integer value";
    struct Case {
        const char* x;
        const char* y;
        Refusal refusal;
    };
    const Case cases[] = {
        {"abc", "5", {notFloat, {Field::X}}},
        {"1", "y", {notInteger, {Field::Y}}},
        {"abc", "y", {notFloat, {Field::X}}},
        {"abc", "0", {notFloat, {Field::X}}},
        // x itself does not fit a double: read (and rounded) before y is looked at.
        {"1e400", "1", {"Floating point overflow", {Field::X}}},
        {"1e400", "y", {"Floating point overflow", {Field::X}}},
        {"1e400", "0", {"Floating point overflow", {Field::X}}},
        // The calculation's own errors are about no one field.
        {"1e200", "1", {"Floating point overflow", {}}},
        {"1", "0", {"Floating point division by zero", {}}},
        {"0", "0", {"Invalid floating point operation", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        EXPECT_EQ(RefusalOf<FieldError>([&] { MathPanelResult(c.x, c.y, "."); }), c.refusal);
    }
}

}  // namespace
