// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/form_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "cipher/xxtea.h"
#include "text/hex.h"
#include "text/test_vectors.h"

namespace {

using enum ControlKind;
// Rows marked Computed leave their text column empty, because StartingTextOf builds the text from
// the caller's decimal separator instead; edDouble is the one such row.
constexpr auto Computed = StartingText::DefaultX;
// In a KeyWord row the number that follows is an index from 0 into the test vector's key, one less
// than the digit in the control's name: edKey1 carries 0 and edKey4 carries 3.
constexpr auto KeyWord = StartingText::VectorKeyWord;
// A Written row starts with its text column exactly as it stands, empty or not, and StartingTextOf
// ignores the number after it.
constexpr auto Written = StartingText::Written;

// clang-format off
constexpr std::array Controls{
    FormControl{Panel,       "",          "GroupBox2",      {383,  23, 354, 198}, "XXTea Encrypt/Decrypt File"},
    FormControl{Panel,       "",          "GroupBox3",      { 29, 238, 716, 232}, "XXTea Block Enc and Test Vectors"},
    FormControl{Panel,       "",          "GroupBox1",      { 32,  24, 329, 193}, "Math - Calculate sin(x^2 / y)"},

    FormControl{Label,       "GroupBox2", "Label14",        { 16,  18,   0,   0}, "Select &File to Encrypt/Decrypt:", Written, 0, "edFilename"},
    FormControl{LineEdit,    "GroupBox2", "edFilename",     { 16,  37, 305,  21}, "", Written, 0, "", "File to encrypt or decrypt"},
    FormControl{PushButton,  "GroupBox2", "edSelectFile",   {216,  64, 112,  25}, "&Select File"},
    FormControl{RadioButton, "GroupBox2", "rbEnc",          {  3,  68,  78,  17}, "Encrypt"},
    FormControl{RadioButton, "GroupBox2", "rbDec",          { 87,  68,  98,  17}, "Decrypt"},
    FormControl{Label,       "GroupBox2", "Label15",        {  3, 104,   0,   0}, "Key&1:", Written, 0, "edKKey1"},
    FormControl{LineEdit,    "GroupBox2", "edKKey1",        { 37, 101, 121,  21}, "7310592", Written, 0, "", "File key word 1"},
    FormControl{Label,       "GroupBox2", "Label16",        {164, 104,   0,   0}, "Key&2:", Written, 0, "edKKey2"},
    FormControl{LineEdit,    "GroupBox2", "edKKey2",        {196, 101, 121,  21}, "8402916", Written, 0, "", "File key word 2"},
    FormControl{Label,       "GroupBox2", "Label17",        {  3, 128,   0,   0}, "Key&3:", Written, 0, "edKKey3"},
    FormControl{LineEdit,    "GroupBox2", "edKKey3",        { 37, 128, 121,  21}, "5190273", Written, 0, "", "File key word 3"},
    FormControl{Label,       "GroupBox2", "Label18",        {164, 128,   0,   0}, "Key&4:", Written, 0, "edKKey4"},
    FormControl{LineEdit,    "GroupBox2", "edKKey4",        {197, 128, 121,  21}, "6023815", Written, 0, "", "File key word 4"},
    FormControl{PushButton,  "GroupBox2", "btEncDec",       {184, 155, 136,  25}, "Enc&rypt"},

    FormControl{Label,       "GroupBox3", "Label7",         { 19,  26,   0,   0}, "XXTEA Test &Vectors - Select test:", Written, 0, "cbVectors"},
    FormControl{ComboBox,    "GroupBox3", "cbVectors",      { 19,  45, 321,  21}, "", Written, 0, "", "Test vector"},
    FormControl{CheckBox,    "GroupBox3", "chkVectors",     {362,  49,  97,  17}, "Vector Test"},
    FormControl{Label,       "GroupBox3", "Label8",         {483,  26,   0,   0}, "Vect&or Test Result", Written, 0, "edVectorResult"},
    FormControl{LineEdit,    "GroupBox3", "edVectorResult", {483,  45, 121,  21}, "", Written, 0, "", "Vector test result"},
    FormControl{Label,       "GroupBox3", "Label9",         {  8,  72,   0,   0}, "128-bit &Test Vector Key:", Written, 0, "edKey"},
    FormControl{LineEdit,    "GroupBox3", "edKey",          {131,  72, 294,  21}, "", Written, 0, "", "128-bit test vector key"},
    FormControl{Label,       "GroupBox3", "Label2",         { 16,  96,   0,   0}, "&Key1", Written, 0, "edKey1"},
    FormControl{Label,       "GroupBox3", "Label3",         {103,  96,   0,   0}, "K&ey2", Written, 0, "edKey2"},
    FormControl{Label,       "GroupBox3", "Label4",         {183,  96,   0,   0}, "Ke&y3", Written, 0, "edKey3"},
    FormControl{Label,       "GroupBox3", "Label5",         {263,  96,   0,   0}, "Key&4", Written, 0, "edKey4"},
    FormControl{LineEdit,    "GroupBox3", "edKey1",         { 16, 112,  66,  21}, "", KeyWord, 0, "", "Block key word 1"},
    FormControl{LineEdit,    "GroupBox3", "edKey2",         { 98, 112,  66,  21}, "", KeyWord, 1, "", "Block key word 2"},
    FormControl{LineEdit,    "GroupBox3", "edKey3",         {180, 112,  66,  21}, "", KeyWord, 2, "", "Block key word 3"},
    FormControl{LineEdit,    "GroupBox3", "edKey4",         {263, 112,  66,  21}, "", KeyWord, 3, "", "Block key word 4"},
    FormControl{Label,       "GroupBox3", "Label1",         { 16, 142,   0,   0}, "&Plain text:", Written, 0, "memoPlainText"},
    FormControl{Memo,        "GroupBox3", "memoPlainText",  { 16, 161, 290,  64}, "0000000000000000", Written, 0, "", "Plain text"},
    FormControl{PushButton,  "GroupBox3", "btEncBlock",     {312, 160, 105,  25}, "E&ncrypt Block >>"},
    FormControl{PushButton,  "GroupBox3", "btDecBlock",     {312, 191, 105,  25}, "<<&Decrypt Block"},
    FormControl{Label,       "GroupBox3", "Label6",         {423, 141,   0,   0}, "Cip&hertext", Written, 0, "memoCiphertext"},
    FormControl{Memo,        "GroupBox3", "memoCiphertext", {423, 160, 268,  57}, "", Written, 0, "", "Ciphertext"},

    FormControl{Label,       "GroupBox1", "Label10",        { 13,  24,   0,   0}, "Assume Radians not Degrees"},
    FormControl{Label,       "GroupBox1", "Label11",        { 13,  45,   0,   0}, "Floating Point number (&x):", Written, 0, "edDouble"},
    FormControl{LineEdit,    "GroupBox1", "edDouble",       { 13,  64, 121,  21}, "", Computed, 0, "", "Floating point number x"},
    FormControl{Label,       "GroupBox1", "Label12",        {179,  45,   0,   0}, "64-bit &integer (y):", Written, 0, "ed64bitInt"},
    FormControl{LineEdit,    "GroupBox1", "ed64bitInt",     {175,  64, 146,  21}, "-1344567890123456789", Written, 0, "", "64-bit integer y"},
    FormControl{Label,       "GroupBox1", "Label13",        { 56, 112,   0,   0}, "Res&ult:", Written, 0, "edResult"},
    FormControl{LineEdit,    "GroupBox1", "edResult",       {104, 112, 203,  21}, "", Written, 0, "", "Result"},
    FormControl{PushButton,  "GroupBox1", "btCalc",         {128, 152, 177,  25}, "&Calculate sin(x^2 / y)"},
};
// clang-format on

// Panels in their tab positions (file, block, math), then each panel's fields in theirs.
constexpr std::array<std::string_view, 25> TabOrder{
    "edFilename",     "edSelectFile",   "rbEnc",         "rbDec",      "edKKey1",
    "edKKey2",        "edKKey3",        "edKKey4",       "btEncDec",   "cbVectors",
    "chkVectors",     "edVectorResult", "edKey",         "edKey1",     "edKey2",
    "edKey3",         "edKey4",         "memoPlainText", "btEncBlock", "btDecBlock",
    "memoCiphertext", "edDouble",       "ed64bitInt",    "edResult",   "btCalc",
};

// True for the file key fields edKKey1 to edKKey4 and the block key fields edKey1 to edKey4. Both
// prefixes are needed, since "edKKey1" does not begin with "edKey". The field edKey, which takes
// the whole 128-bit key, must not match: it is only 5 characters long and ends in a letter.
bool IsKeyWordField(std::string_view name) {
    // The prefix tests run first, so back() is never reached with an empty name. The cast to
    // unsigned char is needed because isdigit is undefined for negative char values.
    return (name.starts_with("edKKey") || name.starts_with("edKey")) && name.size() > 5 &&
           std::isdigit(static_cast<unsigned char>(name.back())) != 0;
}

}  // namespace

