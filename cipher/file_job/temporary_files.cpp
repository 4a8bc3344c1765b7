// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// A job's output is written into a file of no name in the output's folder (O_TMPFILE), which
// the system removes itself however the program ends, a SIGKILL or a power cut included.
// Where a file system has no unnamed files (exFAT, FAT, most FUSE file systems), a named
// temporary file beside the output takes its place.
//
// What a kill can leave: a named temporary (".xxtea-PID-…tmp", see TemporaryName), either
// the part written so far where the file system has no unnamed files, or, for the instant
// between the two calls of a replace, the whole new output; and, without rename flags, an
// empty file under the output name for the instant between making it and the rename, marked
// (ReservationMark) once it could be. A temporary stays until the next job in that folder,
// which removes it if it was made in this boot and PID namespace by this user and its process
// is gone, and with it such an empty file under its output's name: a marked one, or an
// unmarked one beside a temporary that was renamed to say it was reserving that name
// (ReservingName) and made no earlier than that temporary's time and not much later. A crash of
// the system leaves them until they are removed by hand. A cancel or failure removes the job's
// own file before the job returns.

#include "cipher/file_job/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

uint64_t Mixed(uint64_t x) {  // splitmix64's finaliser
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
    return x ^ (x >> 31);
}

// A named temporary file is ".xxtea-PID-SYSTEM-RANDOM.NAME.tmp": the process id in decimal,
// SYSTEM 8 hex digits that stand for this boot and PID namespace, RANDOM 8 hex digits, NAME
// the output's name cut to whole characters so the whole fits the file system's name limit.
// A leftover shows what it was, and who made it, so a later job can tell whether it is safe
// to remove. An '=' in place of the dot before NAME: it was about to reserve NAME, whole.
constexpr std::string_view TemporaryPrefix = ".xxtea-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr size_t HashDigits = 8;
constexpr char ReservingSeparator = '=';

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

}  // namespace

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

namespace {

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

// What a name TemporaryName could have made, or ReservingName made of one, says; false for
// any other name.
struct TemporaryParts {
    pid_t Pid = 0;
    uint32_t Hash = 0;
    std::string_view OutputName;  // perhaps cut, unless Reserving
    bool Reserving = false;
};

bool ParseTemporaryName(std::string_view name, TemporaryParts& parts) {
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
    parts.Hash = static_cast<uint32_t>(random);
    if (!TakeNumber(name, at, HashDigits, true, random) || at >= name.size()) {
        return false;
    }
    parts.Reserving = name[at] == ReservingSeparator;
    if ((!parts.Reserving && !dash('.')) || (parts.Reserving && !dash(ReservingSeparator)) ||
        at > name.size() - TemporarySuffix.size()) {
        return false;
    }
    parts.Pid = static_cast<pid_t>(number);
    parts.OutputName = name.substr(at, name.size() - TemporarySuffix.size() - at);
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

// How long after the reserving temporary's modification time its reservation may have been
// made, and how much earlier it may look: FAT keeps times in steps of two seconds, and FUSE
// daemons stamp new files with a clock of whole seconds.
constexpr time_t ReservingWindow = 10;
constexpr time_t ReservingSlack = 2;

// Whether `name`, unmarked, may be the reservation that the job of the reserving temporary
// `reserving` made just before it was killed: another file, empty, made no earlier than the
// temporary was stamped and renamed and not long after. The job stamps it right before; a
// user's empty file made before that stamp, or long after, is not taken for it.
bool MadeWhileReserving(const struct stat& name, const struct stat& reserving) {
    const time_t made = name.st_mtim.tv_sec;
    const time_t stamped = reserving.st_mtim.tv_sec;
    return S_ISREG(name.st_mode) && name.st_size == 0 && !SameFile(name, reserving) &&
           made >= stamped - ReservingSlack && made <= stamped + ReservingWindow;
}

}  // namespace

std::string ReservingName(const std::string& temporary, const std::string& outputName) {
    TemporaryParts parts;
    if (!ParseTemporaryName(temporary, parts) || parts.Reserving ||
        parts.OutputName != outputName) {
        return {};
    }
    std::string reserving = temporary;
    reserving[temporary.size() - TemporarySuffix.size() - outputName.size() - 1] =
        ReservingSeparator;
    return reserving;
}

// Removes from the folder the temporary files that killed jobs left: a name of exactly
// TemporaryName's form (or ReservingName's), made in this boot and PID namespace (so its process id
// means what it says here), a regular file of this user's (or, where the file system keeps no
// owners, in a folder of this user's), of a process that is gone (kill says ESRCH). Anything else
// stays: another user's, another system's or container's, a live process's (perhaps a job still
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
    const auto removable = [&](const char* name, struct stat& info) {
        return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
               (info.st_uid == self || folderOfOwnerless);
    };
    while (const dirent* entry = readdir(entries)) {
        TemporaryParts parts;
        struct stat info;
        if (!ParseTemporaryName(entry->d_name, parts) || parts.Hash != system ||
            !removable(entry->d_name, info) || kill(parts.Pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        // A job killed between its reservation and its rename left both, the reservation marked
        // or, beside a temporary that says it was reserving, perhaps not yet: the reservation
        // goes first, so a kill of this job leaves the temporary for the next one to find.
        const std::string reserved(parts.OutputName);
        struct stat name;
        if (!reserved.empty() && removable(reserved.c_str(), name) &&
            (IsReservation(name) || (parts.Reserving && MadeWhileReserving(name, info)))) {
            unlinkat(folder, reserved.c_str(), 0);
        }
        unlinkat(folder, entry->d_name, 0);
    }
    closedir(entries);
}

bool IsReservation(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0 && info.st_mtim.tv_sec == ReservationMark;
}

namespace {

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

}  // namespace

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

// Older kernels let only privileged processes link a descriptor itself, and say ENOENT to others;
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
