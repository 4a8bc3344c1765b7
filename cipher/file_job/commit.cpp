// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// A job never harms what it does not finish. Only when every read, transform and write
// succeeded and the input did not change meanwhile does its output get a name: the output's
// own when that is free, else a temporary one renamed over the output name. Until then
// whatever had the output name is untouched; a file, link or FIFO of that name is then
// replaced as a whole, never written through. Where a file system has no hard links either
// (exFAT, FAT), a new output is renamed with RENAME_NOREPLACE, or, without rename flags, onto
// an empty file made exclusively under the output name just before. The input is only ever
// read, and its name is never a rename target. Unless the caller waives it, the output is
// synced before it is named and its folder after, so a job that succeeded survives a crash of
// the system too.

#include "cipher/file_job/commit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cipher/descriptor.h"
#include "cipher/file_job/output_checks.h"
#include "cipher/file_job/temporary_files.h"

namespace {

bool Refuse(FileJobReport& report, int32_t result, FileStep step, int error) {
    report.Result = result;
    report.Step = step;
    report.Error = error;
    return false;
}

// The name is another file's: the report says which, so that the caller can ask about it.
bool RefuseTaken(const FinishedOutput& held, FileJobReport& report) {
    report.Existing = IdentityAt(held.Folder, held.OutputName.c_str());
    return Refuse(report, FileOpenFailed, FileStep::OutputExists, EEXIST);
}

// Whether the output name may be replaced now: with ReplaceOnly, only while it still holds
// the file the caller agreed to.
bool MayReplaceNow(const FinishedOutput& held) {
    if (!held.ReplaceOnly.Set) {
        return true;
    }
    return IdentityAt(held.Folder, held.OutputName.c_str()) == held.ReplaceOnly;
}

// Names the finished unnamed file. Where the output name is free, or may not be replaced, or
// the folder lets no name be replaced, the file gets that name straight away, so a file that
// took it meanwhile stays (the link fails); otherwise a temporary name first, renamed over
// the output name. A cancel up to the moment of naming stops it. False with the report's
// result, step and error set, the file unnamed.
bool CommitUnnamed(FinishedOutput& held, FileJobReport& report) {
    // A close is where some file systems (NFS) report a write that failed: a copy of the
    // descriptor is closed, so the file stays open to be linked.
    const int copy = fcntl(held.Output, F_DUPFD_CLOEXEC, 0);
    if (copy < 0 || close(copy) != 0) {
        return Refuse(report, FileIoFailed, FileStep::Commit, errno);
    }
    if (held.Cancelled()) {
        return Refuse(report, FileCancelled, FileStep::Cancelled, 0);
    }
    if (!held.OutputExists || !held.Replace || held.AppendOnly) {
        if (LinkUnnamed(held.Output, held.Folder, held.OutputName.c_str())) {
            return true;
        }
        const int linkError = errno;
        if (linkError != EEXIST) {
            return Refuse(report, FileIoFailed, FileStep::Commit, linkError);
        }
        if (!held.Replace) {
            return RefuseTaken(held, report);
        }
        if (held.AppendOnly) {
            return Refuse(report, FileOpenFailed, FileStep::AppendOnlyFolder, EEXIST);
        }
    }
    if (!LinkUnnamedTemporary(held.Output, held.Folder, held.OutputName, held.Temporary)) {
        return Refuse(report, FileIoFailed, FileStep::Commit, errno);
    }
    if (held.Cancelled()) {
        return Refuse(report, FileCancelled, FileStep::Cancelled, 0);  // the caller unlinks it
    }
    if (!MayReplaceNow(held)) {
        return RefuseTaken(held, report);
    }
    if (renameat(held.Folder, held.Temporary.c_str(), held.Folder, held.OutputName.c_str()) != 0) {
        return Refuse(report, FileIoFailed, FileStep::Commit, errno);
    }
    held.Temporary.clear();
    return true;
}

// Whether a failed link means the file system has no hard links (exFAT, FAT). EMLINK, too many
// links to the file, is what Emscripten's file system says to every link; a fresh temporary
// has only its own name anyway.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// How a rename without replacing ended.
enum class Renamed { Done, Taken, Appeared, Failed };

// Whether the name still holds the reservation made as `mine`: the same file, empty, marked.
bool StillReserved(int folder, const std::string& outputName, const struct stat& mine) {
    struct stat now;
    return fstatat(folder, outputName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(now, mine) && S_ISREG(now.st_mode) && now.st_size == 0 &&
           now.st_mtim.tv_sec == mine.st_mtim.tv_sec && now.st_mtim.tv_nsec == mine.st_mtim.tv_nsec;
}

// Makes the output name, empty and marked, exclusively (a file that took it meanwhile
// stays). A file system that shows every file as another user's (exFAT through FUSE, for an
// ordinary user) lets no time be set: the reservation is then checked by the time it got,
// and a kill leaves it for good, as before there was a mark. False with errno set and
// nothing left under the name.
bool Reserve(int folder, const std::string& outputName, struct stat& mine) {
    const int reserved = openat(folder, outputName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (reserved < 0) {
        return false;
    }
    const struct timespec mark[2] = {{ReservationMark, 0}, {ReservationMark, 0}};
    const bool marked = futimens(reserved, mark) == 0 || errno == EPERM || errno == EACCES;
    const bool known = marked && fstat(reserved, &mine) == 0;
    const int error = errno;
    close(reserved);
    if (!known) {
        struct stat now;
        if (fstatat(folder, outputName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_size == 0) {
            unlinkat(folder, outputName.c_str(), 0);
        }
        errno = error;
    }
    return known;
}

// Renames the temporary onto the output name where no file has it, on a file system without
// hard links: with RENAME_NOREPLACE where the file system takes it, else onto a reservation
// made just before (see Reserve), checked to be still the job's own right before the rename.
// What a kill leaves between the two, a later job removes (RemoveLeftovers). errno is set
// for Failed; Taken when the name was another file's, Appeared when it became one's.
Renamed RenameWithoutReplacing(int folder, const std::string& temporary,
                               const std::string& outputName) {
#if XXTEA_HAVE_RENAMEAT2
    if (renameat2(folder, temporary.c_str(), folder, outputName.c_str(), RENAME_NOREPLACE) == 0) {
        return Renamed::Done;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno == EEXIST ? Renamed::Taken : Renamed::Failed;
    }
#endif
    struct stat mine;
    if (!Reserve(folder, outputName, mine)) {
        return errno == EEXIST ? Renamed::Taken : Renamed::Failed;
    }
    // Another writer may have replaced the reservation, or written into it: then the name is
    // its, and stays as it is.
    if (!StillReserved(folder, outputName, mine)) {
        return Renamed::Appeared;
    }
    if (renameat(folder, temporary.c_str(), folder, outputName.c_str()) == 0) {
        return Renamed::Done;
    }
    const int renameError = errno;
    if (StillReserved(folder, outputName, mine)) {
        unlinkat(folder, outputName.c_str(), 0);  // still the empty file made here
    }
    errno = renameError;
    return Renamed::Failed;
}

// Names the finished file that already has a temporary name: closed (a failed close may mean
// lost data), then renamed over the output name, or, where it may not be replaced, linked to
// it (or renamed without replacing, where the file system has no links).
bool CommitNamed(FinishedOutput& held, FileJobReport& report) {
    Descriptor output(std::exchange(held.Output, -1));
    if (!output.Close()) {
        return Refuse(report, FileIoFailed, FileStep::Commit, errno);
    }
    if (held.Cancelled()) {
        return Refuse(report, FileCancelled, FileStep::Cancelled, 0);
    }
    const int folder = held.Folder;
    const std::string& temporary = held.Temporary;
    const std::string& name = held.OutputName;
    if (held.Replace) {
        if (!MayReplaceNow(held)) {
            return RefuseTaken(held, report);
        }
        if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
            return Refuse(report, FileIoFailed, FileStep::Commit, errno);
        }
    } else if (linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
        // A link fails where a rename would replace: a file that took the name meanwhile stays.
        unlinkat(folder, temporary.c_str(), 0);
    } else {
        const int linkError = errno;
        const Renamed renamed = NoHardLinks(linkError)
                                    ? RenameWithoutReplacing(folder, temporary, name)
                                : linkError == EEXIST ? Renamed::Taken
                                                      : Renamed::Failed;
        if (renamed == Renamed::Taken) {
            return RefuseTaken(held, report);
        }
        if (renamed == Renamed::Appeared) {
            return Refuse(report, FileOpenFailed, FileStep::OutputAppeared, EEXIST);
        }
        if (renamed == Renamed::Failed) {
            return Refuse(report, FileIoFailed, FileStep::Commit,
                          NoHardLinks(linkError) ? errno : linkError);
        }
    }
    held.Temporary.clear();
    return true;
}

}  // namespace

FileJobPending::~FileJobPending() {
    Discard();
    Close();
}

FileJobPending::FileJobPending(FileJobPending&& other) noexcept {
    *this = std::move(other);
}

FileJobPending& FileJobPending::operator=(FileJobPending&& other) noexcept {
    if (this != &other) {
        Hold(std::move(other.held_));
    }
    return *this;
}

void FileJobPending::Hold(FinishedOutput&& finished) {
    Discard();
    Close();
    // The descriptors and the temporary name change hands: `finished` discards nothing.
    const int output = std::exchange(finished.Output, -1);
    const int folder = std::exchange(finished.Folder, -1);
    std::string temporary = std::exchange(finished.Temporary, {});
    held_ = finished;
    held_.Output = output;
    held_.Folder = folder;
    held_.Temporary = std::move(temporary);
}

void FileJobPending::Discard() {
    if (held_.Output >= 0) {
        close(held_.Output);
        held_.Output = -1;
    }
    if (!held_.Temporary.empty()) {
        unlinkat(held_.Folder, held_.Temporary.c_str(), 0);
        held_.Temporary.clear();
    }
}

void FileJobPending::Close() {
    if (held_.Folder >= 0) {
        close(held_.Folder);
        held_.Folder = -1;
    }
}

bool FileJobPending::SyncData(FileJobReport& report) {
    if (fdatasync(held_.Output) != 0 && errno != EINVAL) {
        Refuse(report, FileIoFailed, FileStep::Commit, errno);
        Discard();
        return false;
    }
    return true;
}

bool FileJobPending::Name(FileJobReport& report) {
    const bool named =
        held_.Temporary.empty() ? CommitUnnamed(held_, report) : CommitNamed(held_, report);
    if (!named) {
        Discard();
        return false;
    }
    // Its data was flushed by the close before the name; see CommitUnnamed.
    if (held_.Output >= 0) {
        close(held_.Output);
        held_.Output = -1;
    }
    return true;
}

bool FileJobPending::SyncFolder(FileJobReport& report) const {
    // The new name itself is on disk once its folder is; file systems that cannot sync a folder
    // say EINVAL.
    if (held_.FolderSyncable && fsync(held_.Folder) != 0 && errno != EINVAL) {
        return Refuse(report, FileIoFailed, FileStep::Commit, errno);
    }
    return true;
}
