// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Random test inputs that a failure can give back: every generator is seeded from
// XXTEA_TEST_SEED when it is set, and otherwise afresh; the seed is printed with any failure
// of the scope that holds the generator.
//
//   TestRandom random;                  // in the test body or fixture
//   const uint32_t word = random.rng(); // std::mt19937
//
// Replay: XXTEA_TEST_SEED=<printed seed> ctest -R <test>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

inline uint32_t TestSeed() {
    if (const char* given = std::getenv("XXTEA_TEST_SEED"); given != nullptr && *given != '\0') {
        return static_cast<uint32_t>(std::strtoul(given, nullptr, 0));
    }
    return std::random_device{}();
}

struct TestRandom {
    TestRandom() : TestRandom(TestSeed()) {}
    explicit TestRandom(uint32_t s)
        : seed(s),
          trace(__FILE__, __LINE__, "replay with XXTEA_TEST_SEED=" + std::to_string(s)),
          rng(s) {}

    uint32_t seed;
    testing::ScopedTrace trace;
    std::mt19937 rng;
};
