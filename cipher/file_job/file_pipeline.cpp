// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Read, transform and write at once. In turn, a job costs the copy's time plus the
// transform's; overlapped, it costs about the copy's alone. The calling thread reads slots in
// order into a ring, the slots are transformed, and a writer thread writes them out in order,
// so the output is exactly what one thread would write. When one core's transform outruns the
// copy, the reader transforms each slot itself while it is still in its cache; otherwise
// workers transform whichever slot is next.
//
// Slot n of the input lives in ring entry n % RingSlots and moves Free -> Filled ->
// Transformed -> Free. The reader waits for a free entry, the writer for the next slot
// transformed: the ring bounds memory whatever the file's size. One mutex guards the changes
// of state; it is taken a few times per MiB, against a fraction of a millisecond of work per
// slot. A thread that waits sleeps on a condition variable: spinning first bought no speed
// in a benchmark and cost CPU.

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/key_memory.h"

namespace {

// 1 MiB slots were measured best (4 MiB worse); 8 of them keep the writer fed while workers
// are busy, for about 8 MiB.
constexpr size_t SlotBytes = PipelineSlotBytes;
constexpr size_t RingSlots = PipelineRingSlots;
static_assert(SlotBytes % (size_t{ChunkGroupSize} * FileChunkSize) == 0);

enum class SlotState { Free, Filled, Transformed };

struct Slot {
    uint32_t* Words = nullptr;
    size_t Bytes = 0;  // read into it; after the transform, the bytes to write
    SlotState State = SlotState::Free;
};

class Pipeline {
  public:
    // `readerScratch`: the reader transforms each slot itself, in that scratch; null: workers
    // do. `key`: the workers' own copy of the stream's key, in the key memory.
    Pipeline(const StreamSetup& stream, const XxteaKey& key, uint32_t* ring,
             uint32_t* readerScratch)
        : stream_(stream), key_(key), readerScratch_(readerScratch), writeBack_(stream) {
        for (size_t i = 0; i < RingSlots; ++i) {
            slots_[i].Words = ring + i * (SlotBytes / 4);
        }
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Each worker's own scratch; the key is the pipeline's copy, which no one changes.
    void Transform(uint32_t* scratch) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            filled_.wait(lock, [this] { return stopped_ || claimed_ < filledCount_ || ended_; });
            if (stopped_ || claimed_ >= filledCount_) {
                return;  // stopped, or the reader is done and every slot is claimed
            }
            Slot& slot = slots_[claimed_++ % RingSlots];
            lock.unlock();
            const size_t out =
                TransformPiece(slot.Words, slot.Bytes, key_, stream_.Direction, scratch);
            lock.lock();
            slot.Bytes = out;
            slot.State = SlotState::Transformed;
            transformed_.notify_one();  // the writer, which may wait for another slot
        }
    }

    void Write() {
        for (uint64_t next = 0;; ++next) {
            Slot& slot = slots_[next % RingSlots];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                transformed_.wait(lock, [&] {
                    return stopped_ || slot.State == SlotState::Transformed ||
                           (ended_ && next >= filledCount_);
                });
                if (stopped_ || slot.State != SlotState::Transformed) {
                    return;
                }
            }
            if (!WriteFull(stream_.Output, slot.Words, slot.Bytes, stream_.Cancel)) {
                Stop(FileStep::Write, errno);
                return;
            }
            uint64_t written = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                written_ += slot.Bytes;
                written = written_;
                slot.State = SlotState::Free;
                freed_.notify_one();
            }
            writeBack_.Reached(written);
        }
    }

    // On the calling thread, which alone calls the observer.
    void Read() {
        for (uint64_t next = 0;; ++next) {
            if (stream_.Progress && !stream_.Progress(read_, stream_.Total)) {
                Stop(FileStep::Cancelled, 0);
                return;
            }
            Slot& slot = slots_[next % RingSlots];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                freed_.wait(lock, [&] { return stopped_ || slot.State == SlotState::Free; });
                if (stopped_) {
                    return;
                }
            }
            const ReadOutcome got = ReadFull(stream_.Input, slot.Words, SlotBytes, stream_.Cancel);
            read_ += got.Bytes;
            if (got.Failed) {
                Stop(FileStep::Read, errno);
                return;
            }
            // Transformed here, the slot's bytes are still in this core's cache.
            const size_t out = readerScratch_ == nullptr || got.Bytes == 0
                                   ? got.Bytes
                                   : TransformPiece(slot.Words, got.Bytes, key_, stream_.Direction,
                                                    readerScratch_);
            std::lock_guard<std::mutex> lock(mutex_);
            if (got.Bytes > 0) {
                slot.Bytes = out;
                ++filledCount_;
                if (readerScratch_ == nullptr) {
                    slot.State = SlotState::Filled;
                    filled_.notify_one();
                } else {
                    ++claimed_;
                    slot.State = SlotState::Transformed;
                    transformed_.notify_one();
                }
            }
            // A short slot is the end of the file, as on one thread.
            if (got.Bytes < SlotBytes) {
                ended_ = true;
                filled_.notify_all();
                transformed_.notify_all();
                return;
            }
        }
    }

    // Ends every thread's loop at its next wait; the first reason is the one reported.
    void Stop(FileStep step, int error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopped_) {
            stopped_ = true;
            step_ = step;
            error_ = error;
        }
        filled_.notify_all();
        transformed_.notify_all();
        freed_.notify_all();
    }

    StreamOutcome Outcome() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {step_, error_, read_, written_};
    }

  private:
    const StreamSetup& stream_;
    const XxteaKey& key_;  // the workers' own copy: nothing the caller does can reach them
    uint32_t* const readerScratch_;
    OutputWriteBack writeBack_;  // the writer's
    Slot slots_[RingSlots];

    std::mutex mutex_;
    std::condition_variable filled_;       // workers wait here
    std::condition_variable transformed_;  // the writer waits here
    std::condition_variable freed_;        // the reader waits here
    // Guarded by the mutex, as the slots' states are.
    uint64_t filledCount_ = 0;  // slots handed on by the reader so far
    uint64_t claimed_ = 0;      // slots a worker took (or the reader, transforming them itself)
    bool ended_ = false;        // the reader saw the end of the file
    bool stopped_ = false;
    FileStep step_ = FileStep::None;
    int error_ = 0;
    uint64_t read_ = 0;  // the reader's own count
    uint64_t written_ = 0;
};

