// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/file_job/file_batch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Each output held open takes two descriptors, and each named one a folder's until its
// folder is synced; the rest of the process keeps what it needs.
constexpr rlim_t DescriptorsKept = 64;

int32_t OpenAtMost(int32_t wanted) {
    int32_t group = std::clamp(wanted, 1, FileBatchMaxOpen);
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const rlim_t room = limit.rlim_cur > DescriptorsKept ? limit.rlim_cur - DescriptorsKept : 0;
        group = std::clamp(static_cast<int32_t>(std::min<rlim_t>(room * 2 / 5, FileBatchMaxOpen)),
                           1, group);
    }
    return group;
}

bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Runs task(0) to task(count - 1), on up to `threads` threads at once, this one among them.
template <typename Task>
void RunTogether(size_t count, size_t threads, const Task& task) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            task(i);
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t i = 1; i < std::min(threads, count); ++i) {
            pool.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the work.
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

}  // namespace

FileBatch::FileBatch(const FileBatchTuning& tuning)
    : tuning_(tuning),
      maxOpen_(OpenAtMost(tuning.MaxOpen)),
      groupSize_(std::max(1, maxOpen_ / 2)) {}

FileBatch::~FileBatch() {
    Finish();
    if (syncer_.joinable()) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        syncer_.join();
    }
}

void FileBatch::Add(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                    const FileProgress& progress, const FileJobOptions& options, Done done) {
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return open_ < maxOpen_; });
        cancel_ = options.Cancel;
    }
    Deliver();
    Entry& entry = entries_.emplace_back();
    entry.Reported = std::move(done);
    FileJobTuning tuning;
    tuning.Pending = &entry.Pending;
    tuning.CleanedFolders = &cleanedFolders_;
    try {
        XxteaJobTuned(ends, key, direction, progress, options, entry.Report, tuning);
    } catch (...) {
        entries_.pop_back();  // the observer threw; the job discarded its output
        throw;
    }
    if (!entry.Pending.Held()) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            entry.Finished = true;
        }
        Deliver();
        return;
    }
    current_.push_back(&entry);
    const bool handOver = current_.size() >= static_cast<size_t>(groupSize_);
    if (handOver && !syncer_.joinable()) {
        syncer_ = std::thread([this] { SyncThread(); });
    }
    {
        const std::lock_guard<std::mutex> hold(lock_);
        arrived_.push_back(&entry);
        ++open_;
        ++unfinished_;
        if (handOver) {
            groups_.push_back(std::move(current_));
            current_.clear();
        }
    }
    changed_.notify_all();
}

void FileBatch::Finish() {
    if (!syncer_.joinable() && !current_.empty()) {
        // Fewer outputs than a group, and no thread: synced and named here, as by a job alone.
        const Group group = std::move(current_);
        current_.clear();
        SyncRound(group, {}, cancel_ != nullptr && cancel_->load());
        Group named;
        for (Entry* entry : group) {
            if (entry->Report.Result == FileDone) {
                named.push_back(entry);
            }
        }
        SyncData({}, named);
        const std::lock_guard<std::mutex> hold(lock_);
        for (Entry* entry : group) {
            entry->Pending = FileJobPending();
            entry->Finished = true;
        }
        arrived_.clear();
        open_ -= static_cast<int32_t>(group.size());
        unfinished_ -= static_cast<int32_t>(group.size());
    }
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (!current_.empty()) {
            groups_.push_back(std::move(current_));
            current_.clear();
        }
        finishing_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return unfinished_ == 0; });
        finishing_ = false;
    }
    Deliver();
}

void FileBatch::Deliver() {
    while (true) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (entries_.empty() || !entries_.front().Finished) {
                return;
            }
        }
        const Entry entry = std::move(entries_.front());
        entries_.pop_front();  // the sync thread keeps no pointer to a finished entry
        if (entry.Reported) {
            entry.Reported(entry.Report);
        }
    }
}

// For the ways that sync each output, starts the write-back of each one handed over, so the
// disk works while the next ones are written; syncs and names the groups in turn. The folders of a
// group are synced in the next round, or at Finish when none comes.
void FileBatch::SyncThread() {
    Group named;  // named, their folders not yet synced
    const auto finished = [this](const Group& group) {
        for (Entry* entry : group) {
            entry->Pending = FileJobPending();  // its folder closed
            entry->Finished = true;
        }
        unfinished_ -= static_cast<int32_t>(group.size());
    };
    std::unique_lock<std::mutex> hold(lock_);
    while (true) {
        changed_.wait(hold, [&] {
            return stop_ || !arrived_.empty() || !groups_.empty() || (finishing_ && !named.empty());
        });
        if (!arrived_.empty()) {
            const std::vector<Entry*> arrived = std::move(arrived_);
            arrived_.clear();
            hold.unlock();
#if XXTEA_HAVE_SYNC_FILE_RANGE
            if (tuning_.Sync != FileBatchSync::FileSystem) {
                for (Entry* entry : arrived) {
                    (void)sync_file_range(entry->Pending.Output(), 0, 0, SYNC_FILE_RANGE_WRITE);
                }
            }
#endif
            hold.lock();
        } else if (!groups_.empty()) {
            Group group = std::move(groups_.front());
            groups_.pop_front();
            const bool cancelled = cancel_ != nullptr && cancel_->load();
            hold.unlock();
            SyncRound(group, named, cancelled);
            hold.lock();
            finished(named);
            // A job whose output was not named is done: only the named ones wait for their
            // folders.
            open_ -= static_cast<int32_t>(group.size());
            named.clear();
            for (Entry* entry : group) {
                if (entry->Report.Result == FileDone) {
                    named.push_back(entry);
                } else {
                    entry->Pending = FileJobPending();
                    entry->Finished = true;
                    --unfinished_;
                }
            }
            changed_.notify_all();
        } else if (finishing_ && !named.empty()) {
            hold.unlock();
            SyncData({}, named);
            hold.lock();
            finished(named);
            named.clear();
            changed_.notify_all();
        } else {
            return;  // stopped
        }
    }
}

