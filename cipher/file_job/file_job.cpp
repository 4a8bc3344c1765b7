// The file entry: the input's 16 KiB chunks, each one independent XXTEA block, written in
// turn to a file beside it. Files encrypted earlier must keep decrypting, so the layout never
// changes: no header, a short last chunk padded with zero bytes to whole words.
//
// A job never harms what it does not finish. The output is written into a file of no name in
// the output's folder (O_TMPFILE), which the system removes itself however the program ends,
// a SIGKILL or a power cut included. Only when every read, transform and write succeeded and
// the input did not change meanwhile does it get a name: the output's own when that is free,
// else a temporary one renamed over the output name. Until then whatever had the output name
// is untouched; a file, link or FIFO of that name is then replaced as a whole, never written
// through. Where a file system has no unnamed files (exFAT, FAT, most FUSE file systems), a
// named temporary file beside the output takes its place, and where it has no hard links
// either, a new output is renamed with RENAME_NOREPLACE, or, without rename flags, onto an
// empty file made exclusively under the output name just before. The input is only ever
// read, and its name is never a rename target. Unless the caller waives it, the output is
// synced before it is named and its folder after, so a job that succeeded survives a crash of
// the system too.
//
// What a kill can leave: a named temporary (".xxtea-PID-…tmp", see TemporaryName), either the
// part written so far where the file system has no unnamed files, or, for the instant between
// the two calls of a replace, the whole new output; and, without rename flags, an empty file
// under the output name for the instant between making it and the rename. A temporary stays
// until the next job in that folder, which removes it if it was made in this boot and PID
// namespace by this user and its process is gone; a crash of the system leaves it until it is
// removed by hand. A cancel or failure removes the job's own file before the job returns.
//
// The output is never open to anyone the input was closed to: before a byte is written it has
// the input's group where that is allowed (or no group rights), its permission bits, and its
// ACL (or bits no wider than the ACL where the file system keeps none).

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cipher/descriptor.h"
#include "cipher/file_job/file_job.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/file_job/file_stream.h"
#include "cipher/file_job/output_access.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"

namespace {

constexpr char EncryptSuffix[] = ".enc";
constexpr char DecryptSuffix[] = ".dec";

// A regular file only: a directory, FIFO or device is refused (error 0). O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer; on the regular files accepted it has no
// effect.
int OpenInput(const char* fileName, struct stat& info, int& error) {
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

// The folder part of a path, as the system resolves it: "." for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What decides whether a name in the output's folder may be replaced.
struct FolderInfo {
    bool Known = false;  // whether the folder could be looked at at all
    dev_t Device = 0;
    ino_t Inode = 0;
    uid_t Owner = 0;
    mode_t Mode = 0;
    // Names may be added but none removed or replaced (chattr +a); faccessat does not say so.
    bool AppendOnly = false;
};

FolderInfo InfoOf(int folder) {
    FolderInfo info;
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
    // Without statx (an old kernel, a strict sandbox) the commit itself says what is refused.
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

// CAP_FOWNER lets a process remove other users' files from a sticky folder. When the
// capabilities cannot be read the job goes ahead, and a refused rename fails the commit.
bool MayRemoveOthersFiles() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return true;
    }
    return (data[CAP_FOWNER / 32].effective & (1U << (CAP_FOWNER % 32))) != 0;
}

// One file, by device and inode, whatever names lead to it.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the existing output name, if any, cannot be replaced; FileStep::None when it can, with
// `exists` saying whether a file has that name now and `ceiling` the permission bits of the
// regular file it replaces (0777 when none). A folder cannot be renamed over; a name that
// leads back to the input (`input`, when it is a file) is refused, although the rename would
// replace only the name, because the user surely did not mean it. What the output's folder
// forbids (another user's file in a sticky folder, any file in an append-only one) is refused
// here too, before any work, as are names too long for the file system.
FileStep CheckOutputName(int folder, const char* name, const struct stat* input,
                         const FolderInfo& folderInfo, bool replace, bool& exists, mode_t& ceiling,
                         int& error) {
    ceiling = 0777;
    struct stat entry;
    exists = fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists) {
        error = errno;
        return error == ENOENT ? FileStep::None : FileStep::CreateOutput;
    }
    if (S_ISDIR(entry.st_mode)) {
        error = EISDIR;
        return FileStep::CreateOutput;
    }
    struct stat target;
    if (input != nullptr && fstatat(folder, name, &target, 0) == 0 && SameFile(target, *input)) {
        error = 0;
        return FileStep::OutputIsInput;
    }
    if (!replace) {
        error = EEXIST;
        return FileStep::OutputExists;
    }
    if (folderInfo.AppendOnly) {
        error = EPERM;
        return FileStep::AppendOnlyFolder;
    }
    const uid_t self = geteuid();
    if ((folderInfo.Mode & S_ISVTX) != 0 && entry.st_uid != self && folderInfo.Owner != self &&
        !MayRemoveOthersFiles()) {
        error = EPERM;
        return FileStep::OutputOfAnotherUser;
    }
    if (S_ISREG(entry.st_mode)) {
        ceiling = (entry.st_mode & 0666) | 0111;
    }
    return FileStep::None;
}

