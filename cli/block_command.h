// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The block command: the block panel's Encrypt Block and Decrypt Block on one hexadecimal
// text, under a key from the file commands' sources or a known-answer row's, with XXTEA's
// rounds written out when asked.

#include <vector>

#include "cli/command_options.h"
#include "cli/command_streams.h"

// Runs `block DIRECTION [TEXT]`, `arguments` being what follows "block"; the exit status.
int RunBlockCommand(const std::vector<const char*>& arguments, const Options& options,
                    CommandStreams& io);
