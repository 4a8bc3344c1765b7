// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// A job reads its input once, from the start to the end, and never writes it. A named input
// must be a regular file; one that changes while it is read (a rewrite, a chmod, a new link)
// fails the job rather than give an output of no one version of it.

#include "cipher/file_job/input_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A regular file only: a directory, FIFO or device is refused (error 0). O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer; on the regular files accepted it has no
// effect.
int OpenInputFile(const char* fileName, struct stat& info, int& error) {
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = 0;
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool OpenInputEnd(std::string_view name, int fd, InputEnd& input, int& error) {
    if (fd >= 0) {
        input.Fd = fd;
        input.IsFile = fstat(fd, &input.Info) == 0 && S_ISREG(input.Info.st_mode);
        return true;
    }
    // A path cannot hold a NUL: cut there it would name another file than the one given.
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        error = ENOENT;
        return false;
    }
    input.Owned.Reset(OpenInputFile(std::string(name).c_str(), input.Info, error));
    if (input.Owned.Get() < 0) {
        return false;
    }
    input.Fd = input.Owned.Get();
    input.IsFile = true;
    return true;
}

// A rewrite in place whose modification time was put back still moves the change time, and
// so does a file that replaced it under its name (the one read lost a link).
bool InputChanged(const InputEnd& input, uint64_t bytesRead) {
    const struct stat& start = input.Info;
    struct stat now;
    return fstat(input.Fd, &now) != 0 || now.st_size != start.st_size ||
           now.st_mtim.tv_sec != start.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != start.st_mtim.tv_nsec ||
           now.st_ctim.tv_sec != start.st_ctim.tv_sec ||
           now.st_ctim.tv_nsec != start.st_ctim.tv_nsec ||
           bytesRead != static_cast<uint64_t>(start.st_size);
}
