// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The file commands, encrypt and decrypt: each FILE through the one file job, and its failure
// or warning said as the job's own texts say it.

#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_streams.h"

// Runs `command` ("encrypt" or "decrypt") on `files`; the exit status.
int RunFileCommand(std::string_view command, const std::vector<const char*>& files,
                   const Options& options, CommandStreams& io);