// The cores this process may run on: a container or taskset may give it fewer than the
// machine has, and threads beyond those only take turns. 0 when unknown.
unsigned UsableCores() {
#if XXTEA_HAVE_SCHED_GETAFFINITY
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cores));
    }
#endif
    return std::thread::hardware_concurrency();
}

// One core's speed of each chunk path against a 512 KiB copy's, in hundredths, as
// xxtea_file_bench measured them (the README's benchmark section): the workers that keep up
// with the copy together.
int32_t WorkersToKeepUp(ChunkPath path) {
    int32_t hundredths = 15;
    switch (path) {
        case ChunkPath::Avx512:
            hundredths = 160;
            break;
        case ChunkPath::Avx2:
            hundredths = 100;
            break;
        case ChunkPath::Sse2:
        case ChunkPath::Simd128:  // SSE2's registers; WebAssembly runs the job on one thread
            hundredths = 50;
            break;
        case ChunkPath::Plain:
            hundredths = 15;
            break;
    }
    return (100 + hundredths - 1) / hundredths;
}

}  // namespace

// The reader and the writer spend their time copying in the kernel and take about a core
// between them; the workers get the others (one worker is the reader itself).
int32_t FileJobWorkersFor(ChunkPath path, unsigned cores, uint64_t bytes) {
    if (bytes < PipelineMinBytes || cores == 1) {
        return 0;
    }
    if (cores == 0) {
        return 1;  // not known: overlapping still pays on two cores
    }
    return std::min(WorkersToKeepUp(path), static_cast<int32_t>(std::max(cores - 1, 1u)));
}

int32_t FileJobWorkers(uint64_t bytes) {
    return FileJobWorkersFor(BestChunkPath(), UsableCores(), bytes);
}

bool StreamPipeline(const StreamSetup& stream, int32_t workers, StreamOutcome& outcome) {
    if (workers < 1) {
        return false;
    }
    const WipedBuffer ring(RingSlots * SlotBytes);
    const WipedBuffer scratch(static_cast<size_t>(workers) * ChunkScratchWords * 4);
    if (ring.Words() == nullptr || scratch.Words() == nullptr) {
        return false;
    }
    // One worker is the reader itself: a thread of its own would only add a hand-over.
    const int32_t workerThreads = workers == 1 ? 0 : workers;
    std::optional<Secret<XxteaKey>> key;
    try {
        key.emplace(stream.Key);
    } catch (const KeyMemoryError&) {
        return false;  // the one-thread way reads the caller's key, where it is
    }
    Pipeline pipeline(stream, **key, ring.Words(), workers == 1 ? scratch.Words() : nullptr);
    std::vector<std::thread> threads;
    const auto joinAll = [&threads] {
        for (std::thread& thread : threads) {
            thread.join();
        }
    };
    try {
        threads.reserve(static_cast<size_t>(workerThreads) + 1);
        threads.emplace_back([&pipeline] { pipeline.Write(); });
        for (int32_t i = 0; i < workerThreads; ++i) {
            uint32_t* own = scratch.Words() + static_cast<size_t>(i) * ChunkScratchWords;
            threads.emplace_back([&pipeline, own] { pipeline.Transform(own); });
        }
    } catch (const std::exception&) {
        // Nothing was read yet, so the one-thread way can still do the whole job.
        pipeline.Stop(FileStep::None, 0);
        joinAll();
        return false;
    }
    try {
        pipeline.Read();
    } catch (...) {
        // An observer that throws: the threads must end before the buffers go.
        pipeline.Stop(FileStep::Cancelled, 0);
        joinAll();
        throw;
    }
    joinAll();
    outcome = pipeline.Outcome();
    return true;
}
