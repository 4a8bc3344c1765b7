// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The pipeline of a file job: a reader, workers and a writer over a bounded ring of slots.

#include <cstddef>
#include <cstdint>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/file_job/file_stream.h"

// The pipeline's ring: slots of a whole group of chunks (1 MiB), so every SIMD lane has a
// chunk; two groups a slot were no faster and cost more CPU.
inline constexpr size_t PipelineSlotBytes = size_t{ChunkGroupSize} * FileChunkSize;
inline constexpr size_t PipelineRingSlots = 8;

// Inputs from this size on get the pipeline; smaller ones run on one thread. The smallest of
// 1, 4, 16, 64 and 256 MiB where a synced job gained by it, here and on 2 cores.
inline constexpr uint64_t PipelineMinBytes = uint64_t{64} << 20;

// The workers XxteaFileJob gives an input of `bytes`: by need, on the cores this process may
// run on; 0: the one-thread way.
int32_t FileJobWorkers(uint64_t bytes);

// The rule behind it: the workers that keep up with the copy on the given chunk path, on at
// most `cores` cores (0: not known), for an input of `bytes`.
int32_t FileJobWorkersFor(ChunkPath path, unsigned cores, uint64_t bytes);

// A reader (the calling thread, which also calls the observer), `workers` threads that
// transform whole slots (for one worker, the reader itself) and a writer thread, over a
// bounded ring of slots. The writer starts the output's write-back as the stream asks. False
// when its buffers or threads cannot be had: nothing was read or written then.
bool StreamPipeline(const StreamSetup& stream, int32_t workers, StreamOutcome& outcome);
