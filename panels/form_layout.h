// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The window's form as data, read by every face that lays it out: each control's kind, panel,
// name, place and caption or starting text, the labels' fields, the accessible names and
// descriptions, the tab order, and the form's fonts and colours. Places are in pixels of the
// classic form, relative to the control's panel (a panel's own place is on the client area).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class ControlKind {
    Panel,
    Label,
    LineEdit,
    Memo,
    PushButton,
    RadioButton,
    CheckBox,
    ComboBox
};

struct ControlPlace {
    int X = 0;
    int Y = 0;
    int Width = 0;   // 0 for a label: it sizes itself to its caption
    int Height = 0;  // likewise
};

// How a control's starting text is made: most are written in the form; two kinds are computed.
enum class StartingText {
    Written,        // `Text` as it stands (a caption with '&' before its Alt+letter, or a value)
    DefaultX,       // the math panel's x, with the user's decimal separator
    VectorKeyWord,  // a word of the block key fields' starting key (`Word` 0 to 3)
};

struct FormControl {
    ControlKind Kind;
    std::string_view Panel;  // the panel's name, or "" for a panel itself
    std::string_view Name;
    ControlPlace Place;
    std::string_view Text = {};  // caption or starting text; "" where none is written; a
                                 // caption is the catalogue's msgid (see StartingTextOf)
    StartingText Start = StartingText::Written;
    int Word = 0;
    std::string_view Buddy = {};           // a label's field: its Alt+letter moves there
    std::string_view AccessibleName = {};  // a field's name for a screen reader ("" for captions),
                                           // the catalogue's msgid: shown through Translated
};

struct FormFont {
    std::string_view Family;
    int PixelSize;
    bool Underline = false;
};

struct FormColour {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
};

// Every control, panels first (so a panel exists before its controls), then each panel's
// controls in the order they are made.
std::span<const FormControl> FormControls();

// The control named `name`, or nullptr.
const FormControl* FindFormControl(std::string_view name);

// The order Tab moves the focus through the fields and buttons.
std::span<const std::string_view> FormTabOrder();

// The client area's size, and the window's place and size with a classic frame and caption.
inline constexpr ControlPlace FormClientArea{0, 0, 764, 498};
inline constexpr ControlPlace FormWindow{318, 189, 780, 537};
inline constexpr std::string_view FormTitle = "XXTEA Workbench";

// The form's font; `ControlFont` names the controls that differ from it.
inline constexpr FormFont FormDefaultFont{"MS Sans Serif", 11};
std::optional<FormFont> ControlFont(std::string_view name);

// The result field's colours: green on black, a calculator's display.
inline constexpr FormColour ResultBackground{0x00, 0x00, 0x00};
inline constexpr FormColour ResultText{0x00, 0xFF, 0x00};

// The starting x, 743312921.2573, written with `separator`, so that the starting values
// calculate on every locale.
std::string DefaultX(std::string_view separator);

// A control's starting text: its written text or the computed one; a caption in the user's
// language.
std::string StartingTextOf(const FormControl& control, std::string_view separator);

// What a field takes, for a screen reader and as its tooltip, or "" for a control without one;
// in the user's language.
std::string FieldDescription(std::string_view name, std::string_view separator);

// The file panel's action button's caption for a direction: the button keeps its Alt+letter
// whichever way it goes; in the user's language.
std::string_view FileActionCaption(int32_t direction);

// A control's place in the form laid out right to left: mirrored in its panel (a panel in the
// client area), so that x becomes the panel's width less x and the control's width. A label,
// which sizes itself (width 0 here), is mirrored with `shownWidth`, its width as laid out.
ControlPlace MirroredPlace(const FormControl& control, int shownWidth);

// What a screen reader is told when a result lands in the field named `field`, whose text is
// then `text`: "Result: -0.399455815905235".
std::string ResultAnnouncement(std::string_view field, std::string_view text);
