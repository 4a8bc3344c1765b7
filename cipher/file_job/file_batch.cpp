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

namespace {

// Each waiting output holds two descriptors; the rest of the process keeps what it needs.
constexpr rlim_t DescriptorsKept = 64;

int32_t GroupFor(int32_t wanted) {
    int32_t group = std::clamp(wanted, 1, FileBatchMaxGroup);
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const rlim_t room = limit.rlim_cur > DescriptorsKept ? limit.rlim_cur - DescriptorsKept : 0;
        group = std::clamp(static_cast<int32_t>(std::min<rlim_t>(room / 2, FileBatchMaxGroup)), 1,
                           group);
    }
    return group;
}

bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileBatch::FileBatch(const FileBatchTuning& tuning)
    : tuning_(tuning), group_(GroupFor(tuning.Group)) {}

FileBatch::~FileBatch() {
    Finish();
}

void FileBatch::Add(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                    const FileProgress& progress, const FileJobOptions& options, Done done) {
    cancel_ = options.Cancel;
    Entry& entry = entries_.emplace_back();
    entry.Reported = std::move(done);
    FileJobTuning tuning;
    tuning.Pending = &entry.Pending;
    try {
        XxteaJobTuned(ends, key, direction, progress, entry.Report, tuning, options);
    } catch (...) {
        entries_.pop_back();  // the observer threw; the job discarded its output
        throw;
    }
    if (!entry.Pending.Held()) {
        Deliver();
        return;
    }
    // The disk starts on it now, while the next outputs are written; the sync finds less.
    (void)sync_file_range(entry.Pending.Output(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (++waiting_ >= group_) {
        SyncGroup();
    }
}

void FileBatch::Finish() {
    if (waiting_ > 0) {
        SyncGroup();
    }
    Deliver();
}

void FileBatch::Deliver() {
    while (!entries_.empty() && !entries_.front().Pending.Held()) {
        const Entry entry = std::move(entries_.front());
        entries_.pop_front();
        if (entry.Reported) {
            entry.Reported(entry.Report);
        }
    }
}

void FileBatch::SyncData(const std::vector<Entry*>& waiting) const {
    const auto inTurn = [](const std::vector<Entry*>& entries) {
        for (Entry* entry : entries) {
            entry->Pending.SyncData(entry->Report);
        }
    };
    const auto threads =
        static_cast<size_t>(std::clamp<int32_t>(tuning_.Threads, 1, FileBatchMaxGroup));
    if (tuning_.Sync == FileBatchSync::InTurn || waiting.size() == 1) {
        inTurn(waiting);
        return;
    }
    if (tuning_.Sync == FileBatchSync::FileSystem) {
        // One syncfs per file system; the fdatasync after it finds the data clean and only
        // reports an error of writing that file's data, which syncfs does not say for a file.
        std::vector<dev_t> synced;
        for (Entry* entry : waiting) {
            struct stat info {};
            if (fstat(entry->Pending.Output(), &info) == 0 &&
                std::find(synced.begin(), synced.end(), info.st_dev) == synced.end()) {
                synced.push_back(info.st_dev);
                (void)syncfs(entry->Pending.Output());
            }
        }
        inTurn(waiting);
        return;
    }
    if (threads == 1) {
        inTurn(waiting);
        return;
    }
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next.fetch_add(1); i < waiting.size(); i = next.fetch_add(1)) {
            waiting[i]->Pending.SyncData(waiting[i]->Report);
        }
    };
    std::vector<std::thread> pool;
    const size_t count = std::min(threads, waiting.size()) - 1;  // this thread is one of them
    pool.reserve(count);
    try {
        for (size_t i = 0; i < count; ++i) {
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

void FileBatch::SyncGroup() {
    std::vector<Entry*> waiting;
    for (Entry& entry : entries_) {
        if (entry.Pending.Held()) {
            waiting.push_back(&entry);
        }
    }
    waiting_ = 0;
    const bool cancelled = cancel_ != nullptr && cancel_->load();
    if (!cancelled) {
        SyncData(waiting);
    }
    // In the order given; after a cancel, each refuses to be named and is discarded.
    for (Entry* entry : waiting) {
        if (entry->Pending.Held()) {
            entry->Pending.Name(entry->Report);
        }
    }
    // Each folder once, by its identity: two paths may lead to the same one.
    std::vector<std::pair<struct stat, const FileJobReport*>> folders;  // each with its sync's
    for (Entry* entry : waiting) {
        if (entry->Report.Result != FileDone) {
            continue;
        }
        struct stat info {};
        const bool known = fstat(entry->Pending.Folder(), &info) == 0;
        const auto same = std::find_if(folders.begin(), folders.end(), [&](const auto& folder) {
            return known && SameFolder(folder.first, info);
        });
        if (same == folders.end()) {
            entry->Pending.SyncFolder(entry->Report);
            if (known) {
                folders.emplace_back(info, &entry->Report);
            }
        } else if (const FileJobReport& synced = *same->second; synced.Result != FileDone) {
            entry->Report.Result = synced.Result;
            entry->Report.Step = synced.Step;
            entry->Report.Error = synced.Error;
        }
    }
    for (Entry* entry : waiting) {
        entry->Pending = FileJobPending();  // its folder closed
    }
    Deliver();
}