// A view of the constant table, not a copy, so it stays valid for the whole run. The three panels
// come before the controls that name them as parent, so a caller creating controls in this order
// finds each parent already made.
std::span<const FormControl> FormControls() {
    return Controls;
}

// Linear search by exact, case-sensitive name. The pointer refers into the constant table, so the
// caller must not free it, and it is null when no row has that name.
const FormControl* FindFormControl(std::string_view name) {
    // Iterator algorithms, not std::ranges, which libc++ 13 (Emscripten 3.1's) does not have.
    const auto found = std::find_if(Controls.begin(), Controls.end(),
                                    [name](const FormControl& c) { return c.Name == name; });
    // The end iterator must not be dereferenced, so it is tested first. &* then gives a plain
    // pointer even where the library's array iterator is a class.
    return found != Controls.end() ? &*found : nullptr;
}

// The names follow the table's order with panels and labels left out. The two lists are separate,
// so a new input control needs an entry in both.
std::span<const std::string_view> FormTabOrder() {
    return TabOrder;
}

// Gives a font only to the controls that have one of their own. Any other name, even one absent
// from the table, gives nullopt, so a control renamed in the table must be renamed here too or it
// silently loses its font.
std::optional<FormFont> ControlFont(std::string_view name) {
    if (name == "Label10") {
        return FormFont{"Tahoma", 11, true};
    }
    if (name == "edResult") {
        return FormFont{"Tahoma", 11};
    }
    return std::nullopt;
}

