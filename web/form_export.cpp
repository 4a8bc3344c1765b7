// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "web/form_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "panels/form_layout.h"
#include "web/json_text.h"

namespace {

// Turns the window's form tables into one JSON object for the page. FormJson walks the controls in
// their table order and has ControlJson write each one, which works out the starting text, splits
// the Alt+letter off a caption, and adds the font and the tab place. Nested objects and arrays are
// built as finished JSON text first and then go in through Add, while plain texts go through
// AddString, which quotes them. Nothing here keeps state between calls.
std::string_view KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Panel:
            return "Panel";
        case ControlKind::Label:
            return "Label";
        case ControlKind::LineEdit:
            return "LineEdit";
        case ControlKind::Memo:
            return "Memo";
        case ControlKind::PushButton:
            return "PushButton";
        case ControlKind::RadioButton:
            return "RadioButton";
        case ControlKind::CheckBox:
            return "CheckBox";
        case ControlKind::ComboBox:
            break;
    }
    return "ComboBox";
}

// Fields show their starting text; the other kinds a caption, which may mark an Alt+letter.
bool HasCaption(ControlKind kind) {
    return kind != ControlKind::LineEdit && kind != ControlKind::Memo &&
           kind != ControlKind::ComboBox;
}

std::string Colour(const FormColour& colour) {
    // Seven characters of "#rrggbb" and the closing NUL fill the eight exactly; red 255, green
    // 128, blue 0 gives "#ff8000".
    std::array<char, 8> text{};
    (void)std::snprintf(text.data(), text.size(), "#%02x%02x%02x", colour.Red, colour.Green,
                        colour.Blue);
    return text.data();
}

std::string FontJson(const FormFont& font) {
    return JsonObject()
        .AddString("family", font.Family)
        .AddNumber("pixelSize", font.PixelSize)
        .AddBool("underline", font.Underline)
        .Text();
}

int TabPlace(std::string_view name) {
    const std::span<const std::string_view> order = FormTabOrder();
    const auto found = std::find(order.begin(), order.end(), name);
    // The place counts from 0, so the first name in the tab order gives 0, and -1 can only mean
    // that the name is not in it.
    return found != order.end() ? static_cast<int>(found - order.begin()) : -1;
}

std::string ControlJson(const FormControl& control, std::string_view separator) {
    const std::string start = StartingTextOf(control, separator);
    // Only captions are split. A field's starting text is taken whole, so an '&' in it stays as
    // data, and the Mnemonic keeps its defaults of no key and place -1.
    const Mnemonic caption = HasCaption(control.Kind) ? SplitMnemonic(start) : Mnemonic{start};
    const std::optional<FormFont> font = ControlFont(control.Name);
    return JsonObject()
        .AddString("kind", KindName(control.Kind))
        .AddString("panel", control.Panel)
        .AddString("name", control.Name)
        .AddNumber("x", control.Place.X)
        .AddNumber("y", control.Place.Y)
        .AddNumber("width", control.Place.Width)
        .AddNumber("height", control.Place.Height)
        .AddString("text", caption.Text)
        .AddString("accessKey", caption.Key != '\0' ? std::string(1, caption.Key) : std::string())
        .AddNumber("accessKeyAt", caption.At)
        .AddString("buddy", control.Buddy)
        .AddString("accessibleName", control.AccessibleName)
        .AddString("description", FieldDescription(control.Name, separator))
        .AddNumber("tab", TabPlace(control.Name))
        .Add("font", font ? FontJson(*font) : "null")
        .Text();
}

}  // namespace

Mnemonic SplitMnemonic(std::string_view caption) {
    Mnemonic split;
    for (size_t i = 0; i < caption.size(); ++i) {
        // An '&' is dropped and the character after it kept, so "Save &As" gives the text "Save
        // As", key 'A' and place 5. An '&' at the very end has nothing to mark and stays in the
        // text.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            // The first marked letter wins; a later one loses its '&' but changes neither Key nor
            // At.
            if (caption[i] != '&' && split.Key == '\0') {
                split.Key = caption[i];
                // Taken before the letter is appended, so the size of the text so far is the
                // letter's own index.
                split.At = static_cast<int>(split.Text.size());
            }
        }
        split.Text += caption[i];
    }
    return split;
}

std::string FormJson(std::string_view separator) {
    std::string controls = "[";
    for (const FormControl& control : FormControls()) {
        // The string starts as "[", so a size above 1 means an element is already there and a
        // comma is due.
        controls += (controls.size() > 1 ? "," : "") + ControlJson(control, separator);
    }
    std::string tabOrder = "[";
    for (const std::string_view name : FormTabOrder()) {
        tabOrder += (tabOrder.size() > 1 ? "," : "") + JsonString(name);
    }
    return JsonObject()
        .AddString("title", FormTitle)
        .Add("clientArea", JsonObject()
                               .AddNumber("width", FormClientArea.Width)
                               .AddNumber("height", FormClientArea.Height)
                               .Text())
        .Add("font", FontJson(FormDefaultFont))
        .Add("result", JsonObject()
                           .AddString("background", Colour(ResultBackground))
                           .AddString("text", Colour(ResultText))
                           .Text())
        .Add("tabOrder", tabOrder + ']')
        .Add("controls", controls + ']')
        .Text();
}
