// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The command line: `encrypt` and `decrypt` files or streams, `self-test` the block cipher
// against the known-answer table, `calc` what the math panel computes, `--help`, `--version`.
// It links only the core libraries and the C++ library, so it runs on a server without Qt.

#include "cli/command_streams.h"

// Runs the command in argv[1..argc-1] (argv[0] being the program) and returns its exit
// status. The strings are read, never copied, so a key given with --key has no other copy; once
// read, its text there is overwritten with blanks, as is io.KeyVariable's.
int RunCommand(int argc, char* const* argv, CommandStreams& io);
