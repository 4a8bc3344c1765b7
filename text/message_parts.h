// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Pieces the program's messages are made of, in one form wherever they appear: a quoted name,
// the folder a path names, a size in MiB.

#include <cstdint>
#include <string>
#include <string_view>

// `text` between single quotes, as it is: "'a.txt'".
std::string Quoted(std::string_view text);

// A name between single quotes with what could hide it or reorder the message (controls,
// direction overrides) as escapes (VisibleText): how the window shows a name in a message.
std::string QuotedVisible(std::string_view name);

// The folder of a path as the user gave it: "." for a bare name, "/" for a name in the root.
std::string FolderOf(std::string_view path);

inline constexpr uint64_t Mebibyte = uint64_t{1} << 20;

// `bytes` in MiB with one decimal and a '.', whatever the locale: "12.5".
std::string MebibyteText(double bytes);
