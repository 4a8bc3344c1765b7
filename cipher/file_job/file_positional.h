// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Positional workers: between two regular files, each worker reads the next slot of the input
// at its offset, transforms it in its own cache and writes it at the same offset of the
// output, so no slot crosses a core.

#include <cstdint>

#include "cipher/file_job/file_stream.h"

// The workers a stream that the ring would give `ringWorkers` gets: the cores the ring takes
// (its workers and its writer), each worker now copying and transforming its own slots.
int32_t PositionalWorkers(int32_t ringWorkers);

// The stream of a positional setup on `workers` threads, the calling thread one of them and
// the only one that calls the observer. False when its buffers or threads cannot be had:
// nothing was read or written then, though the observer may have been called once with 0.
bool StreamPositional(const StreamSetup& stream, int32_t workers, StreamOutcome& outcome);