uint64_t Mixed(uint64_t x) {  // splitmix64's finaliser
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
    return x ^ (x >> 31);
}

// A named temporary file is ".xxtea-PID-SYSTEM-RANDOM.NAME.tmp": the process id in decimal,
// SYSTEM 8 hex digits that stand for this boot and PID namespace, RANDOM 8 hex digits, NAME
// the output's name cut to whole characters so the whole fits the file system's name limit.
// A leftover shows what it was, and who made it, so a later job can tell whether it is safe
// to remove.
constexpr std::string_view TemporaryPrefix = ".xxtea-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr size_t HashDigits = 8;

// Where a process id names the same process: this boot of the system (its boot id) and this
// PID namespace. 0 when either cannot be read: then no leftover is taken for this system's.
// pread and stat, so that a test's wrappers of read and open do not see these calls.
uint32_t SystemHash() {
    static const uint32_t hash = [] {
        char boot[64];
        ssize_t size = -1;
        const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            size = pread(fd, boot, sizeof(boot), 0);
            close(fd);
        }
        struct stat space;
        if (size <= 0 || stat("/proc/self/ns/pid", &space) != 0) {
            return uint32_t{0};
        }
        uint64_t h = 0xCBF29CE484222325;  // FNV-1a
        for (ssize_t i = 0; i < size; ++i) {
            h = (h ^ static_cast<unsigned char>(boot[i])) * 0x100000001B3;
        }
        h = Mixed(h ^ Mixed(static_cast<uint64_t>(space.st_dev) << 32 ^ space.st_ino));
        const auto folded = static_cast<uint32_t>(h ^ (h >> 32));
        return folded == 0 ? uint32_t{1} : folded;
    }();
    return hash;
}

// A temporary name beside the output, as described above.
std::string TemporaryName(int folder, const std::string& outputName) {
    static std::atomic<uint64_t> counter{0};
    const auto now =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t random =
        Mixed(now ^ Mixed(static_cast<uint64_t>(getpid()) << 32 ^ counter.fetch_add(1)));
    char fixed[48];
    const int fixedSize = std::snprintf(
        fixed, sizeof(fixed), "%.*s%d-%08x-%08x.", static_cast<int>(TemporaryPrefix.size()),
        TemporaryPrefix.data(), static_cast<int>(getpid()), static_cast<unsigned>(SystemHash()),
        static_cast<unsigned>(random & 0xFFFFFFFF));
    struct statfs system;
    size_t limit = NAME_MAX;
    if (fstatfs(folder, &system) == 0 && system.f_namelen > 0) {
        limit = std::min(limit, static_cast<size_t>(system.f_namelen));
    }
    const size_t fixedPart = static_cast<size_t>(fixedSize) + TemporarySuffix.size();
    const size_t room = limit > fixedPart ? limit - fixedPart : 0;
    size_t cut = std::min(outputName.size(), room);
    while (cut > 0 && cut < outputName.size() &&
           (static_cast<unsigned char>(outputName[cut]) & 0xC0) == 0x80) {
        --cut;  // inside a UTF-8 character
    }
    std::string name(fixed, static_cast<size_t>(fixedSize));
    name.append(outputName, 0, cut);
    name += TemporarySuffix;
    return name;
}

// Takes `count` characters of `text` from `at` as lowercase hex digits (exactly `count`) or
// a decimal number of no leading zero (up to `count` digits), as TemporaryName writes them.
bool TakeNumber(std::string_view text, size_t& at, size_t count, bool hex, uint64_t& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && at - start < count) {
        const char c = text[at];
        uint64_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a') + 10;
        } else {
            break;
        }
        value = value * (hex ? 16 : 10) + digit;
        ++at;
    }
    const size_t taken = at - start;
    return hex ? taken == count : taken > 0 && text[start] != '0';
}

