// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The commands that show what the window's panels show: the known-answer self-test and calc.

#include "cli/command_streams.h"

// Each known-answer row through the vector panel's path, one verdict a line; the exit status.
int RunSelfTest(CommandStreams& io);

// What the math panel shows for x = X and y = Y, or the error box's text; the exit status.
int RunCalc(const char* xText, const char* yText, CommandStreams& io);
