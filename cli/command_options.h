// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The command line's options and its help: parsed anywhere on the line as GNU tools parse
// them, and a usage error said in the program's one form.

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_streams.h"

inline constexpr std::string_view Program = "xxtea-workbench";

// What --help prints, in the user's language.
std::string HelpText();

// The options as given; counts where giving one twice is an error.
struct Options {
    const char* output = nullptr;
    char* key = nullptr;  // in argv itself, blanked once read
    int keys = 0;
    const char* keyFile = nullptr;
    int keyFiles = 0;
    int outputs = 0;
    bool keyStdin = false;
    bool force = false;
    bool quiet = false;
    bool sync = true;
    bool help = false;
    bool version = false;
    const char* vector = nullptr;  // --vector's row, as given
    int vectors = 0;
    bool trace = false;
    const char* traceDetail = nullptr;  // --trace's value; nullptr: the default, rounds
};

// Parses the options of argv; the positional arguments, in order, go to `positional`. False
// after a usage error was reported.
bool ParseOptions(int argc, char* const* argv, Options& options,
                  std::vector<const char*>& positional, CommandStreams& io);

// "xxtea-workbench: MESSAGE" and the line that points to --help: a wrong command line.
void Usage(CommandStreams& io, std::string_view message);
// "xxtea-workbench: MESSAGE": a failure.
void Message(CommandStreams& io, std::string_view message);
