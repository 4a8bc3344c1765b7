#pragma once
// Several file jobs of one command whose outputs reach the disk together: each job writes its
// output and starts its write-back, and the outputs of a group are synced at once, then named
// one by one, then each folder is synced once. Every output gets its name only after its own
// data is on the disk, so a crash leaves each output name holding either what it held before
// or the whole new file, as for a job alone.
//
// A job that fails leaves its output name as it was and does not stop the others. A cancel
// (a signal) stops the batch: outputs already named stay, and are synced with their folders;
// every other output is discarded, its name left as it was.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "cipher/file_job/file_job.h"
#include "cipher/xxtea.h"

// How the data of a group reaches the disk.
enum class FileBatchSync {
    Threads,     // an fdatasync of each output, issued together from threads
    FileSystem,  // one syncfs per file system of the group
    InTurn,      // an fdatasync of each output, one after the other
};

// The most outputs a batch holds open, waiting for their sync: each holds two descriptors.
inline constexpr int32_t FileBatchMaxGroup = 256;

struct FileBatchTuning {
    FileBatchSync Sync = FileBatchSync::Threads;
    int32_t Group = FileBatchMaxGroup;  // 1: each job synced and named before the next
    int32_t Threads = 32;               // the threads of FileBatchSync::Threads at most
};

class FileBatch {
  public:
    // Called with a job's final report, in the order the jobs were added, once the output is
    // named and its folder synced, or the job failed.
    using Done = std::function<void(const FileJobReport& report)>;

    explicit FileBatch(const FileBatchTuning& tuning = {});
    ~FileBatch();  // Finish()
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Runs XxteaJob; when its output waits for the batch's sync, `done` comes later, in an
    // Add that fills the group or in Finish.
    void Add(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
             const FileProgress& progress, const FileJobOptions& options, Done done);
    // Syncs, names and reports every output still waiting.
    void Finish();

  private:
    struct Entry {
        FileJobReport Report;
        FileJobPending Pending;
        Done Reported;
    };
    void SyncGroup();
    void SyncData(const std::vector<Entry*>& waiting) const;
    void Deliver();

    FileBatchTuning tuning_;
    int32_t group_ = 1;
    int32_t waiting_ = 0;        // entries holding an output
    std::deque<Entry> entries_;  // in the order added: the reports not yet delivered
    const std::atomic<bool>* cancel_ = nullptr;
};
