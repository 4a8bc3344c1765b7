#pragma once
// What the file job's tests share: the output it must write, the ways it can run, file
// helpers, and a fixture with a fresh folder per test that can show everything a job changed
// in it and proves no descriptor was left open.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"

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
    return XxteaFileJobTuned(input.c_str(), key, direction, progress, report, way.tuning);
}

inline int32_t RunJob(const std::filesystem::path& input, int32_t direction, const JobWay& way,
                      FileJobReport& report, const FileProgress& progress = {}) {
    return XxteaFileJobTuned(input.c_str(), TestKey, direction, progress, report, way.tuning);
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
        std::string pattern =
            (std::filesystem::temp_directory_path() / "xxtea_file_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        descriptorsAtStart_ = OpenDescriptorCount();
    }

    void TearDown() override {
        EXPECT_EQ(OpenDescriptorCount(), descriptorsAtStart_) << "a file descriptor leaked";
        // A test may have taken away the folder's write permission.
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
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
    int descriptorsAtStart_ = 0;
};
