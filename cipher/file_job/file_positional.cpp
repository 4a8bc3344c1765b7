// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Between two regular files the ring's hand-overs are pure cost: the writer copies a slot that
// another core transformed, and each slot wakes a thread or two. Here every worker claims the
// next slot, reads it with pread, transforms it while it is in its own cache and writes it
// with pwrite at the same offset. The output is the same bytes as on one thread: a slot is
// whole 16 KiB chunks at the same offset either way.
//
// What the other ways promise holds:
// - Writes are one at a time, by a lock the workers take in turn: writers of one file in the
//   kernel at once spin on the file's lock (seen for half a second while page allocation was
//   slow), where here they sleep.
// - The write-back is started on the contiguous finished prefix of the output only, in order,
//   in the steps of the other ways. Slots are claimed in order and a worker holds one at a
//   time, so the prefix ends at the lowest slot still in a worker's hands.
// - The observer is called on the calling thread, itself a worker: between its slots it makes
//   the calls the ring's reader would have made by then, one for each slot read, so they come
//   at most once per slot read, and as many as the ring makes in all.
// - A cancel or a failure stops every worker before its next slot, and between its read and
//   its write: each moves at most one slot (1 MiB) after it.

#include "cipher/file_job/file_positional.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/key_memory.h"

namespace {

constexpr size_t SlotBytes = PipelineSlotBytes;
constexpr uint64_t NoSlot = UINT64_MAX;

class Positional {
  public:
    Positional(const StreamSetup& stream, const XxteaKey& key, int32_t workers)
        : stream_(stream),
          key_(key),
          slots_(stream.Total / SlotBytes + 1),  // the last one short, or empty
          held_(static_cast<size_t>(workers), NoSlot),
          writeBack_(stream) {}
    Positional(const Positional&) = delete;
    Positional& operator=(const Positional&) = delete;

    // The calling thread's first call of the observer, before anything is read; the other
    // workers wait for it.
    void Open() {
        const bool go = Report();
        std::lock_guard<std::mutex> lock(state_);
        opened_ = true;
        if (!go) {
            StopLocked(FileStep::Cancelled, 0);
        }
        open_.notify_all();
    }

    // Worker `index`'s loop, in its own `buffer` (a slot) and `scratch`; worker 0 is the
    // calling thread.
    void Work(size_t index, uint32_t* buffer, uint32_t* scratch) {
        if (index != 0) {
            std::unique_lock<std::mutex> lock(state_);
            open_.wait(lock, [this] { return opened_; });
        }
        for (;;) {
            if (index == 0 && !CatchUp()) {
                Stop(FileStep::Cancelled, 0);
                return;
            }
            const uint64_t slot = Claim(index);
            if (slot == NoSlot || !Move(index, slot, buffer, scratch)) {
                return;
            }
        }
    }

    // On the calling thread once every worker ended: the calls still owed, so a job that
    // read everything is called as often as on the ring, the last call still able to cancel.
    void Close() {
        if (!stopped_.load() && !CatchUp()) {
            Stop(FileStep::Cancelled, 0);
        }
    }

    void Stop(FileStep step, int error) {
        std::lock_guard<std::mutex> lock(state_);
        StopLocked(step, error);
        open_.notify_all();
    }

    StreamOutcome Outcome() {
        std::lock_guard<std::mutex> lock(state_);
        return {step_, error_, read_.load(), written_};
    }

  private:
    // The observer's calls owed for the slots read so far; false when it said stop.
    bool CatchUp() {
        while (reported_ < slots_ && reported_ <= slotsRead_.load()) {
            if (!Report()) {
                return false;
            }
        }
        return true;
    }

    bool Report() {
        ++reported_;
        return !stream_.Progress || stream_.Progress(read_.load(), stream_.Total);
    }

    // The next slot, held by worker `index` until it is written; NoSlot when there is none
    // or the stream stopped.
    uint64_t Claim(size_t index) {
        std::lock_guard<std::mutex> lock(claims_);
        if (stopped_.load() || next_ >= slots_) {
            return NoSlot;
        }
        held_[index] = next_;
        return next_++;
    }

    // Reads, transforms and writes one slot; false when the stream stopped.
    bool Move(size_t index, uint64_t slot, uint32_t* buffer, uint32_t* scratch) {
        const uint64_t offset = slot * SlotBytes;
        const ReadOutcome got =
            ReadFullAt(stream_.Input, buffer, SlotBytes, offset, stream_.Cancel);
        read_ += got.Bytes;
        ++slotsRead_;
        if (got.Failed) {
            Stop(FileStep::Read, errno);
            return false;
        }
        if (stopped_.load()) {
            return false;
        }
        const size_t out =
            got.Bytes == 0 ? 0
                           : TransformPiece(buffer, got.Bytes, key_, stream_.Direction, scratch);
        return Write(index, offset, buffer, out);
    }

