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

// Whether a message shows `character` (one CharacterSize cut) as an escape: C0 controls and
// DEL, a byte that is no character of its own, C1 controls and the invisible format
// characters (zero-width, direction marks, embeddings U+202A to U+202E, isolates U+2066 to
// U+2069, U+FEFF), which could hide a name or show it reversed. The one rule of every face.
bool ShownAsEscape(std::string_view character);

// `text` with what ShownAsEscape picks made visible: C0 controls, DEL and a byte that is no
// character of its own as \xNN, the others as \uNNNN, with uppercase digits. Every other
// character is kept as it is.
std::string VisibleText(std::string_view text);

// Drops leading and trailing bytes 0 to 32 (blanks, tabs, line breaks, control characters).
std::string Trim(std::string_view text);

// Maps a-z to A-Z; every other byte is unchanged.
std::string UpperCase(std::string_view text);
