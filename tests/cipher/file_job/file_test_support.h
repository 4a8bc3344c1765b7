// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// What the file job's tests share: the output it must write, the ways it can run, file
// helpers, ACLs, jobs in a child process (as another user), and a fixture with a fresh folder
// per test that can show everything a job changed in it and proves no descriptor was left
// open.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/posix_acl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/file_job/file_job.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"
#include "tests/test_files.h"

using Bytes = std::vector<uint8_t>;

inline const XxteaKey TestKey{0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834};
inline constexpr size_t Chunk = FileChunkSize;
inline constexpr size_t Mib = size_t{1} << 20;

// Each 16 KiB slice as one block, a short last slice completed with zero bytes to whole
// words: what every way of running the job must write.
inline Bytes ExpectedFileOutput(const Bytes& input, const XxteaKey& key, int32_t direction) {
    Bytes out;
    std::vector<uint32_t> words(Chunk / 4);
    for (size_t at = 0; at < input.size(); at += Chunk) {
        const size_t count = std::min(Chunk, input.size() - at);
        const size_t padded = (count + 3) / 4 * 4;
        LoadLittleEndian(input.data() + at, count, words.data());
        XxteaBlock(words.data(), key, static_cast<int32_t>(padded / 4), direction);
        out.resize(at + padded);
        StoreLittleEndian(words.data(), padded, out.data() + at);
    }
    return out;
}

inline Bytes RandomBytes(size_t n, std::mt19937& rng) {
    Bytes bytes(n);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t word = rng();
        std::copy_n(reinterpret_cast<const uint8_t*>(&word), 4, bytes.begin() + i);
    }
    for (; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(rng());
    }
    return bytes;
}

// The ways a job can run: each must give the same output, result and report.
struct JobWay {
    const char* name;
    FileJobTuning tuning;
};
inline const JobWay JobWays[] = {
    {"one thread", {FileJobOneThread}},
    {"pipeline, 1 worker", {1}},
    {"pipeline, 3 workers", {3}},
};

inline int32_t RunJob(const std::filesystem::path& input, int32_t direction, const JobWay& way,
                      const FileProgress& progress = {}, const XxteaKey& key = TestKey) {
    FileJobReport report;
    return XxteaFileJobTuned(input.c_str(), key, direction, progress, {}, report, way.tuning);
}

inline int32_t RunJob(const std::filesystem::path& input, int32_t direction, const JobWay& way,
                      FileJobReport& report, const FileProgress& progress = {}) {
    return XxteaFileJobTuned(input.c_str(), TestKey, direction, progress, {}, report, way.tuning);
}

inline std::filesystem::path OutputOf(const std::filesystem::path& input, int32_t direction) {
    return XxteaOutputName(input.string(), direction);
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    Bytes bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    return bytes;
}

inline int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

inline uint64_t Fnv1a(const Bytes& bytes) {
    uint64_t hash = 0xcbf29ce484222325;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 0x100000001b3;
    }
    return hash;
}

// --- ACLs, as the kernel keeps them in an extended attribute -------------------------------

// The id of an entry that names no one (the owner, group, mask and other entries).
inline constexpr uint32_t AclNoId = 0xFFFFFFFF;

// One entry: an ACL_* tag, the rights (4 read, 2 write, 1 execute), a named entry's id.
// The kernel takes the entries only in its order: owner, named users, group, named groups,
// mask, other.
struct TestAclEntry {
    uint16_t tag;
    uint16_t rights;
    uint32_t id = AclNoId;
    bool operator==(const TestAclEntry&) const = default;
    friend void PrintTo(const TestAclEntry& entry, std::ostream* out) {
        *out << "{tag " << entry.tag << ", rights " << entry.rights << ", id "
             << static_cast<int64_t>(entry.id == AclNoId ? -1 : entry.id) << "}";
    }
};
using TestAcl = std::vector<TestAclEntry>;

inline constexpr char AclAttribute[] = "system.posix_acl_access";

// Gives the file the ACL (which sets its permission bits too); the errno of the refusal, or 0.
inline int SetAcl(const std::filesystem::path& path, const TestAcl& acl,
                  const char* attribute = AclAttribute) {
    std::vector<unsigned char> bytes = {2, 0, 0, 0};  // version 2, little-endian
    for (const TestAclEntry& entry : acl) {
        for (const uint32_t field : {uint32_t{entry.tag}, uint32_t{entry.rights}}) {
            bytes.push_back(static_cast<unsigned char>(field));
            bytes.push_back(static_cast<unsigned char>(field >> 8));
        }
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<unsigned char>(entry.id >> (8 * i)));
        }
    }
    return setxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0 ? 0 : errno;
}