    bool Write(size_t index, uint64_t offset, const uint32_t* buffer, size_t bytes) {
        const std::lock_guard<std::mutex> writing(writing_);
        if (stopped_.load()) {
            return false;
        }
        if (bytes > 0 && !WriteFullAt(stream_.Output, buffer, bytes, offset, stream_.Cancel)) {
            Stop(FileStep::Write, errno);
            return false;
        }
        written_ += bytes;
        end_ = std::max(end_, offset + bytes);
        // One step at a time, each ending where it would on one thread: the prefix jumps by
        // several slots when a slow one is done at last.
        const uint64_t prefix = Finished(index);
        while (writeBackAt_ + OutputWriteBackBytes <= prefix) {
            writeBackAt_ += OutputWriteBackBytes;
            writeBack_.Reached(writeBackAt_);
        }
        return true;
    }

    // Worker `index` finished its slot: the bytes from the start that are all written now.
    uint64_t Finished(size_t index) {
        std::lock_guard<std::mutex> lock(claims_);
        held_[index] = NoSlot;
        const uint64_t lowest = *std::min_element(held_.begin(), held_.end());
        return std::min(std::min(lowest, next_) * SlotBytes, end_);
    }

    void StopLocked(FileStep step, int error) {
        opened_ = true;  // a worker still waiting for the start ends at once
        if (!stopped_.load()) {
            stopped_ = true;
            step_ = step;
            error_ = error;
        }
    }

    const StreamSetup& stream_;
    const XxteaKey& key_;  // the workers' own copy: nothing the caller does can reach them
    const uint64_t slots_;

    std::mutex claims_;  // guards next_ and held_
    uint64_t next_ = 0;
    std::vector<uint64_t> held_;  // each worker's slot, NoSlot between slots

    std::mutex writing_;  // one writer at a time; guards what follows
    uint64_t written_ = 0;
    uint64_t end_ = 0;  // the end of the highest slot written
    OutputWriteBack writeBack_;
    uint64_t writeBackAt_ = 0;  // where the last step of the write-back ended

    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> slotsRead_{0};
    uint64_t reported_ = 0;  // the calling thread's own

    std::mutex state_;  // guards the outcome and the opening
    std::condition_variable open_;
    bool opened_ = false;
    std::atomic<bool> stopped_{false};
    FileStep step_ = FileStep::None;
    int error_ = 0;
};

}  // namespace

int32_t PositionalWorkers(int32_t ringWorkers) {
    return ringWorkers < 1 ? 0 : ringWorkers + 1;
}

bool StreamPositional(const StreamSetup& stream, int32_t workers, StreamOutcome& outcome) {
    if (workers < 1 || !stream.Positional) {
        return false;
    }
    const auto count = static_cast<size_t>(workers);
    const WipedBuffer buffers(count * SlotBytes);
    const WipedBuffer scratch(count * ChunkScratchWords * 4);
    if (buffers.Words() == nullptr || scratch.Words() == nullptr) {
        return false;
    }
    const auto bufferOf = [&](size_t i) { return buffers.Words() + i * (SlotBytes / 4); };
    const auto scratchOf = [&](size_t i) { return scratch.Words() + i * ChunkScratchWords; };
    std::optional<Secret<XxteaKey>> key;
    std::optional<Positional> positional;
    std::vector<std::thread> threads;
    try {
        key.emplace(stream.Key);
        positional.emplace(stream, **key, workers);
        threads.reserve(count - 1);
    } catch (const std::exception&) {
        return false;  // the one-thread way reads the caller's key, where it is
    }
    const auto joinAll = [&threads] {
        for (std::thread& thread : threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    };
    try {
        for (size_t i = 1; i < count; ++i) {
            threads.emplace_back([&, i] { positional->Work(i, bufferOf(i), scratchOf(i)); });
        }
    } catch (const std::exception&) {
        positional->Stop(FileStep::None, 0);  // nothing was read yet
        joinAll();
        return false;
    }
    try {
        positional->Open();
        positional->Work(0, bufferOf(0), scratchOf(0));
        joinAll();
        positional->Close();
    } catch (...) {
        // An observer that throws: the threads must end before the buffers go.
        positional->Stop(FileStep::Cancelled, 0);
        joinAll();
        throw;
    }
    outcome = positional->Outcome();
    return true;
}
