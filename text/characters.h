// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Characters of field texts. The window hands texts over as UTF-8, so a character is a UTF-8
// sequence; any other byte string still cuts into characters, a stray byte being one on its
// own. Trimming and upper-casing touch only ASCII, which no multi-byte sequence contains.

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of the character that starts `text` (1 for an empty text): a whole well-formed
// UTF-8 sequence (no overlong form, surrogate or code point past U+10FFFF), else one byte.
size_t CharacterSize(std::string_view text);

// How many characters CharacterSize cuts `text` into.
size_t CharacterCount(std::string_view text);

// `text` with what a box would not show made visible: C0 controls and DEL as \xNN, a byte
// that is no character of its own as \xNN, C1 controls and the invisible format characters
// (zero-width, direction marks, embeddings, overrides, isolates, U+FEFF) as \uNNNN, with
// uppercase digits. Every other character is kept as it is.
std::string VisibleText(std::string_view text);

// Drops leading and trailing bytes 0 to 32 (blanks, tabs, line breaks, control characters).
std::string Trim(std::string_view text);

// Maps a-z to A-Z; every other byte is unchanged.
std::string UpperCase(std::string_view text);