// The file's ACL; none when it has only permission bits.
inline std::optional<TestAcl> GetAcl(const std::filesystem::path& path) {
    unsigned char bytes[1024];
    const ssize_t size = getxattr(path.c_str(), AclAttribute, bytes, sizeof(bytes));
    if (size < 4) {
        return std::nullopt;
    }
    TestAcl acl;
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        acl.push_back({static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8),
                       static_cast<uint16_t>(bytes[at + 2] | bytes[at + 3] << 8),
                       static_cast<uint32_t>(bytes[at + 4] | bytes[at + 5] << 8 |
                                             bytes[at + 6] << 16 | bytes[at + 7] << 24)});
    }
    return acl;
}

// --- Jobs in a child process --------------------------------------------------------------

// Who a child runs as: a user id, its group and its other groups.
struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Root may take any identity; anyone else only keeps their own.
inline bool CanBecomeOthers() {
    return geteuid() == 0;
}

// Makes this process `who`, for good; false when it cannot.
inline bool Become(const Identity& who) {
    return setgroups(who.groups.size(), who.groups.data()) == 0 && setgid(who.gid) == 0 &&
           setuid(who.uid) == 0;
}

// How something run in a child process ended: its result when the child got so far, else
// the child's wait status (a signal, an exit code).
template <class Result>
struct ChildOutcome {
    bool reported = false;
    Result result{};
    int status = 0;
};

// Runs `run` in a child process after `prepare`, which may take an identity or set a limit
// (the child gives up with exit code 3 when it fails); they end with the child. The result
// must be a plain record: it comes back through a pipe.
template <class Result>
ChildOutcome<Result> InChild(const std::function<bool()>& prepare,
                             const std::function<Result()>& run) {
    static_assert(std::is_trivially_copyable_v<Result>);
    ChildOutcome<Result> outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        ADD_FAILURE() << "no pipe";
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (!prepare()) {
            _exit(3);
        }
        const Result result = run();
        const bool sent =
            write(pipeFds[1], &result, sizeof(result)) == static_cast<ssize_t>(sizeof(result));
        _exit(sent ? 0 : 4);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        ADD_FAILURE() << "no child process";
        return outcome;
    }
    outcome.reported = read(pipeFds[0], &outcome.result, sizeof(outcome.result)) ==
                       static_cast<ssize_t>(sizeof(outcome.result));
    close(pipeFds[0]);
    waitpid(child, &outcome.status, 0);
    return outcome;
}

// Whether `who` may open the file for reading, as the kernel decides.
inline bool CanRead(const std::filesystem::path& path, const Identity& who) {
    const pid_t child = fork();
    if (child == 0) {
        if (!Become(who)) {
            _exit(2);
        }
        _exit(open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "cannot become " << who.uid;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What an entry is, enough to see any change of type, size, bytes, permission bits,
// modification time or link target. Links are not followed.
inline std::string Describe(const std::filesystem::path& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return "unreadable";
    }
    char text[160];
    switch (info.st_mode & S_IFMT) {
        case S_IFREG:
            std::snprintf(text, sizeof(text),
                          "file %lld bytes, mode %03o, mtime %lld.%09ld, fnv %016llx",
                          static_cast<long long>(info.st_size), info.st_mode & 0777,
                          static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec,
                          static_cast<unsigned long long>(Fnv1a(ReadFile(path))));
            return text;
        case S_IFLNK:
            return "link to " + std::filesystem::read_symlink(path).string();
        case S_IFDIR:
            return "folder";
        case S_IFIFO:
            return "fifo";
        case S_IFSOCK:
            return "socket";
        default:
            return "other";
    }
}

// Each entry of a folder tree by its path below the folder.
using Snapshot = std::map<std::string, std::string>;

class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.emplace("xxtea_file");
        dir_ = scratch_->Path();
        descriptorsAtStart_ = OpenDescriptorCount();
    }

    void TearDown() override {
        EXPECT_EQ(OpenDescriptorCount(), descriptorsAtStart_) << "a file descriptor leaked";
        scratch_.reset();
    }

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    // A file with a modification time in the past, so that any write to it shows.
    void MakeFile(const std::string& name, const Bytes& bytes) const {
        WriteFile(Path(name), bytes);
        const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), past, 0), 0) << name;
    }

    Snapshot Take() const {
        Snapshot snapshot;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            snapshot[entry.path().lexically_relative(dir_).string()] = Describe(entry.path());
        }
        return snapshot;
    }

    // Everything is as in `before` except the entry `output` (new, changed or absent): no
    // temporary file left, no other file touched.
    void ExpectOnlyChanged(const Snapshot& before, const std::string& output = {}) const {
        Snapshot expected = before;
        Snapshot after = Take();
        expected.erase(output);
        after.erase(output);
        EXPECT_EQ(after, expected);
    }

    std::filesystem::path dir_;

  private:
    std::optional<ScratchFolder> scratch_;
    int descriptorsAtStart_ = 0;
};
