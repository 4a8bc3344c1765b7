#pragma once
// Hexadecimal text to bytes and words and back. Texts and byte strings are std::string of
// bytes; digits are 0-9, A-F and a-f.

#include <cstdint>
#include <string>
#include <string_view>

// The value 0 to 15 of one digit, or -1 for any other character.
int HexDigitValue(char c);

// Two digits per byte, in order; a last unpaired character is ignored. A pair of characters
// (not bytes: see CharacterSize) that is not two digits throws ConversionError naming "$" and
// the pair.
std::string HexToBytes(std::string_view text);

// Two uppercase digits per byte, in order ("" for no bytes).
std::string BytesToHex(std::string_view bytes);

// One or more digits and nothing else (no blank, sign or prefix), any number of leading zeros,
// value at most FFFFFFFF. Anything else throws ConversionError naming "$" and the text.
uint32_t ParseHexWord(std::string_view text);

// Exactly eight uppercase digits, most significant first.
std::string FormatHexWord(uint32_t word);