// The process id and system hash of a name TemporaryName could have made; false for any other.
bool ParseTemporaryName(std::string_view name, pid_t& pid, uint32_t& hash) {
    if (!name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) {
        return false;
    }
    size_t at = TemporaryPrefix.size();
    uint64_t number = 0;
    uint64_t random = 0;
    const auto dash = [&](char c) { return at < name.size() && name[at++] == c; };
    if (!TakeNumber(name, at, 10, false, number) || number > INT_MAX || !dash('-') ||
        !TakeNumber(name, at, HashDigits, true, random) || !dash('-')) {
        return false;
    }
    hash = static_cast<uint32_t>(random);
    if (!TakeNumber(name, at, HashDigits, true, random) || !dash('.') ||
        at > name.size() - TemporarySuffix.size()) {
        return false;
    }
    pid = static_cast<pid_t>(number);
    return true;
}

// File systems that keep no owners: every file shows the owner the mount gives.
bool KeepsNoOwners(int folder) {
    constexpr long FatMagic = 0x4D44;        // MSDOS_SUPER_MAGIC: FAT and VFAT
    constexpr long ExfatMagic = 0x2011BAB0;  // the kernel's exFAT
    struct statfs system;
    return fstatfs(folder, &system) == 0 && (static_cast<long>(system.f_type) == FatMagic ||
                                             static_cast<long>(system.f_type) == ExfatMagic);
}

// Removes from the folder the temporary files that killed jobs left: a name of exactly
// TemporaryName's form, made in this boot and PID namespace (so its process id means what it
// says here), a regular file of this user's (or, where the file system keeps no owners, in a
// folder of this user's), of a process that is gone (kill says ESRCH). Anything else stays:
// another user's, another system's or container's, a live process's (perhaps a job still
// running), or one whose process cannot be told.
void RemoveLeftovers(int folder, const FolderInfo& folderInfo) {
    const uint32_t system = SystemHash();
    if (system == 0 || folderInfo.AppendOnly) {
        return;
    }
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;  // a folder one may write to but not list
    }
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return;
    }
    const uid_t self = geteuid();
    const bool folderOfOwnerless = folderInfo.Owner == self && KeepsNoOwners(folder);
    while (const dirent* entry = readdir(entries)) {
        pid_t pid = 0;
        uint32_t hash = 0;
        struct stat info;
        if (!ParseTemporaryName(entry->d_name, pid, hash) || hash != system ||
            fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || (info.st_uid != self && !folderOfOwnerless)) {
            continue;
        }
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(entries);
}

constexpr int TemporaryNameAttempts = 100;

// A new file of a free temporary name, created exclusively, never through a link, readable
// by its owner alone until it gets the input's access (`mode`, less the umask).
int CreateNamedTemporary(int folder, const std::string& outputName, mode_t mode,
                         std::string& temporary) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        temporary = TemporaryName(folder, outputName);
        const int fd = openat(folder, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The output's file until the commit: unnamed, or, where the file system has no unnamed
// files, named (`temporary` then holds the name). -1 with errno set when neither can be made.
// A named file in an append-only folder could never be removed again, so there it is not made.
int CreateTemporary(int folder, const FolderInfo& folderInfo, const std::string& outputName,
                    mode_t mode, std::string& temporary) {
    temporary.clear();
    const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return fd;
    }
    if (folderInfo.AppendOnly) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return CreateNamedTemporary(folder, outputName, mode, temporary);
}

// Gives the unnamed file `fd` the name `name` in the folder; false with errno set. Older
// kernels let only privileged processes link a descriptor itself, and say ENOENT to others;
// the descriptor's entry in /proc leads to the same file for everyone.
bool LinkUnnamed(int fd, int folder, const char* name) {
    if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    char path[40];
    (void)std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// The unnamed file under a free temporary name, to be renamed over the output name.
bool LinkUnnamedTemporary(int fd, int folder, const std::string& outputName,
                          std::string& temporary) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        temporary = TemporaryName(folder, outputName);
        if (LinkUnnamed(fd, folder, temporary.c_str())) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temporary.clear();
    return false;
}

// A change of the input while it was read: its size or its times. A rewrite in place whose
// modification time was put back still moves the change time, and so does a file that
// replaced it under its name (the one read lost a link).
bool InputChanged(int input, const struct stat& start, uint64_t bytesRead) {
    struct stat now;
    return fstat(input, &now) != 0 || now.st_size != start.st_size ||
           now.st_mtim.tv_sec != start.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != start.st_mtim.tv_nsec ||
           now.st_ctim.tv_sec != start.st_ctim.tv_sec ||
           now.st_ctim.tv_nsec != start.st_ctim.tv_nsec ||
           bytesRead != static_cast<uint64_t>(start.st_size);
}

