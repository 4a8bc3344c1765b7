#pragma once
// Character classes of field texts: trimming and upper-casing.

#include <string>
#include <string_view>

// Drops leading and trailing bytes 0 to 32 (blanks, tabs, line breaks, control characters).
std::string Trim(std::string_view text);

// Maps a-z to A-Z; every other byte is unchanged.
std::string UpperCase(std::string_view text);
