// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// A line of /proc/self/mountinfo: "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [TAGS...] - TYPE
// SOURCE SUPER-OPTIONS". The line of the folder's mount id is the folder's; where statx gives
// no mount id, the last line of its device (the mount on top).

#include "cipher/file_job/mount_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace {

// The whole table: read with pread, which a test's wrapper of read does not count.
std::string ReadTable() {
    std::string table;
    table.reserve(1 << 16);  // most tables at once
    const int fd = openat(AT_FDCWD, "/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return table;
    }
    char buffer[8192];
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof(buffer), at);
        if (got <= 0) {
            break;
        }
        table.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    close(fd);
    return table;
}

// The fields of one line, split at spaces (the table escapes those in names); a line of more
// fields than a mount line has leaves the rest in the last.
constexpr size_t MostFields = 24;
size_t Fields(std::string_view line, std::array<std::string_view, MostFields>& fields) {
    size_t count = 0;
    while (!line.empty() && count < MostFields) {
        const size_t space = count + 1 == MostFields ? std::string_view::npos : line.find(' ');
        fields[count++] = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    return count;
}

bool HasOption(std::string_view options, std::string_view option) {
    size_t start = 0;
    while (start <= options.size()) {
        const size_t comma = options.find(',', start);
        const size_t end = comma == std::string_view::npos ? options.size() : comma;
        if (options.substr(start, end - start) == option) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

MountFacts FactsOf(const std::array<std::string_view, MostFields>& fields, size_t count,
                   size_t dash) {
    MountFacts facts;
    facts.Known = true;
    const std::string_view type = fields[dash + 1];
    facts.Type = type;
    const std::string_view options = fields[5];
    std::string_view superOptions;
    if (dash + 3 < count) {
        superOptions = fields[dash + 3];
    }
    const auto has = [&](std::string_view option) {
        return HasOption(options, option) || HasOption(superOptions, option);
    };
    facts.KernelOwned = type == "devtmpfs" || type == "proc" || type == "sysfs";
    const bool fuse = type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
    facts.ModesUnenforced = fuse && has("allow_other") && !has("default_permissions");
    return facts;
}

// The table's line whose mount id (or, by device, the last whose device) is `key`.
MountFacts FindMount(std::string_view table, const std::string& key, bool byId) {
    std::string_view rest = table;
    std::array<std::string_view, MostFields> fields;
    MountFacts found;
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        const size_t count = Fields(line, fields);
        size_t dash = 6;
        while (dash < count && fields[dash] != "-") {
            ++dash;
        }
        if (dash + 1 >= count || fields[byId ? 0 : 2] != key) {
            continue;
        }
        found = FactsOf(fields, count, dash);
        if (byId) {
            break;
        }
    }
    return found;
}

}  // namespace

MountFacts MountOf(int folder) {
#if XXTEA_HAVE_STATX
    struct statx info;
    if (statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) {
        return {};
    }
    const bool byId = (info.stx_mask & STATX_MNT_ID) != 0;
    const std::string id = std::to_string(info.stx_mnt_id);
    const std::string device =
        std::to_string(info.stx_dev_major) + ":" + std::to_string(info.stx_dev_minor);
#else
    // A C library without statx: the mount is found by its device alone.
    struct stat info;
    if (fstat(folder, &info) != 0) {
        return {};
    }
    const bool byId = false;
    const std::string id;
    const std::string device =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
#endif
    const std::string table = ReadTable();
    MountFacts found = FindMount(table, byId ? id : device, byId);
    // An id that matches no line (an emulator that passes the call on without its mount id)
    // still leaves the device to go by.
    if (!found.Known && byId) {
        found = FindMount(table, device, false);
    }
    return found;
}
