// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/key_memory.h"
#include "cli/block_command.h"
#include "cli/command_options.h"
#include "cli/file_commands.h"
#include "cli/panel_commands.h"
#include "cli/shell_quote.h"
#include "text/translation.h"

#ifndef XXTEA_VERSION
#error "XXTEA_VERSION must name the program's version"
#endif

namespace {

// A command that takes no key and writes no file.
bool RefuseFileOptions(std::string_view command, const Options& options, CommandStreams& io) {
    if (options.keys > 0 || options.keyStdin) {
        Usage(io, Formatted(Translated("%s takes no key"), {command}));
        return true;
    }
    // The count is tested, so -o is refused whatever its value, an empty one or - included.
    if (options.outputs > 0) {
        Usage(io,
              Formatted(Translated("%s writes no file: -o is for encrypt and decrypt"), {command}));
        return true;
    }
    return false;
}

// --vector and --trace show the block panel's work; no other command does it.
bool RefuseBlockOptions(std::string_view command, const Options& options, CommandStreams& io) {
    if (options.vector == nullptr && !options.trace) {
        return false;
    }
    // When both were given, --vector is the one named; the test above ensures that --trace is set
    // otherwise.
    Usage(io, Formatted(Translated("%s is for the block command, not %s"),
                        {options.vector != nullptr ? "--vector" : "--trace", command}));
    return true;
}

// Parses the whole line first, then answers --help, then --version, then picks the command by the
// first positional argument. So a wrong option is an error even beside --help, and `encrypt
// --help` prints the help without running anything.
int RunParsedCommand(int argc, char* const* argv, CommandStreams& io) {
    Options options;
    std::vector<const char*> positional;
    if (!ParseOptions(argc, argv, options, positional, io)) {
        return ExitUsage;
    }
    if (options.help) {
        io.Out << HelpText();
        return ExitSuccess;
    }
    if (options.version) {
        io.Out << Program << ' ' << XXTEA_VERSION << '\n';
        return ExitSuccess;
    }
    if (positional.empty()) {
        Usage(io, Translated("no command given (encrypt, decrypt, block, self-test or calc)"));
        return ExitUsage;
    }
    const std::string_view command = positional.front();
    const std::vector<const char*> rest(positional.begin() + 1, positional.end());
    // block goes first because it alone takes --vector and --trace, which the check below refuses.
    if (command == "block") {
        return RunBlockCommand(rest, options, io);
    }
    // An unknown command skips the check, so `foo --trace` is reported as an unknown command and
    // not as a misuse of --trace.
    const bool known =
        command == "encrypt" || command == "decrypt" || command == "self-test" || command == "calc";
    if (known && RefuseBlockOptions(command, options, io)) {
        return ExitUsage;
    }
    if (command == "encrypt" || command == "decrypt") {
        return RunFileCommand(command, rest, options, io);
    }
    if (command == "self-test") {
        if (RefuseFileOptions(command, options, io)) {
            return ExitUsage;
        }
        if (!rest.empty()) {
            Usage(io, Translated("self-test takes no argument"));
            return ExitUsage;
        }
        return RunSelfTest(io);
    }
    if (command == "calc") {
        if (RefuseFileOptions(command, options, io)) {
            return ExitUsage;
        }
        // ParseOptions has already dropped a `--`, so `calc -- -1.5 2` leaves exactly two here;
        // without it, -1.5 would have been read as an option.
        if (rest.size() != 2) {
            Usage(io, Translated("calc takes two numbers, X and Y"));
            return ExitUsage;
        }
        return RunCalc(rest[0], rest[1], io);
    }
    Usage(io, Formatted(Translated("unknown command %s"), {ShellQuoted(command)}));
    return ExitUsage;
}

}  // namespace

int RunCommand(int argc, char* const* argv, CommandStreams& io) {
    // Any command may hold a key (the self-test's rows do): where the key memory cannot keep
    // one safe, the command ends with the key memory's reason, not with the C++ library's.
    try {
        return RunParsedCommand(argc, argv, io);
    } catch (const KeyMemoryError& error) {
        // Only KeyMemoryError is caught; other exceptions go on to the caller. The status is 1,
        // not 2, since the command line was not at fault.
        Message(io, error.what());
        return ExitFailed;
    }
}
