// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Before a byte is read, a job looks at where its output goes, so that what it may not do
// fails at once and not after the work: a name that can only be a folder, a name that leads
// back to the input, an old output that may not be replaced (the caller keeps it, the folder
// is sticky and it is another user's, the folder is append-only), a name too long for the
// file system. A file, link or FIFO at the output's name is replaced as a whole, never written
// through; only an output the caller named may be a FIFO or character device, which is then
// written as it comes, as a shell's redirection would, unless it is perhaps a trap: another
// user's, in a folder everyone may write to.

#include "cipher/file_job/output_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#if XXTEA_HAVE_CAPGET
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <utility>

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool NamesAFolder(std::string_view path) {
    const std::string_view last = path.substr(path.rfind('/') + 1);
    return last.empty() || last == "." || last == "..";
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FolderInfo InfoOf(int folder) {
    FolderInfo info;
#if XXTEA_HAVE_STATX
    struct statx extended;
    if (statx(folder, "", AT_EMPTY_PATH, STATX_MODE | STATX_UID | STATX_INO, &extended) == 0) {
        info.Known = true;
        info.Device = makedev(extended.stx_dev_major, extended.stx_dev_minor);
        info.Inode = extended.stx_ino;
        info.Owner = extended.stx_uid;
        info.Mode = extended.stx_mode;
        info.AppendOnly =
            (extended.stx_attributes_mask & extended.stx_attributes & STATX_ATTR_APPEND) != 0;
        return info;
    }
#endif
    // Without statx (an old kernel, a strict sandbox, a C library without it) the commit
    // itself says what is refused.
    struct stat plain;
    if (fstat(folder, &plain) == 0) {
        info.Known = true;
        info.Device = plain.st_dev;
        info.Inode = plain.st_ino;
        info.Owner = plain.st_uid;
        info.Mode = plain.st_mode;
    }
    return info;
}

int OpenFolder(const std::string& path, bool& syncable) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    syncable = fd >= 0;
    if (fd < 0 && errno == EACCES) {
        fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

namespace {

// CAP_FOWNER lets a process remove other users' files from a sticky folder. When the
// capabilities cannot be read (or the platform has none) the job goes ahead, and a refused
// rename fails the commit.
bool MayRemoveOthersFiles() {
#if !XXTEA_HAVE_CAPGET
    return true;
#else
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return true;
    }
    return (data[CAP_FOWNER / 32].effective & (1U << (CAP_FOWNER % 32))) != 0;
#endif
}

OutputNameCheck Refusal(FileStep step, int error) {
    OutputNameCheck check;
    check.Refused = step;
    check.Error = error;
    return check;
}

}  // namespace

namespace {

FileIdentity IdentityOf(const struct stat& entry) {
    return {true, static_cast<uint64_t>(entry.st_dev), static_cast<uint64_t>(entry.st_ino),
            static_cast<int64_t>(entry.st_ctim.tv_sec) * 1'000'000'000 + entry.st_ctim.tv_nsec};
}

}  // namespace

FileIdentity IdentityAt(int folder, const char* name) {
    struct stat entry;
    if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    return IdentityOf(entry);
}

OutputNameCheck CheckOutputName(int folder, const char* name, const struct stat* input,
                                const FolderInfo& folderInfo, bool replace,
                                const FileIdentity& replaceOnly) {
    OutputNameCheck check;
    struct stat entry;
    check.Exists = fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!check.Exists) {
        const int error = errno;
        return error == ENOENT ? check : Refusal(FileStep::CreateOutput, error);
    }
    if (S_ISDIR(entry.st_mode)) {
        return Refusal(FileStep::CreateOutput, EISDIR);
    }
    const FileIdentity existing = IdentityOf(entry);
    struct stat target;
    const bool leads = fstatat(folder, name, &target, 0) == 0;
    if (input != nullptr && leads && SameFile(target, *input)) {
        return Refusal(FileStep::OutputIsInput, 0);
    }
    if (!replace || (replaceOnly.Set && replaceOnly != existing)) {
        check = Refusal(FileStep::OutputExists, EEXIST);
        check.Existing = existing;
        return check;
    }
    if (folderInfo.AppendOnly) {
        return Refusal(FileStep::AppendOnlyFolder, EPERM);
    }
    const uid_t self = geteuid();
    if ((folderInfo.Mode & S_ISVTX) != 0 && entry.st_uid != self && folderInfo.Owner != self &&
        !MayRemoveOthersFiles()) {
        return Refusal(FileStep::OutputOfAnotherUser, EPERM);
    }
    // A link's own bits say nothing: the file it leads to had the access the user chose.
    if (S_ISREG(entry.st_mode) || (S_ISLNK(entry.st_mode) && leads && S_ISREG(target.st_mode))) {
        check.Ceiling = ((S_ISREG(entry.st_mode) ? entry.st_mode : target.st_mode) & 0666) | 0111;
    }
    check.Existing = existing;
    return check;
}

namespace {

// The path with runs of slashes and "." parts taken out; ".." is left, since a link before it
// decides where it leads.
std::string Tidied(const std::string& path) {
    std::string tidy;
    size_t at = 0;
    while (at < path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(at, end - at);
        if (!part.empty() && part != ".") {
            tidy += (tidy.empty() && path[0] != '/') ? "" : "/";
            tidy += part;
        }
        at = end + 1;
    }
    return tidy.empty() ? path : tidy;
}

// N of "PREFIXN" when the rest is a decimal number as the kernel writes it; -1 otherwise.
int NumberAfter(std::string_view path, std::string_view prefix) {
    if (!path.starts_with(prefix) || path.size() == prefix.size() ||
        path.size() - prefix.size() > 9) {
        return -1;
    }
    const std::string_view digits = path.substr(prefix.size());
    if (digits.size() > 1 && digits[0] == '0') {
        return -1;
    }
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") {
        return 0;
    }
    if (path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (const int fd = NumberAfter(path, prefix); fd >= 0) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

int OwnDescriptorOf(const std::string& path) {
    // As many links as the kernel follows (MAXSYMLINKS).
    std::string current = path;
    for (int hop = 0; hop <= 40; ++hop) {
        current = Tidied(current);
        if (const int fd = DescriptorNamed(current); fd >= 0) {
            return fd;
        }
        char target[PATH_MAX];
        const ssize_t size = readlink(current.c_str(), target, sizeof(target) - 1);
        if (size <= 0) {
            return -1;
        }
        const std::string_view next(target, static_cast<size_t>(size));
        if (next[0] == '/') {
            current = next;
        } else {
            std::string joined = FolderOf(current);
            joined += '/';
            joined += next;
            current = std::move(joined);
        }
    }
    return -1;
}

DeviceOutcome OpenDeviceOutput(const std::string& path, const FileJobOptions& options) {
    struct stat target;
    if (stat(path.c_str(), &target) != 0) {
        return {};
    }
    if (S_ISBLK(target.st_mode) || S_ISSOCK(target.st_mode)) {
        return {-2, FileStep::OutputNotWritable, 0};
    }
    if (!S_ISCHR(target.st_mode) && !S_ISFIFO(target.st_mode)) {
        return {};
    }
    // Another user's FIFO or link in a folder everyone may write to is perhaps a trap laid for
    // whoever writes there (as the kernel's protected_fifos has it). A link of one's own does
    // not launder another user's node: the node and its folder are judged too.
    char* const resolved = realpath(path.c_str(), nullptr);
    const std::string node = resolved != nullptr ? resolved : path;
    std::free(resolved);
    for (const std::string& name : {path, node}) {
        struct stat entry;
        struct stat folder;
        if (lstat(name.c_str(), &entry) != 0 || stat(FolderOf(name).c_str(), &folder) != 0) {
            return {-2, FileStep::CreateOutput, errno};
        }
        if (entry.st_uid != geteuid() && (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0) {
            return {-2, FileStep::OthersOutputInSharedFolder, EPERM};
        }
    }
    int fd = -1;
    do {
        // A FIFO's open waits for a reader, as a shell's redirection does; a signal ends that.
        fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !options.Cancelled());
    if (fd < 0) {
        return options.Cancelled() ? DeviceOutcome{-2, FileStep::Cancelled, 0}
                                   : DeviceOutcome{-2, FileStep::CreateOutput, errno};
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode))) {
        close(fd);  // the name changed hands meanwhile
        return {-2, FileStep::CreateOutput, EAGAIN};
    }
    return {fd, FileStep::None, 0};
}
