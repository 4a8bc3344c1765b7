#pragma once
// Whole files as strings, for the tests that compare what the program writes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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