// Each folder once, by its identity: two paths may lead to the same one. The first output of
// each folder stands for it, and its report takes its sync's outcome.
FileBatch::FolderSyncs FileBatch::OneSyncPerFolder(const Group& folders) {
    FolderSyncs syncs;
    std::vector<struct stat> seen;
    for (Entry* entry : folders) {
        struct stat info {};
        if (fstat(entry->Pending.Folder(), &info) != 0) {
            syncs.Synced.push_back(entry);  // its sync says what is wrong
            continue;
        }
        const auto same = std::find_if(seen.begin(), seen.end(),
                                       [&](const struct stat& s) { return SameFolder(s, info); });
        if (same == seen.end()) {
            seen.push_back(info);
            syncs.Synced.push_back(entry);
            continue;
        }
        for (Entry* first : syncs.Synced) {
            struct stat firstInfo {};
            if (fstat(first->Pending.Folder(), &firstInfo) == 0 && SameFolder(firstInfo, info)) {
                syncs.Sharing.emplace_back(entry, first);
                break;
            }
        }
    }
    return syncs;
}

// One syncfs per file system: it commits the names of the group before too, so the folders'
// syncs after it find little to do. It reports a failed write-back on its file system since
// the descriptor it is given was opened, not which file failed: then each output of that file
// system is synced by itself, which says it.
void FileBatch::SyncEachFileSystem(const Group& group) {
    std::vector<std::pair<dev_t, bool>> systems;
    std::vector<dev_t> devices(group.size());
    const auto systemOf = [&](size_t i) {
        return std::find_if(systems.begin(), systems.end(),
                            [&](const auto& fs) { return fs.first == devices[i]; });
    };
    for (size_t i = 0; i < group.size(); ++i) {
        struct stat info {};
        const int output = group[i]->Pending.Output();
        devices[i] = fstat(output, &info) == 0 ? info.st_dev : 0;
        if (systemOf(i) == systems.end()) {
#if XXTEA_HAVE_SYNCFS
            systems.emplace_back(devices[i], devices[i] != 0 && syncfs(output) == 0);
#else
            systems.emplace_back(devices[i], false);  // each output synced by itself
#endif
        }
    }
    for (size_t i = 0; i < group.size(); ++i) {
        if (!systemOf(i)->second) {
            group[i]->Pending.SyncData(group[i]->Report);
        }
    }
}

// An output whose folder's sync another output stood for fails with it.
void FileBatch::ShareFolderOutcomes(const FolderSyncs& syncs) {
    for (const auto& [entry, first] : syncs.Sharing) {
        if (first->Report.Result != FileDone) {
            entry->Report.Result = first->Report.Result;
            entry->Report.Step = first->Report.Step;
            entry->Report.Error = first->Report.Error;
        }
    }
}

void FileBatch::SyncData(const Group& group, const Group& folders) const {
    const FolderSyncs syncs = OneSyncPerFolder(folders);
    const Group& synced = syncs.Synced;
    const auto syncFolder = [&](size_t i) { synced[i]->Pending.SyncFolder(synced[i]->Report); };
    const auto syncData = [&](size_t i) { group[i]->Pending.SyncData(group[i]->Report); };
    const auto threads =
        static_cast<size_t>(std::clamp<int32_t>(tuning_.Threads, 1, FileBatchMaxOpen));
    const bool byFileSystem = tuning_.Sync == FileBatchSync::FileSystem && group.size() > 1;
    if (!byFileSystem && tuning_.Sync != FileBatchSync::InTurn && threads > 1) {
        // Issued together, the syncs share the file system's journal commits and the disk's
        // cache flushes.
        RunTogether(group.size() + synced.size(), threads, [&](size_t i) {
            if (i < group.size()) {
                syncData(i);
            } else {
                syncFolder(i - group.size());
            }
        });
    } else {
        if (byFileSystem) {
            SyncEachFileSystem(group);
        } else {
            for (size_t i = 0; i < group.size(); ++i) {
                syncData(i);
            }
        }
        for (size_t i = 0; i < synced.size(); ++i) {
            syncFolder(i);
        }
    }
    ShareFolderOutcomes(syncs);
}

void FileBatch::SyncRound(const Group& group, const Group& named, bool cancelled) const {
    // After a cancel the outputs named before still get their folders synced; the group's
    // outputs each refuse to be named, and are discarded.
    SyncData(cancelled ? Group{} : group, named);
    for (Entry* entry : group) {
        if (entry->Pending.Held()) {
            entry->Pending.Name(entry->Report);
        }
    }
}