// Joins the whole and fractional digits around the separator, inserted as given: "." yields
// 743312921.2573 and "," yields 743312921,2573. The digits stay text throughout, so no rounding or
// locale formatting can alter them.
std::string DefaultX(std::string_view separator) {
    std::string x = "743312921";
    x += separator;
    x += "2573";
    return x;
}

// Returns a string the caller owns. The separator affects only the DefaultX case.
std::string StartingTextOf(const FormControl& control, std::string_view separator) {
    switch (control.Start) {
        case StartingText::DefaultX:
            return DefaultX(separator);
        // The word index is not checked here, so a row of this kind must keep it within 0 to 3.
        case StartingText::VectorKeyWord: {
            // The key of row 2, as eight lowercase digits per word.
            std::string word = FormatHexWord(TestVectors[1].Key[static_cast<size_t>(control.Word)]);
            // Lowercases in place and leaves the digits alone, so 9E3779B9 would become 9e3779b9.
            // The lambda takes unsigned char because tolower is undefined for negative values.
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return word;
        }
        // Leaves the switch for the final return, which also covers a value outside the
        // enumerators.
        case StartingText::Written:
            break;
    }
    return std::string(control.Text);
}

// An empty result means the field has no description, which is also the answer for an unknown
// name.
std::string FieldDescription(std::string_view name, std::string_view separator) {
    if (IsKeyWordField(name)) {
        return "A hexadecimal word of up to 8 digits, one of the key's four words";
    }
    if (name == "memoPlainText" || name == "memoCiphertext") {
        return "Hexadecimal text, two digits a byte";
    }
    // The separator shown should be the one given to StartingTextOf, so that the hint agrees with
    // the starting number. It is converted to a string because + does not join a string and a
    // string_view.
    if (name == "edDouble") {
        return "A decimal number, with '" + std::string(separator) + "' as its decimal separator";
    }
    // The bounds are those of int64_t, the type in which the quotient routine takes y.
    if (name == "ed64bitInt") {
        return "A signed 64-bit integer, from -9223372036854775808 to 9223372036854775807";
    }
    return {};
}

// Every value other than DirectionEncrypt gives the decrypt caption. Both captions mark the letter
// r, so the button's shortcut stays the same when the direction changes, and the encrypt caption
// equals btEncDec's starting text.
std::string_view FileActionCaption(int32_t direction) {
    return direction == DirectionEncrypt ? "Enc&rypt" : "Dec&rypt";
}
