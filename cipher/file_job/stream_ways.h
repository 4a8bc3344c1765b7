// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Internal to the file job: running its stream the way the work asks.

#include <cstdint>

#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"

// The observer the streams see: a cancel set from a signal handler stops them as it would.
FileProgress WithCancel(const FileProgress& progress, const FileJobOptions& options);

// Runs the stream on `workers` threads besides the caller's (positional workers where the
// setup allows them, else the pipeline; 0 or fewer: one thread) and says how it ended; a read
// or write that a cancel cut short is the cancel, not a failure of the file. The stack the
// stream ran on is cleared however it ended, a throwing observer included.
StreamOutcome RunStream(const StreamSetup& stream, int32_t workers);
