#pragma once
// What the file transform's tests share: the output it must write, file helpers, and a
// fixture with a fresh folder per test that also proves no descriptor was left open.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"

using Bytes = std::vector<uint8_t>;

// Each 16 KiB slice as one block, a short last slice completed with zero bytes to whole
// words.
inline Bytes ExpectedFileOutput(const Bytes& input, const XxteaKey& key, int32_t direction) {
    constexpr size_t Chunk = FileChunkSize;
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
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(rng());
    }
    return bytes;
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
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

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

    std::filesystem::path dir_;

  private:
    int descriptorsAtStart_ = 0;
};
