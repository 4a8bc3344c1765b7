// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Whole files as strings, for the tests that compare what the program writes, and the folder
// of its own each test writes in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

// A new folder (mkdtemp's, named PREFIX-XXXXXX) in `parent`, the system's temporary folder
// unless named, with the access given (the owner's alone unless named); removed with all it
// holds when the object goes, the test having perhaps taken the owner's access to it away.
// Throws std::system_error when it cannot be made, which fails the test that wanted it.
class ScratchFolder {
  public:
    explicit ScratchFolder(
        std::string_view prefix,
        const std::filesystem::path& parent = std::filesystem::temp_directory_path(),
        std::filesystem::perms access = std::filesystem::perms::owner_all) {
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        std::error_code error;
        if (access != std::filesystem::perms::owner_all) {
            std::filesystem::permissions(pattern, access, error);
        }
        if (error) {
            std::filesystem::remove(pattern, error);
            throw std::system_error(error, "chmod " + pattern);
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        if (path_.empty()) {
            return;
        }
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ScratchFolder& operator=(ScratchFolder&&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    ASSERT_TRUE(file.good()) << path;
}
