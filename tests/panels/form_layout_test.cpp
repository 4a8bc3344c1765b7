// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/form_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cipher/xxtea.h"

namespace {

// What every face relies on when it lays the form out: names are unique, each reference names
// a control that exists, a panel comes before its controls, and each control lies in its panel.
TEST(FormLayoutTest, TheDescriptionHoldsTogether) {
    std::set<std::string_view> seen;
    for (const FormControl& control : FormControls()) {
        SCOPED_TRACE(std::string(control.Name));
        EXPECT_TRUE(seen.insert(control.Name).second) << "named twice";
        EXPECT_EQ(FindFormControl(control.Name), &control);
        if (control.Kind == ControlKind::Panel) {
            EXPECT_TRUE(control.Panel.empty());
            continue;
        }
        const FormControl* panel = FindFormControl(control.Panel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Kind, ControlKind::Panel);
        EXPECT_TRUE(seen.contains(control.Panel)) << "made before its panel";
        EXPECT_GE(control.Place.X, 0);
        EXPECT_LE(control.Place.X + control.Place.Width, panel->Place.Width);
        EXPECT_LE(control.Place.Y + control.Place.Height, panel->Place.Height);
        if (!control.Buddy.empty()) {
            EXPECT_EQ(control.Kind, ControlKind::Label);
            ASSERT_NE(FindFormControl(control.Buddy), nullptr);
        }
    }
    std::set<std::string_view> tabbed;
    for (const std::string_view name : FormTabOrder()) {
        EXPECT_NE(FindFormControl(name), nullptr) << name;
        EXPECT_TRUE(tabbed.insert(name).second) << name << " twice in the tab order";
    }
    EXPECT_EQ(FindFormControl("nothing"), nullptr);
}

TEST(FormLayoutTest, ComputedStartingTexts) {
    EXPECT_EQ(StartingTextOf(*FindFormControl("edDouble"), ","), "743312921,2573");
    EXPECT_EQ(StartingTextOf(*FindFormControl("edDouble"), "."), "743312921.2573");
    // The block key fields start with the second vector's key, in lowercase.
    EXPECT_EQ(StartingTextOf(*FindFormControl("edKey1"), "."), "9e3779b9");
    EXPECT_EQ(StartingTextOf(*FindFormControl("edKey4"), "."), "5cedc834");
    EXPECT_EQ(StartingTextOf(*FindFormControl("btEncDec"), "."), "Enc&rypt");
    EXPECT_EQ(FileActionCaption(DirectionEncrypt), "Enc&rypt");
    EXPECT_EQ(FileActionCaption(DirectionDecrypt), "Dec&rypt");
    EXPECT_NE(FieldDescription("edDouble", ",").find("','"), std::string::npos);
    EXPECT_EQ(FieldDescription("edKey", "."), "");
}

}  // namespace
