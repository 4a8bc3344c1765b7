// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Several file jobs of one command whose outputs reach the disk together: each job writes its
// output, and a thread of the batch, a group at a time, gets the group's data onto the disk at
// once, names the outputs one by one and syncs each folder once, while the next group is being
// written. Every output gets its name only after its own data is on the disk, so a crash leaves
// each output name holding either what it held before or the whole new file, as for a job
// alone. Fewer outputs than a group are synced on the caller's thread, in Finish.
//
// A job that fails leaves its output name as it was and does not stop the others. A cancel
// (a signal) stops the batch: outputs already named stay, and are synced with their folders;
// every other output is discarded, its name left as it was.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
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
// Half of them are written while the other half is synced; the folders of the group named
// before are synced with the next group's data.
inline constexpr int32_t FileBatchMaxOpen = 256;

struct FileBatchTuning {
    // One syncfs: never slower, and on ext4 and btrfs much faster, than an fdatasync of each
    // small file (docs/benchmarks.md, "How the batch syncs").
    FileBatchSync Sync = FileBatchSync::FileSystem;
    int32_t MaxOpen = FileBatchMaxOpen;  // 1: each job synced and named before the next
    int32_t Threads = 32;                // the threads of FileBatchSync::Threads at most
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

    // Runs the job (XxteaJob); when its output waits for the batch's sync, `done` comes later, in
    // an Add that fills the group or in Finish.
    void Add(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
             const FileProgress& progress, const FileJobOptions& options, Done done);
    // Syncs, names and reports every output still waiting.
    void Finish();

  private:
    struct Entry {
        FileJobReport Report;
        FileJobPending Pending;
        Done Reported;
        bool Finished = false;  // the report is final (set under the lock by the sync thread)
    };
    using Group = std::vector<Entry*>;
    void SyncThread();
    // The data of `group` on the disk, together with the folders of `named`, then `group`
    // named: one wait of the disk serves both.
    void SyncRound(const Group& group, const Group& named, bool cancelled) const;
    void SyncData(const Group& group, const Group& folders) const;
    // The outputs whose folders are synced, one for each folder, and each other output beside
    // the one that stands for its folder.
    struct FolderSyncs {
        Group Synced;
        std::vector<std::pair<Entry*, Entry*>> Sharing;
    };
    static FolderSyncs OneSyncPerFolder(const Group& folders);
    static void SyncEachFileSystem(const Group& group);
    static void ShareFolderOutcomes(const FolderSyncs& syncs);
    void Deliver();

    FileBatchTuning tuning_;
    int32_t maxOpen_ = 1;
    int32_t groupSize_ = 1;
    const std::atomic<bool>* cancel_ = nullptr;
    std::deque<Entry> entries_;  // in the order added: the reports not yet delivered
    // Folders the batch's jobs looked through for leftovers of killed jobs; once is enough.
    std::set<std::pair<dev_t, ino_t>> cleanedFolders_;
    Group current_;  // written, not yet handed to the sync thread

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Entry*> arrived_;  // handed over: their write-back is to start
    std::deque<Group> groups_;     // handed over: to be synced and named, in turn
    int32_t open_ = 0;             // outputs held open, written but not yet named or discarded
    int32_t unfinished_ = 0;       // handed over, the report not yet final
    bool finishing_ = false;       // no group comes before Finish returns
    bool stop_ = false;
    std::thread syncer_;
};
