// Read, transform and write at once. In turn, a job costs the copy's time plus the
// transform's; overlapped, it costs about the copy's alone. The calling thread reads slots in
// order into a ring, workers transform whichever slot is next, and a writer thread writes
// them out in order, so the output is exactly what one thread would write.
//
// Slot n of the input lives in ring entry n % RingSlots and moves Free -> Filled ->
// Transformed -> Free. The reader waits for a free entry, the writer for the next slot
// transformed: the ring bounds memory whatever the file's size. One mutex guards the changes
// of state; it is taken a few times per MiB, against a fraction of a millisecond of work per
// slot.
//
// A thread that waits spins a little before it sleeps, when every thread has a core: the next
// slot is usually a fraction of a millisecond away, and waking a sleeping thread can cost about
// as much (an idle core of a virtual machine is halted, and its host has to wake it). In 1 GiB
// jobs run one after another on a virtual machine, this took away the odd job that took two to
// three times the usual time.

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cipher/file_job/file_stream.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea_chunks.h"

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
    std::atomic<SlotState> State{SlotState::Free};
};

// About the time a slot's read or transform takes: a longer wait is worth the sleep.
constexpr auto SpinTime = std::chrono::microseconds(200);
using Spin = std::chrono::microseconds;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits with `lock` held until `ready()`, spinning for at most `spin` first. `ready` reads only
// atomics; each change it waits for is made under the lock and followed by a notify of
// `changed`.
template <typename Ready>
void Await(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Spin spin,
           Ready ready) {
    if (ready()) {
        return;
    }
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + spin;
    for (int i = 1; !ready(); ++i) {
        Relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until) {
            break;
        }
    }
    lock.lock();
    changed.wait(lock, ready);
}

// Memory that is wiped (it holds plaintext) and released however the pipeline ends.
class WipedBuffer {
  public:
    explicit WipedBuffer(size_t bytes)
        : bytes_(bytes), memory_(static_cast<uint32_t*>(std::aligned_alloc(64, bytes))) {}
    ~WipedBuffer() {
        if (memory_ != nullptr) {
            SecureWipe(memory_, bytes_);
            std::free(memory_);
        }
    }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
    uint32_t* Words() const { return memory_; }

  private:
    size_t bytes_;
    uint32_t* memory_;
};

class Pipeline {
  public:
    // Threads spin only when each has a core: on fewer, a spinning thread would hold back the
    // one it waits for.
    Pipeline(const FileStream& stream, uint32_t* ring, bool spin)
        : stream_(stream), key_(stream.Key), spin_(spin ? SpinTime : Spin(0)) {
        for (size_t i = 0; i < RingSlots; ++i) {
            slots_[i].Words = ring + i * (SlotBytes / 4);
        }
    }
    ~Pipeline() { SecureWipe(key_.data(), sizeof(key_)); }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Each worker's own scratch; the key is the pipeline's copy, which no one changes.
    void Transform(uint32_t* scratch) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Await(lock, filled_, spin_,
                  [this] { return stopped_ || claimed_ < filledCount_ || ended_; });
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
                Await(lock, transformed_, spin_, [&] {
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
            std::lock_guard<std::mutex> lock(mutex_);
            written_ += slot.Bytes;
            slot.State = SlotState::Free;
            freed_.notify_one();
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
                Await(lock, freed_, spin_,
                      [&] { return stopped_ || slot.State == SlotState::Free; });
                if (stopped_) {
                    return;
                }
            }
            const ReadOutcome got = ReadFull(stream_.Input, slot.Words, SlotBytes, stream_.Cancel);
            read_ += got.bytes;
            if (got.failed) {
                Stop(FileStep::Read, errno);
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (got.bytes > 0) {
                slot.Bytes = got.bytes;
                slot.State = SlotState::Filled;
                ++filledCount_;
                filled_.notify_one();
            }
            // A short slot is the end of the file, as on one thread.
            if (got.bytes < SlotBytes) {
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
    const FileStream& stream_;
    XxteaKey key_;  // the workers' own copy: nothing the caller does can reach them
    const Spin spin_;
    Slot slots_[RingSlots];

    std::mutex mutex_;
    std::condition_variable filled_;         // workers wait here
    std::condition_variable transformed_;    // the writer waits here
    std::condition_variable freed_;          // the reader waits here
    std::atomic<uint64_t> filledCount_ = 0;  // slots handed to the workers so far
    std::atomic<uint64_t> claimed_ = 0;      // slots a worker took
    std::atomic<bool> ended_ = false;        // the reader saw the end of the file
    std::atomic<bool> stopped_ = false;
    FileStep step_ = FileStep::None;
    int error_ = 0;
    uint64_t read_ = 0;  // the reader's own count
    uint64_t written_ = 0;
};

// The cores this process may run on: a container or taskset may give it fewer than the
// machine has, and threads beyond those only take turns. 0 when unknown.
unsigned UsableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cores));
    }
    return std::thread::hardware_concurrency();
}

}  // namespace

// The reader and the writer spend their time copying in the kernel, so they take about a core
// between them; beyond 4 workers the copy, not the transform, sets the pace. Inputs of a
// couple of slots gain less than the threads cost.
int32_t FileJobWorkers(uint64_t bytes) {
    if (bytes <= 2 * SlotBytes) {
        return 0;
    }
    const unsigned cores = UsableCores();
    if (cores == 1) {
        return 0;
    }
    if (cores == 0) {
        return 1;  // unknown: overlapping still pays on two cores
    }
    return static_cast<int32_t>(std::clamp(cores - 2, 1u, 4u));
}

bool StreamPipeline(const FileStream& stream, int32_t workers, StreamOutcome& outcome) {
    if (workers < 1) {
        return false;
    }
    const WipedBuffer ring(RingSlots * SlotBytes);
    const WipedBuffer scratch(static_cast<size_t>(workers) * ChunkScratchWords * 4);
    if (ring.Words() == nullptr || scratch.Words() == nullptr) {
        return false;
    }
    Pipeline pipeline(stream, ring.Words(), UsableCores() >= static_cast<unsigned>(workers) + 2);
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<size_t>(workers) + 1);
        threads.emplace_back([&pipeline] { pipeline.Write(); });
        for (int32_t i = 0; i < workers; ++i) {
            uint32_t* own = scratch.Words() + static_cast<size_t>(i) * ChunkScratchWords;
            threads.emplace_back([&pipeline, own] { pipeline.Transform(own); });
        }
    } catch (const std::exception&) {
        // Nothing was read yet, so the one-thread way can still do the whole job.
        pipeline.Stop(FileStep::None, 0);
        for (std::thread& thread : threads) {
            thread.join();
        }
        return false;
    }
    const auto joinAll = [&threads] {
        for (std::thread& thread : threads) {
            thread.join();
        }
    };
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