// The transforms may leave copies of key words in the stack below their callers (registers
// spilled there; every frame of an unoptimised build): the job clears that much stack once its
// stream is done.
[[gnu::noinline]] void WipeStackBelow() {
    unsigned char area[16384];
    SecureWipe(area, sizeof(area));
}

}  // namespace

void FileJobPath::Assign(std::string_view path) {
    Size = static_cast<uint32_t>(std::min(path.size(), sizeof(Bytes)));
    std::copy_n(path.begin(), Size, Bytes);
}

std::string FileJobTemporaryName(int folder, const std::string& outputName) {
    return TemporaryName(folder, outputName);
}

std::string XxteaOutputName(std::string_view fileName, int32_t direction) {
    std::string name(fileName);
    name += direction == DirectionEncrypt ? EncryptSuffix : DecryptSuffix;
    return name;
}

int32_t XxteaFile(const char* fileName, const XxteaKey& key, int32_t direction) {
    FileJobReport report;
    return XxteaFileJob(fileName, key, direction, {}, report);
}

int32_t XxteaFileJob(const char* fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, FileJobReport& report) {
    return XxteaFileJobTuned(fileName == nullptr ? "" : fileName, key, direction, progress, report,
                             {});
}

int32_t XxteaFileJob(std::string_view fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, const FileJobOptions& options,
                     FileJobReport& report) {
    return XxteaFileJobTuned(fileName, key, direction, progress, report, {}, options);
}

int32_t XxteaJob(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                 const FileProgress& progress, const FileJobOptions& options,
                 FileJobReport& report) {
    return XxteaJobTuned(ends, key, direction, progress, report, {}, options);
}

int32_t XxteaStreamJob(int input, int output, const XxteaKey& key, int32_t direction,
                       const FileProgress& progress, const FileJobOptions& options,
                       FileJobReport& report) {
    return XxteaJobTuned({{}, input, output}, key, direction, progress, report, {}, options);
}

int32_t XxteaFileJobTuned(std::string_view fileName, const XxteaKey& key, int32_t direction,
                          const FileProgress& progress, FileJobReport& report,
                          const FileJobTuning& tuning, const FileJobOptions& options) {
    return XxteaJobTuned({fileName}, key, direction, progress, report, tuning, options);
}

