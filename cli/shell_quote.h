// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// File names in the command line's messages, quoted as GNU tools quote them, so that a name
// holding an escape sequence, a line break or bytes of no character cannot change what the
// terminal shows, and what is shown can be pasted back into a shell.

#include <string>
#include <string_view>

// 'name' as it is; "name" when it holds a ' but nothing a double-quoted word would expand;
// otherwise single-quoted runs with each ' as \' between them, and what a message shows as an
// escape (ShownAsEscape: controls, bytes that are no UTF-8 character, direction overrides and
// other invisible format characters) as $'\NNN' escapes of its bytes: 'no'$'\033''[31mpe'.
std::string ShellQuoted(std::string_view name);
