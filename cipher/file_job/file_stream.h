// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Inside a file job: moving the input's bytes through the transform into the output. The job
// (file_job.cpp) opens both files and commits the output; a stream only reads, transforms and
// writes, on one thread (here) or as a pipeline of threads (file_pipeline.h), with the same
// bytes out.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/xxtea.h"

// What a stream moves from where to where, and how.
struct StreamSetup {
    int Input;   // read from its start
    int Output;  // written from its start, in order
    const XxteaKey& Key;
    int32_t Direction;
    const FileProgress& Progress;  // may be empty; called on the thread that runs the stream
    uint64_t Total;                // the input's size, for the observer
    const std::atomic<bool>* Cancel = nullptr;  // when set: interrupted calls are not retried
    // The output is synced once written: start its write-back as it goes, a few MiB at a
    // time, so the sync finds little left. Needs an output written from offset 0.
    bool WriteBack = false;
    // Both ends are regular files, the input of a known size read from offset 0 and the output
    // empty: workers may read and write each slot at its own offset.
    bool Positional = false;
};

struct StreamOutcome {
    FileStep Step = FileStep::None;  // None, Read, Write or Cancelled
    int Error = 0;
    uint64_t BytesRead = 0;
    uint64_t BytesWritten = 0;
};

// Reads until `size` bytes arrived or the file ended (short reads retried, and EINTR unless
// `cancel` is set); `failed` with errno set when a read failed, `bytes` then still counts what
// arrived.
struct ReadOutcome {
    size_t Bytes;
    bool Failed;
};
ReadOutcome ReadFull(int fd, void* buffer, size_t size, const std::atomic<bool>* cancel = nullptr);

// Writes all `size` bytes, at most 256 KiB per call (short writes retried, and EINTR unless
// `cancel` is set); false with errno set otherwise.
bool WriteFull(int fd, const void* buffer, size_t size, const std::atomic<bool>* cancel = nullptr);

// The same at a file offset (pread, pwrite), leaving the descriptor's own offset alone.
ReadOutcome ReadFullAt(int fd, void* buffer, size_t size, uint64_t offset,
                       const std::atomic<bool>* cancel);
bool WriteFullAt(int fd, const void* buffer, size_t size, uint64_t offset,
                 const std::atomic<bool>* cancel);

// Memory of the many-thread ways, wiped (it holds plaintext) and released however they end;
// null when it cannot be had.
class WipedBuffer {
  public:
    explicit WipedBuffer(size_t bytes);
    ~WipedBuffer();
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
    uint32_t* Words() const { return memory_; }

  private:
    size_t bytes_;
    uint32_t* memory_;
};

// Starts the write-back of a stream's output as it is written, when the stream asks for it:
// every OutputWriteBackBytes written, the range since the last start. It only starts it (the
// call may wait for room in the device's queue, never for the data to land): the sync at the
// end waits for what is still on its way. 2, 8 and 32 MiB were measured alike.
inline constexpr uint64_t OutputWriteBackBytes = uint64_t{8} << 20;
class OutputWriteBack {
  public:
    explicit OutputWriteBack(const StreamSetup& stream)
        : output_(stream.WriteBack ? stream.Output : -1) {}
    // The output's first `written` bytes are written.
    void Reached(uint64_t written);

  private:
    int output_;            // -1: nothing to start
    uint64_t started_ = 0;  // the bytes from the start whose write-back was started
};

// The one-thread way, in a module-level buffer: jobs at once take turns for it.
StreamOutcome StreamOneThread(const StreamSetup& stream);

// For tests: whether the one-thread way's buffers, which held plaintext, are all zero now.
bool OneThreadBuffersAreZero();
