// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Hexadecimal text to bytes and words and back. Texts and byte strings are std::string of
// bytes; digits are 0-9, A-F and a-f.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/conversion_error.h"

// The value 0 to 15 of one digit, or -1 for any other character.
int HexDigitValue(char c);

// Two digits per byte, in order; a last unpaired character is ignored. A pair of characters
// (not bytes: see CharacterSize) that is not two digits throws ConversionError naming "$" and
// the pair.
std::string HexToBytes(std::string_view text);

// Two uppercase digits per byte, in order ("" for no bytes).
std::string BytesToHex(std::string_view bytes);

// The rule of a key word, the one check every face and the block conversion use: one or more
// digits and nothing else (no blank, sign or prefix), any number of leading zeros, value at
// most FFFFFFFF. True with `value` set for such a text; false, with `value` as it was, for any
// other. Throws nothing, so a caller can check a key's words without an error ever holding one.
bool ReadHexWord(std::string_view text, uint32_t& value) noexcept;

// ReadHexWord's word, or ConversionError naming "$" and the text (HexWordError).
uint32_t ParseHexWord(std::string_view text);

// The error for a text that is no hexadecimal word: "'$<text>' is not a valid integer value",
// about the field `atFault` where the caller knows it.
ConversionError HexWordError(std::string_view text, FieldAtFault atFault = {});

// Exactly eight uppercase digits, most significant first.
std::string FormatHexWord(uint32_t word);
