// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Shared by the fuzz targets: the property check, a reader that cuts the input into fields,
// and a generator that stretches a short input into a long block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

// A broken property must stop the run the same way under libFuzzer and under the plain
// corpus runner, so it prints where and aborts.
[[noreturn]] inline void FuzzFail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition)                         \
    do {                                              \
        if (!(condition)) {                           \
            FuzzFail(__FILE__, __LINE__, #condition); \
        }                                             \
    } while (0)

#define FUZZ_FAIL(what) FuzzFail(__FILE__, __LINE__, what)

// For helpers that are not under test (generators, reference code): kept out of the
// sanitizers' and the coverage's way under clang, where they would cost most of an input's time.
#if defined(__clang__)
#define FUZZ_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define FUZZ_UNINSTRUMENTED
#endif

// Whether the error carries exactly `expected` (messages show a NUL of the input as an
// escape, so what() holds all of it).
inline bool MessageIs(const std::exception& error, std::string_view expected) {
    return std::string_view(error.what()) == expected;
}

// Reads fields off the front of the input; past its end every field reads as zero or empty,
// so any input, however short, makes a complete case.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }

    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= uint32_t{Byte()} << (8 * i);
        }
        return value;
    }

    // The bytes up to the next '\n' (which is consumed) or to the end.
    std::string_view Line() {
        const std::string_view rest = Rest();
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        pos_ += end == std::string_view::npos ? line.size() : end + 1;
        return line;
    }

    // Everything not read yet, leaving nothing.
    std::string_view TakeRest() {
        const std::string_view rest = Rest();
        pos_ = size_;
        return rest;
    }

    std::string_view Rest() const {
        return std::string_view(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// SplitMix64, seeded from the input, for cases larger than the input itself.
class Stretch {
  public:
    explicit Stretch(std::string_view seed) {
        for (char c : seed) {  // FNV-1a
            state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
        }
    }

    FUZZ_UNINSTRUMENTED uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

  private:
    uint64_t state_ = 0xCBF29CE484222325ULL;
};

// Fills count words from the bytes, little-endian, and the rest from a Stretch of them.
FUZZ_UNINSTRUMENTED inline void FillWords(uint32_t* words, size_t count, std::string_view bytes) {
    const size_t given = std::min(count, bytes.size() / 4);
    for (size_t i = 0; i < given; ++i) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            word |= uint32_t{static_cast<unsigned char>(bytes[4 * i + b])} << (8 * b);
        }
        words[i] = word;
    }
    Stretch stretch(bytes);
    for (size_t i = given; i < count; ++i) {
        words[i] = static_cast<uint32_t>(stretch.Next());
    }
}