namespace {

// The observer the streams see: a cancel set from a signal handler stops them as it would.
FileProgress WithCancel(const FileProgress& progress, const std::atomic<bool>* cancel) {
    if (cancel == nullptr) {
        return progress;
    }
    return [&progress, cancel](uint64_t done, uint64_t total) {
        return !cancel->load() && (!progress || progress(done, total));
    };
}

// Runs the stream the chosen way and says how it ended; a read or write that a cancel cut
// short is the cancel, not a failure of the file.
// The stack the stream ran on is cleared however it ended, a throwing observer included.
StreamOutcome RunStream(const StreamSetup& stream, int32_t workers) {
    StreamOutcome outcome;
    try {
        if (workers <= 0 || !StreamPipeline(stream, workers, outcome)) {
            outcome = StreamOneThread(stream);
        }
    } catch (...) {
        WipeStackBelow();
        throw;
    }
    WipeStackBelow();
    if ((outcome.Step == FileStep::Read || outcome.Step == FileStep::Write) &&
        stream.Cancel != nullptr && stream.Cancel->load()) {
        outcome.Step = FileStep::Cancelled;
        outcome.Error = 0;
    }
    return outcome;
}

void SetOutcome(FileJobReport& report, const StreamOutcome& outcome) {
    report.OutputBytes = outcome.BytesWritten;
    const uint64_t last = outcome.BytesRead % FileChunkSize;
    report.UntransformedBytes = last >= 1 && last <= 4 ? last : 0;
}

// The folder is opened for reading when it can be, so that it can be synced after the rename;
// a folder one may write to but not list is only located.
int OpenFolder(const std::string& path, bool& syncable) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    syncable = fd >= 0;
    if (fd < 0 && errno == EACCES) {
        fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

bool Cancelled(const FileJobOptions& options) {
    return options.Cancel != nullptr && options.Cancel->load();
}

// Names the finished unnamed file. Where the output name is free, or may not be replaced, or
// the folder lets no name be replaced, the file gets that name straight away, so a file that
// took it meanwhile stays (the link fails); otherwise a temporary name first, renamed over
// the output name. A cancel up to the moment of naming stops it. False with the report's
// result, step and error set, the file unnamed.
bool CommitUnnamed(int output, int folder, const std::string& outputName, bool outputExists,
                   const FolderInfo& folderInfo, const FileJobOptions& options,
                   std::string& temporary, FileJobReport& report) {
    const auto refuse = [&report](int32_t result, FileStep step, int error) {
        report.Result = result;
        report.Step = step;
        report.Error = error;
        return false;
    };
    // A close is where some file systems (NFS) report a write that failed: a copy of the
    // descriptor is closed, so the file stays open to be linked.
    const int copy = fcntl(output, F_DUPFD_CLOEXEC, 0);
    if (copy < 0 || close(copy) != 0) {
        return refuse(FileIoFailed, FileStep::Commit, errno);
    }
    if (Cancelled(options)) {
        return refuse(FileCancelled, FileStep::Cancelled, 0);
    }
    if (!outputExists || !options.Replace || folderInfo.AppendOnly) {
        if (LinkUnnamed(output, folder, outputName.c_str())) {
            return true;
        }
        const int linkError = errno;
        if (linkError != EEXIST) {
            return refuse(FileIoFailed, FileStep::Commit, linkError);
        }
        if (!options.Replace) {
            return refuse(FileOpenFailed, FileStep::OutputExists, EEXIST);
        }
        if (folderInfo.AppendOnly) {
            return refuse(FileOpenFailed, FileStep::AppendOnlyFolder, EEXIST);
        }
    }
    if (!LinkUnnamedTemporary(output, folder, outputName, temporary)) {
        return refuse(FileIoFailed, FileStep::Commit, errno);
    }
    if (Cancelled(options)) {
        return refuse(FileCancelled, FileStep::Cancelled, 0);  // the caller unlinks the name
    }
    if (renameat(folder, temporary.c_str(), folder, outputName.c_str()) != 0) {
        return refuse(FileIoFailed, FileStep::Commit, errno);
    }
    temporary.clear();
    return true;
}

// Whether a failed link means the file system has no hard links (exFAT, FAT).
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// Renames the temporary onto the output name where no file has it, on a file system without
// hard links: with RENAME_NOREPLACE where the file system takes it, else by first making the
// name, empty, exclusively (a file that took it meanwhile stays) and renaming over that. A
// kill between those two calls leaves that empty file. False with errno set; EEXIST when the
// name is taken.
bool RenameWithoutReplacing(int folder, const std::string& temporary,
                            const std::string& outputName) {
    if (renameat2(folder, temporary.c_str(), folder, outputName.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    const int reserved = openat(folder, outputName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (reserved < 0) {
        return false;
    }
    struct stat mine;
    const bool known = fstat(reserved, &mine) == 0;
    close(reserved);
    if (renameat(folder, temporary.c_str(), folder, outputName.c_str()) == 0) {
        return true;
    }
    const int renameError = errno;
    struct stat now;
    if (known && fstatat(folder, outputName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == mine.st_dev && now.st_ino == mine.st_ino) {
        unlinkat(folder, outputName.c_str(), 0);  // still the empty file made here
    }
    errno = renameError;
    return false;
}

// Names the finished file that already has a temporary name: closed (a failed close may mean
// lost data), then renamed over the output name, or, where it may not be replaced, linked to
// it (or renamed without replacing, where the file system has no links).
bool CommitNamed(Descriptor& output, int folder, const std::string& outputName,
                 const FileJobOptions& options, std::string& temporary, FileJobReport& report) {
    const auto refuse = [&report](int32_t result, FileStep step, int error) {
        report.Result = result;
        report.Step = step;
        report.Error = error;
        return false;
    };
    if (!output.Close()) {
        return refuse(FileIoFailed, FileStep::Commit, errno);
    }
    if (Cancelled(options)) {
        return refuse(FileCancelled, FileStep::Cancelled, 0);
    }
    if (options.Replace) {
        if (renameat(folder, temporary.c_str(), folder, outputName.c_str()) != 0) {
            return refuse(FileIoFailed, FileStep::Commit, errno);
        }
    } else if (linkat(folder, temporary.c_str(), folder, outputName.c_str(), 0) == 0) {
        // A link fails where a rename would replace: a file that took the name meanwhile stays.
        unlinkat(folder, temporary.c_str(), 0);
    } else {
        int commitError = errno;
        if (NoHardLinks(commitError)) {
            commitError = RenameWithoutReplacing(folder, temporary, outputName) ? 0 : errno;
        }
        if (commitError != 0) {
            return commitError == EEXIST ? refuse(FileOpenFailed, FileStep::OutputExists, EEXIST)
                                         : refuse(FileIoFailed, FileStep::Commit, commitError);
        }
    }
    temporary.clear();
    return true;
}

// The job's input, opened or given: whether it is a regular file, and then its state.
struct InputEnd {
    Descriptor Owned;  // a named input, opened here
    int Fd = -1;
    bool IsFile = false;
    struct stat Info {};
};

// A path that can only name a folder: one ending in a slash, ".", ".." or nothing after its
// last slash.
bool NamesAFolder(std::string_view path) {
    const std::string_view last = path.substr(path.rfind('/') + 1);
    return last.empty() || last == "." || last == "..";
}

// An output named by the caller that is an existing FIFO or character device, written as it
// comes: opened for writing, neither created nor truncated, following links as a shell's
// redirection does. -1 when the name is none (or nothing): the job goes on the usual way.
// Otherwise the opened descriptor, or -2 with the step and error when it is refused.
struct DeviceOutcome {
    int Fd = -1;
    FileStep Step = FileStep::None;
    int Error = 0;
};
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
    // whoever writes there (as the kernel's protected_fifos has it).
    struct stat entry;
    struct stat folder;
    if (lstat(path.c_str(), &entry) != 0 || stat(FolderOf(path).c_str(), &folder) != 0) {
        return {-2, FileStep::CreateOutput, errno};
    }
    if (entry.st_uid != geteuid() && (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0) {
        return {-2, FileStep::OthersOutputInSharedFolder, EPERM};
    }
    int fd = -1;
    do {
        // A FIFO's open waits for a reader, as a shell's redirection does; a signal ends that.
        fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !Cancelled(options));
    if (fd < 0) {
        return Cancelled(options) ? DeviceOutcome{-2, FileStep::Cancelled, 0}
                                  : DeviceOutcome{-2, FileStep::CreateOutput, errno};
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode))) {
        close(fd);  // the name changed hands meanwhile
        return {-2, FileStep::CreateOutput, EAGAIN};
    }
    return {fd, FileStep::None, 0};
}

}  // namespace

int32_t XxteaJobTuned(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                      const FileProgress& progress, FileJobReport& report,
                      const FileJobTuning& tuning, const FileJobOptions& options) {
    report = {};
    const auto fail = [&report](int32_t result, FileStep step, int error) {
        report.Result = result;
        report.Step = step;
        report.Error = error;
        return result;
    };
    CipherContext.Direction = direction;

    InputEnd input;
    if (ends.InputFd >= 0) {
        input.Fd = ends.InputFd;
        input.IsFile = fstat(input.Fd, &input.Info) == 0 && S_ISREG(input.Info.st_mode);
    } else {
        // A path cannot hold a NUL: cut there it would name another file than the one given.
        const std::string_view name = ends.InputName;
        if (name.empty() || name.find('\0') != std::string_view::npos) {
            return fail(FileOpenFailed, FileStep::OpenInput, ENOENT);
        }
        int error = 0;
        input.Owned.Reset(OpenInput(std::string(name).c_str(), input.Info, error));
        if (input.Owned.Get() < 0) {
            return fail(FileOpenFailed, FileStep::OpenInput, error);
        }
        input.Fd = input.Owned.Get();
        input.IsFile = true;
    }
    const uint64_t inputSize = input.IsFile ? static_cast<uint64_t>(input.Info.st_size) : 0;
    report.InputBytes = inputSize;
    CipherContext.Key = &key;
    const FileProgress observer = WithCancel(progress, options.Cancel);

    // Moves the input into `output` and says how that went: a cancel, a failure, or done.
    const auto stream = [&](int output, bool writeBack, int32_t workers) {
        StreamSetup setup{input.Fd, output, key, direction, observer, inputSize, options.Cancel};
        setup.WriteBack = writeBack;
        const StreamOutcome outcome = RunStream(setup, workers);
        if (inputSize == 0) {
            report.InputBytes = outcome.BytesRead;  // a stream, or a file that reports no size
        }
        return outcome;
    };
    const auto finish = [&](const StreamOutcome& outcome) {
        if (outcome.Step == FileStep::None) {
            SetOutcome(report, outcome);
            return fail(FileDone, FileStep::None, 0);
        }
        return outcome.Step == FileStep::Cancelled
                   ? fail(FileCancelled, FileStep::Cancelled, 0)
                   : fail(FileIoFailed, outcome.Step, outcome.Error);
    };
    const auto workersFor = [&](bool outputIsFile) {
        // A pipe or terminal may block for ever; on one thread, the thread a signal interrupts
        // is the one that waits.
        if (!input.IsFile || !outputIsFile) {
            return FileJobOneThread;
        }
        return tuning.Workers == FileJobAutoWorkers ? FileJobWorkers(inputSize) : tuning.Workers;
    };

    if (ends.OutputFd >= 0) {
        struct stat outputInfo;
        const bool outputIsFile =
            fstat(ends.OutputFd, &outputInfo) == 0 && S_ISREG(outputInfo.st_mode);
        if (outputIsFile && input.IsFile && SameFile(outputInfo, input.Info)) {
            return fail(FileOpenFailed, FileStep::OutputIsInput, 0);
        }
        return finish(stream(ends.OutputFd, false, workersFor(outputIsFile)));
    }

    if (ends.InputFd >= 0 && options.OutputName.empty()) {
        return fail(FileOpenFailed, FileStep::CreateOutput, EINVAL);  // a stream has no name
    }
    // The whole output name must fit a path buffer, as every other program needs it to.
    const std::string outputPath = options.OutputName.empty()
                                       ? XxteaOutputName(ends.InputName, direction)
                                       : std::string(options.OutputName);
    report.Output.Assign(outputPath);
    if (outputPath.find('\0') != std::string::npos) {
        return fail(FileOpenFailed, FileStep::CreateOutput, ENOENT);
    }
    if (outputPath.size() >= PATH_MAX) {
        return fail(FileOpenFailed, FileStep::CreateOutput, ENAMETOOLONG);
    }
    if (NamesAFolder(outputPath)) {
        return fail(FileOpenFailed, FileStep::CreateOutput, EISDIR);
    }
    if (!options.OutputName.empty()) {
        const DeviceOutcome device = OpenDeviceOutput(outputPath, options);
        if (device.Fd == -2) {
            return fail(device.Step == FileStep::Cancelled ? FileCancelled : FileOpenFailed,
                        device.Step, device.Error);
        }
        if (device.Fd >= 0) {
            const Descriptor output(device.Fd);
            return finish(stream(output.Get(), false, FileJobOneThread));
        }
    }

    // The folder is opened once, so the temporary file, the checks and the commit all see the
    // same folder, and short names inside it are all they need.
    const std::string outputName = outputPath.substr(outputPath.rfind('/') + 1);
    bool folderSyncable = false;
    Descriptor folder(OpenFolder(FolderOf(outputPath), folderSyncable));
    if (folder.Get() < 0) {
        return fail(FileOpenFailed, FileStep::CreateOutput, errno);
    }
    const FolderInfo folderInfo = InfoOf(folder.Get());
    bool outputExists = false;
    mode_t ceiling = 0777;
    int error = 0;
    if (const FileStep refused =
            CheckOutputName(folder.Get(), outputName.c_str(), input.IsFile ? &input.Info : nullptr,
                            folderInfo, options.Replace, outputExists, ceiling, error);
        refused != FileStep::None) {
        return fail(FileOpenFailed, refused, error);
    }
    if (tuning.CleanedFolders == nullptr || !folderInfo.Known ||
        tuning.CleanedFolders->insert({folderInfo.Device, folderInfo.Inode}).second) {
        RemoveLeftovers(folder.Get(), folderInfo);
    }
    // A file's output starts open to its owner alone until it has the file's access; a
    // stream's gets what a shell's redirection would give, except a plaintext.
    const mode_t mode = input.IsFile || direction != DirectionEncrypt ? 0600 : 0666;
    std::string temporaryName;  // empty while the output has no name
    Descriptor output(CreateTemporary(folder.Get(), folderInfo, outputName, mode, temporaryName));
    if (output.Get() < 0) {
        return fail(FileOpenFailed, FileStep::CreateInFolder, errno);
    }
    // From here every way out without the commit removes the output: closing an unnamed file
    // is enough, a named one is unlinked.
    const auto discard = [&](int32_t result, FileStep step, int stepError) {
        output.Close();
        if (!temporaryName.empty()) {
            unlinkat(folder.Get(), temporaryName.c_str(), 0);
        }
        return fail(result, step, stepError);
    };
    bool wider = false;
    if (input.IsFile ? !CopyAccess(output.Get(), input.Fd, input.Info, ceiling, wider, error)
                     : !NarrowAccess(output.Get(), mode, ceiling, wider, error)) {
        return discard(FileOpenFailed, FileStep::CreateOutput, error);
    }
    // Where the file system keeps no permission bits (exFAT, FAT), every user may read the
    // output: a plaintext is not written there unless the caller allows it.
    if (wider && direction != DirectionEncrypt && !options.AllowWiderAccess) {
        return discard(FileOpenFailed, FileStep::OutputOpenToEveryone, 0);
    }

    StreamOutcome outcome;
    try {
        outcome = stream(output.Get(), options.Sync && tuning.WriteBack, workersFor(true));
    } catch (...) {
        discard(FileIoFailed, FileStep::Cancelled, 0);  // the observer threw
        throw;
    }
    if (outcome.Step == FileStep::Cancelled) {
        return discard(FileCancelled, FileStep::Cancelled, 0);
    }
    if (outcome.Step != FileStep::None) {
        return discard(FileIoFailed, outcome.Step, outcome.Error);
    }
    // Files in /proc and /sys report no size, yet hold data: they are read to their end, as a
    // stream is, and only a file that reported its size can be seen to change.
    if (ends.InputFd < 0 && inputSize != 0 &&
        InputChanged(input.Fd, input.Info, outcome.BytesRead)) {
        return discard(FileIoFailed, FileStep::InputChanged, 0);
    }
    // The bytes reach the disk before the name does, so after a crash the output name holds
    // either the old file or the whole new one.
    FileJobPending own;
    FileJobPending& pending = tuning.Pending != nullptr && options.Sync ? *tuning.Pending : own;
    pending.Discard();
    pending.output_ = output.Release();
    pending.folder_ = folder.Release();
    pending.folderSyncable_ = folderSyncable;
    pending.outputExists_ = outputExists;
    pending.appendOnly_ = folderInfo.AppendOnly;
    pending.replace_ = options.Replace;
    pending.cancel_ = options.Cancel;
    pending.outputName_ = outputName;
    pending.temporary_ = std::move(temporaryName);
    SetOutcome(report, outcome);
    report.Result = FileDone;
    if (&pending != &own) {
        return FileDone;  // the caller syncs and names it
    }
    if ((options.Sync && !pending.SyncData(report)) || !pending.Name(report) ||
        (options.Sync && !pending.SyncFolder(report))) {
        return report.Result;
    }
    return FileDone;
}

FileJobPending::~FileJobPending() {
    Discard();
    Close();
}

FileJobPending::FileJobPending(FileJobPending&& other) noexcept {
    *this = std::move(other);
}

FileJobPending& FileJobPending::operator=(FileJobPending&& other) noexcept {
    if (this != &other) {
        Discard();
        Close();
        output_ = std::exchange(other.output_, -1);
        folder_ = std::exchange(other.folder_, -1);
        folderSyncable_ = other.folderSyncable_;
        outputExists_ = other.outputExists_;
        appendOnly_ = other.appendOnly_;
        replace_ = other.replace_;
        cancel_ = other.cancel_;
        outputName_ = std::move(other.outputName_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
    }
    return *this;
}

void FileJobPending::Discard() {
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    if (!temporary_.empty()) {
        unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
    }
}

void FileJobPending::Close() {
    if (folder_ >= 0) {
        close(folder_);
        folder_ = -1;
    }
}

bool FileJobPending::SyncData(FileJobReport& report) {
    if (fdatasync(output_) != 0 && errno != EINVAL) {
        report.Result = FileIoFailed;
        report.Step = FileStep::Commit;
        report.Error = errno;
        Discard();
        return false;
    }
    return true;
}

bool FileJobPending::Name(FileJobReport& report) {
    FileJobOptions options;
    options.Replace = replace_;
    options.Cancel = cancel_;
    FolderInfo folderInfo;
    folderInfo.AppendOnly = appendOnly_;
    bool named = false;
    if (temporary_.empty()) {
        named = CommitUnnamed(output_, folder_, outputName_, outputExists_, folderInfo, options,
                              temporary_, report);
    } else {
        Descriptor output(std::exchange(output_, -1));
        named = CommitNamed(output, folder_, outputName_, options, temporary_, report);
    }
    if (!named) {
        Discard();
        return false;
    }
    // Its data was flushed by the close before the name; see CommitUnnamed.
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    return true;
}

bool FileJobPending::SyncFolder(FileJobReport& report) const {
    // The new name itself is on disk once its folder is; file systems that cannot sync a folder
    // say EINVAL.
    if (folderSyncable_ && fsync(folder_) != 0 && errno != EINVAL) {
        report.Result = FileIoFailed;
        report.Step = FileStep::Commit;
        report.Error = errno;
        return false;
    }
    return true;
}
