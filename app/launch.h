// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Which program an argument list is for: the commands run in the front program, which links no
// Qt; no arguments, or only Qt's window options, start the window's program in its place.

#include <string>

enum class LaunchMode {
    Window,   // no arguments, or only Qt's window options (-platform offscreen, -style ...)
    Command,  // anything else, errors included: the command line reports them
};

// argv[1..argc-1] decide, before any option is parsed: the window opens only when every
// argument is one of Qt's window options with its value.
LaunchMode ChooseLaunchMode(int argc, const char* const* argv);

// True when the arguments name a Qt platform plugin (-platform NAME), which needs no display.
bool NamesPlatform(int argc, const char* const* argv);

// Where the window's program is for a front program at `self` (its own path): beside it in a
// build tree, or at `installedRelative` from its folder once installed. "" when neither exists.
std::string WindowProgramPath(const std::string& self, const std::string& installedRelative);

// Replaces this process by the window's program with the same arguments; returns only when
// that fails, with the exit status after saying why on standard error.
int StartWindow(char* argv[]);
