// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The file a job writes its output into until the commit: unnamed where the file system has
// unnamed files, else under a temporary name beside the output; the names themselves, and the
// removal of what killed jobs left.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "cipher/file_job/output_checks.h"

// A temporary name beside the output: ".xxtea-PID-SYSTEM-RANDOM.NAME.tmp" (see
// temporary_files.cpp), cut to the file system's name limit.
std::string TemporaryName(int folder, const std::string& outputName);

// The modification time of the empty file that reserves an output name on a file system
// without links or rename flags until the rename over it: 1980-01-02 00:00:00 UTC, which
// FAT's two-second and exFAT's ten-millisecond times keep, and which no file written now has.
inline constexpr time_t ReservationMark = 315619200;

// Whether `info` is such a reservation: an empty regular file with the mark.
bool IsReservation(const struct stat& info);

// The name the temporary `temporary` takes just before the job reserves `outputName`:
// ".xxtea-PID-SYSTEM-RANDOM=NAME.tmp", of the same length, so that a kill before the mark
// leaves a temporary that says which name it was reserving. Empty where the temporary's name
// holds the output name cut: it could not say which.
std::string ReservingName(const std::string& temporary, const std::string& outputName);

// Removes from the folder the temporary files that killed jobs left and that are safe to
// remove (see temporary_files.cpp); leaves everything else.
void RemoveLeftovers(int folder, const FolderInfo& folderInfo);

// The output's file until the commit: unnamed, or, where the file system has no unnamed
// files, named (`temporary` then holds the name), readable by its owner alone until it gets
// the input's access (`mode`, less the umask). -1 with errno set when neither can be made. A
// named file in an append-only folder could never be removed again, so there it is not made.
int CreateTemporary(int folder, const FolderInfo& folderInfo, const std::string& outputName,
                    mode_t mode, std::string& temporary);

// Gives the unnamed file `fd` the name `name` in the folder; false with errno set.
bool LinkUnnamed(int fd, int folder, const char* name);

// The unnamed file under a free temporary name (in `temporary`), to be renamed over the
// output name; false with errno set and `temporary` empty.
bool LinkUnnamedTemporary(int fd, int folder, const std::string& outputName,
                          std::string& temporary);
