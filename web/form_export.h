// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The window's form (panels/form_layout) as JSON for the page, which builds its elements from
// it. Read by xw_form.

#include <string>
#include <string_view>

// A caption with '&' before its Alt+letter, as the form writes it, split into the text shown
// and that letter ("&&" is one '&'). Where no letter is marked, Key is '\0' and At is -1.
struct Mnemonic {
    std::string Text;
    char Key = '\0';
    int At = -1;  // the letter's place in Text
};
Mnemonic SplitMnemonic(std::string_view caption);

// {"title", "clientArea":{width,height}, "font":{family,pixelSize}, "result":{background,text}
// (colours as #rrggbb), "tabOrder":[names], "controls":[...]}, each control with its kind
// ("Panel", "Label", "LineEdit", "Memo", "PushButton", "RadioButton", "CheckBox",
// "ComboBox"), panel, name, x, y, width, height, text (a caption without its '&', or the
// starting text computed with `separator`), accessKey ("" for none), accessKeyAt, buddy,
// accessibleName, description, tab (its place in the tab order, -1 for none) and font (null,
// or {family,pixelSize,underline} where it differs from the form's).
std::string FormJson(std::string_view separator);
