// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The ways a job's bytes go through the transform: positional workers for a regular file into
// a regular output, the ordered pipeline where an end is a pipe, a terminal or a device, and
// one thread where the work is small or there is one processor.

#include "cipher/file_job/stream_ways.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "cipher/file_job/file_pipeline.h"
#include "cipher/file_job/file_positional.h"
#include "cipher/secure_wipe.h"

namespace {

// The transforms may leave copies of key words in the stack below their callers (registers
// spilled there; every frame of an unoptimised build): the job clears that much stack once its
// stream is done.
constexpr size_t StreamStackBytes = 16384;

}  // namespace

FileProgress WithCancel(const FileProgress& progress, const FileJobOptions& options) {
    if (options.Cancel == nullptr) {
        return progress;
    }
    return [&progress, &options](uint64_t done, uint64_t total) {
        return !options.Cancelled() && (!progress || progress(done, total));
    };
}

StreamOutcome RunStream(const StreamSetup& stream, int32_t workers) {
    StreamOutcome outcome;
    try {
        const bool positional = workers > 0 && stream.Positional &&
                                StreamPositional(stream, PositionalWorkers(workers), outcome);
        if (!positional && (workers <= 0 || !StreamPipeline(stream, workers, outcome))) {
            outcome = StreamOneThread(stream);
        }
    } catch (...) {
        WipeStackBelow<StreamStackBytes>();
        throw;
    }
    WipeStackBelow<StreamStackBytes>();
    if ((outcome.Step == FileStep::Read || outcome.Step == FileStep::Write) &&
        stream.Cancel != nullptr && stream.Cancel->load()) {
        outcome.Step = FileStep::Cancelled;
        outcome.Error = 0;
    }
    return outcome;
}
