// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The engine's own entries: the one job behind every way in and out (named files or open
// descriptors at either end), and the job run a chosen way. The batch (file_batch.h), the
// tests and the benchmarks call them; the faces call the entries of cipher/xxtea.h, or the
// batch.

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "cipher/file_job/commit.h"
#include "cipher/xxtea.h"

// A job's two ends: a named input or an open descriptor read to its end (standard input), and
// the named output of the options or an open descriptor written as it comes (standard output).
struct FileJobEnds {
    std::string_view InputName = {};  // used when InputFd is -1
    int InputFd = -1;
    int OutputFd = -1;  // -1: the output is options.OutputName, or the input's name + suffix
};

// The one job behind every way in and out: the same refusals, access, commit and report
// whatever the ends. An output that is also the input (the same file, by device and inode)
// is refused before a byte is read. A named output made from an input that is no regular
// file gets 0600 when decrypting (a plaintext of unknown origin stays private) and 0666 less
// the umask when encrypting; one made from a regular file gets that file's access. Replacing
// an output never widens its permission bits. A descriptor output gets no commit: a failed
// job may have written part of it.
int32_t XxteaJob(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                 const FileProgress& progress, const FileJobOptions& options,
                 FileJobReport& report);

// XxteaJob between two open descriptors: `input` read to its end, the result written to
// `output` as it comes. OutputName, Replace and Sync do not apply; the progress total is the
// input's size when it is a regular file, else 0.
int32_t XxteaStreamJob(int input, int output, const XxteaKey& key, int32_t direction,
                       const FileProgress& progress, const FileJobOptions& options,
                       FileJobReport& report);

// How many worker threads a job's pipeline uses.
inline constexpr int32_t FileJobAutoWorkers = -1;  // by need and the cores; small inputs: none
inline constexpr int32_t FileJobOneThread = 0;     // read, transform, write in turn

struct FileJobTuning {
    int32_t Workers = FileJobAutoWorkers;  // a positive count forces the pipeline at any size
    bool WriteBack = true;  // false: a job that syncs leaves all the write-back to its sync
    // Between a named regular input and the job's own output file, the workers read and write
    // each slot at its offset (file_positional.h); false: the ordered ring there too.
    bool Positional = true;
    // Set: a job that syncs a file it names stops before the sync and hands the finished
    // output over (a batch syncs it with others), reporting FileDone.
    FileJobPending* Pending = nullptr;
    // Set: the folders (device and inode) whose leftovers of killed jobs were removed already,
    // so that a batch of many outputs into one folder looks through it once, not once a job.
    std::set<std::pair<dev_t, ino_t>>* CleanedFolders = nullptr;
};

// XxteaJob run the given way. The output and the report are the same for every way.
int32_t XxteaJobTuned(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                      const FileProgress& progress, const FileJobOptions& options,
                      FileJobReport& report, const FileJobTuning& tuning);

// XxteaFileJob run the given way.
int32_t XxteaFileJobTuned(std::string_view fileName, const XxteaKey& key, int32_t direction,
                          const FileProgress& progress, const FileJobOptions& options,
                          FileJobReport& report, const FileJobTuning& tuning);

// A name that a named temporary file of this process could get beside `outputName` in the
// folder open as `folder`: what a job killed here would leave.
std::string FileJobTemporaryName(int folder, const std::string& outputName);

// The descriptor of this process that an output name leads to (/dev/stdout, /dev/fd/N, a link
// to one), which a job writes into as it is; -1 when it leads to none.
int FileJobOwnDescriptor(std::string_view outputName);
