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

#include <sstream>
#include <string_view>
#include <vector>

namespace {

// The whole table: read with pread, which a test's wrapper of read does not count.
std::string ReadTable() {
    std::string table;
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

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        fields.push_back(word);
    }
    return fields;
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

MountFacts FactsOf(const std::vector<std::string>& fields, size_t dash) {
    MountFacts facts;
    facts.Known = true;
    facts.Type = fields[dash + 1];
    const std::string& options = fields[5];
    const std::string superOptions = dash + 3 < fields.size() ? fields[dash + 3] : "";
    const auto has = [&](std::string_view option) {
        return HasOption(options, option) || HasOption(superOptions, option);
    };
    facts.KernelOwned = facts.Type == "devtmpfs" || facts.Type == "proc" || facts.Type == "sysfs";
    const bool fuse = facts.Type == "fuse" || facts.Type == "fuseblk" ||
                      std::string_view(facts.Type).starts_with("fuse.");
    facts.ModesUnenforced = fuse && has("allow_other") && !has("default_permissions");
    return facts;
}

}  // namespace

MountFacts MountOf(int folder) {
    struct statx info;
    if (statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) {
        return {};
    }
    const bool byId = (info.stx_mask & STATX_MNT_ID) != 0;
    const std::string id = std::to_string(info.stx_mnt_id);
    const std::string device =
        std::to_string(info.stx_dev_major) + ":" + std::to_string(info.stx_dev_minor);
    std::istringstream lines(ReadTable());
    MountFacts found;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") {
            ++dash;
        }
        if (dash + 1 >= fields.size() || (byId ? fields[0] != id : fields[2] != device)) {
            continue;
        }
        found = FactsOf(fields, dash);
        if (byId) {
            break;
        }
    }
    return found;
}
