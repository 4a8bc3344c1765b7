// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// What every command of the command line reads and writes besides its files, and the exit
// statuses and the key's environment variable they share; the commands' rooms include this
// rather than the dispatch (command_line.h), which includes them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

// Exit statuses, as GNU tools use them; a signal that ends the program gives 128 + n.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailed = 1;  // a file job, the self-test, calc or a write failed
inline constexpr int ExitUsage = 2;   // the command line itself is wrong

// The environment variable a key may come from, so that it stays out of the process list.
inline constexpr char KeyVariableName[] = "XXTEA_WORKBENCH_KEY";

// What a command reads and writes besides its files.
struct CommandStreams {
    std::ostream& Out;  // help, version, the self-test's rows, calc's result
    std::ostream& Err;  // messages, and the progress line when ErrIsTerminal
    int InFd = 0;       // `-` and --key-stdin read here
    int OutFd = 1;      // `-` and `-o -` write here, after Out is flushed
    bool ErrIsTerminal = false;
    bool OutIsTerminal = false;
    char* KeyVariable = nullptr;     // XXTEA_WORKBENCH_KEY's value, if set; blanked once read
    const char* Terminal = nullptr;  // where a key not given is asked for: /dev/tty
    const std::atomic<bool>* Cancel = nullptr;  // set by a signal: the job stops, no file follows
    void (*EndAtOnce)(bool) = nullptr;          // on while waiting for the key line
    std::function<double()> Seconds = {};       // a monotonic clock; empty: std::steady_clock
};
