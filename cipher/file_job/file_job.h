#pragma once
// The file job run a chosen way: tests and benchmarks pick the way; the product takes the
// default, XxteaFileJob's.

#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"

// How many worker threads a job's pipeline uses.
inline constexpr int32_t FileJobAutoWorkers = -1;  // by need and the cores; small inputs: none
inline constexpr int32_t FileJobOneThread = 0;     // read, transform, write in turn

struct FileJobTuning {
    int32_t Workers = FileJobAutoWorkers;  // a positive count forces the pipeline at any size
    bool WriteBack = true;  // false: a job that syncs leaves all the write-back to its sync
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
