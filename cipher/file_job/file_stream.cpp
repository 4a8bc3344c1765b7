// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The one-thread stream and what the pipeline shares with it. Both cut the input into the
// same 16 KiB chunks, so the output never depends on the way it was made.

#include "cipher/file_job/file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/secure_wipe.h"

namespace {

// One chunk group, 1 MiB: reads and writes this large cost little more than copying the bytes,
// and it is exactly one group of the widest SIMD path; fewer chunks would leave most of its
// lanes idle.
constexpr size_t BufferWords = size_t{ChunkGroupSize} * FileChunkWords;

// Module-level so that the one-thread way allocates nothing and is there whenever the
// pipeline's buffers are not; the mutex keeps two jobs at once from sharing them.
std::mutex BufferInUse;
alignas(64) uint32_t ChunkBuffer[BufferWords];
alignas(64) uint32_t LaneScratch[ChunkScratchWords];

// They hold plaintext (or the key's work) and outlive the job: wiped however it ends.
struct WipeWhenDone {
    WipeWhenDone() = default;
    WipeWhenDone(const WipeWhenDone&) = delete;
    WipeWhenDone& operator=(const WipeWhenDone&) = delete;
    ~WipeWhenDone() {
        SecureWipe(ChunkBuffer, sizeof(ChunkBuffer));
        SecureWipe(LaneScratch, sizeof(LaneScratch));
    }
};

// The most handed to one write: larger writes made jobs slower on a virtual machine whose
// free memory is fragmented or handed back to its host (the README's benchmark section).
constexpr size_t WritePieceBytes = size_t{256} << 10;

}  // namespace

namespace {

// A call that a signal cut short after moving some bytes returns them, not EINTR: the cancel is
// looked at before every call, so the rest is not waited for.
bool CancelPending(const std::atomic<bool>* cancel) {
    if (cancel != nullptr && cancel->load()) {
        errno = EINTR;
        return true;
    }
    return false;
}

// An interrupted call is retried unless the signal asked the job to stop.
bool Retry(const std::atomic<bool>* cancel) {
    return errno == EINTR && (cancel == nullptr || !cancel->load());
}

}  // namespace

namespace {

// One loop for both kinds of read: `offset` < 0 reads at the descriptor's own offset.
ReadOutcome ReadLoop(int fd, void* buffer, size_t size, int64_t offset,
                     const std::atomic<bool>* cancel) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (CancelPending(cancel)) {
            return {done, true};
        }
        const ssize_t got = offset < 0
                                ? read(fd, bytes + done, size - done)
                                : pread(fd, bytes + done, size - done,
                                        static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (Retry(cancel)) {
                continue;
            }
            return {done, true};
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return {done, false};
}

bool WriteLoop(int fd, const void* buffer, size_t size, int64_t offset,
               const std::atomic<bool>* cancel) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (CancelPending(cancel)) {
            return false;
        }
        const size_t piece = std::min(size - done, WritePieceBytes);
        const ssize_t put = offset < 0
                                ? write(fd, bytes + done, piece)
                                : pwrite(fd, bytes + done, piece,
                                         static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (put < 0) {
            if (Retry(cancel)) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            errno = EIO;  // no progress and no reason: retrying would spin
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

ReadOutcome ReadFull(int fd, void* buffer, size_t size, const std::atomic<bool>* cancel) {
    return ReadLoop(fd, buffer, size, -1, cancel);
}

bool WriteFull(int fd, const void* buffer, size_t size, const std::atomic<bool>* cancel) {
    return WriteLoop(fd, buffer, size, -1, cancel);
}

ReadOutcome ReadFullAt(int fd, void* buffer, size_t size, uint64_t offset,
                       const std::atomic<bool>* cancel) {
    return ReadLoop(fd, buffer, size, static_cast<int64_t>(offset), cancel);
}

bool WriteFullAt(int fd, const void* buffer, size_t size, uint64_t offset,
                 const std::atomic<bool>* cancel) {
    return WriteLoop(fd, buffer, size, static_cast<int64_t>(offset), cancel);
}

WipedBuffer::WipedBuffer(size_t bytes)
    : bytes_(bytes), memory_(static_cast<uint32_t*>(std::aligned_alloc(64, bytes))) {}

WipedBuffer::~WipedBuffer() {
    if (memory_ != nullptr) {
        SecureWipe(memory_, bytes_);
        std::free(memory_);
    }
}

void OutputWriteBack::Reached(uint64_t written) {
    if (output_ < 0 || written < started_ + OutputWriteBackBytes) {
        return;
    }
    // A failure here changes nothing: the sync at the end writes the range and reports.
#if XXTEA_HAVE_SYNC_FILE_RANGE
    sync_file_range(output_, static_cast<off_t>(started_), static_cast<off_t>(written - started_),
                    SYNC_FILE_RANGE_WRITE);
#endif
    started_ = written;
}

StreamOutcome StreamOneThread(const StreamSetup& stream) {
    const std::lock_guard<std::mutex> lock(BufferInUse);
    const WipeWhenDone wipe;
    OutputWriteBack writeBack(stream);
    StreamOutcome outcome;
    for (;;) {
        if (stream.Progress && !stream.Progress(outcome.BytesRead, stream.Total)) {
            outcome.Step = FileStep::Cancelled;
            break;
        }
        const ReadOutcome got =
            ReadFull(stream.Input, ChunkBuffer, sizeof(ChunkBuffer), stream.Cancel);
        outcome.BytesRead += got.Bytes;
        if (got.Failed) {
            outcome.Step = FileStep::Read;
            outcome.Error = errno;
            break;
        }
        if (got.Bytes == 0) {
            break;
        }
        const size_t out =
            TransformPiece(ChunkBuffer, got.Bytes, stream.Key, stream.Direction, LaneScratch);
        if (!WriteFull(stream.Output, ChunkBuffer, out, stream.Cancel)) {
            outcome.Step = FileStep::Write;
            outcome.Error = errno;
            break;
        }
        outcome.BytesWritten += out;
        writeBack.Reached(outcome.BytesWritten);
        // A short piece is the end of the file: a read after it would see only bytes added
        // since, which the job's check of the input's size reports as a change.
        if (got.Bytes < sizeof(ChunkBuffer)) {
            break;
        }
    }
    return outcome;
}

bool OneThreadBuffersAreZero() {
    const std::lock_guard<std::mutex> lock(BufferInUse);
    const auto zero = [](uint32_t word) { return word == 0; };
    return std::all_of(std::begin(ChunkBuffer), std::end(ChunkBuffer), zero) &&
           std::all_of(std::begin(LaneScratch), std::end(LaneScratch), zero);
}
