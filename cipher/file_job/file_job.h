#pragma once
// The file job run a chosen way: tests and benchmarks pick the way; the product takes the
// default, XxteaFileJob's.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "cipher/xxtea.h"

// How many worker threads a job's pipeline uses.
inline constexpr int32_t FileJobAutoWorkers = -1;  // by need and the cores; small inputs: none
inline constexpr int32_t FileJobOneThread = 0;     // read, transform, write in turn

class FileJobPending;

struct FileJobTuning {
    int32_t Workers = FileJobAutoWorkers;  // a positive count forces the pipeline at any size
    bool WriteBack = true;  // false: a job that syncs leaves all the write-back to its sync
    // Set: a job that syncs a file it names stops before the sync and hands the finished
    // output over (a batch syncs it with others), reporting FileDone.
    FileJobPending* Pending = nullptr;
    // Set: the folders (device and inode) whose leftovers of killed jobs were removed already,
    // so that a batch of many outputs into one folder looks through it once, not once a job.
    std::set<std::pair<dev_t, ino_t>>* CleanedFolders = nullptr;
};

// A job's finished and checked output before its sync and its name. Until it is named it is
// discarded when it goes: an unnamed file vanishes with its descriptor, a temporary name is
// unlinked. Each step that fails discards it too and sets the report's result, step and error.
class FileJobPending {
  public:
    FileJobPending() = default;
    ~FileJobPending();
    FileJobPending(FileJobPending&& other) noexcept;
    FileJobPending& operator=(FileJobPending&& other) noexcept;

    bool Held() const { return output_ >= 0; }
    int Output() const { return output_; }
    int Folder() const { return folder_; }

    // The output's data on the disk (fdatasync).
    bool SyncData(FileJobReport& report);
    // The output under its name; a cancel up to that moment stops it.
    bool Name(FileJobReport& report);
    // The name on the disk: the folder synced, where it can be.
    bool SyncFolder(FileJobReport& report) const;
    void Discard();

  private:
    friend int32_t XxteaJobTuned(const FileJobEnds&, const XxteaKey&, int32_t, const FileProgress&,
                                 FileJobReport&, const FileJobTuning&, const FileJobOptions&);
    void Close();

    int output_ = -1;
    int folder_ = -1;
    bool folderSyncable_ = false;
    bool outputExists_ = false;
    bool appendOnly_ = false;
    bool replace_ = true;
    const std::atomic<bool>* cancel_ = nullptr;
    std::string outputName_;
    std::string temporary_;  // empty: the output has no name yet
};

// XxteaJob run the given way. The output and the report are the same for every way.
int32_t XxteaJobTuned(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                      const FileProgress& progress, FileJobReport& report,
                      const FileJobTuning& tuning, const FileJobOptions& options = {});

// XxteaFileJob run the given way.
int32_t XxteaFileJobTuned(std::string_view fileName, const XxteaKey& key, int32_t direction,
                          const FileProgress& progress, FileJobReport& report,
                          const FileJobTuning& tuning, const FileJobOptions& options = {});

// A name that a named temporary file of this process could get beside `outputName` in the
// folder open as `folder`: what a job killed here would leave.
std::string FileJobTemporaryName(int folder, const std::string& outputName);
