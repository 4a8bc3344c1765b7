// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/chunks/xxtea_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/cipher/reference_btea.h"
#include "tests/test_random.h"

namespace {

// Guard words around the chunks. An odd count in front leaves the chunks unaligned for every
// register width, so an aligned access in a kernel shows up as a crash.
constexpr size_t Front = 3;
constexpr size_t Back = 61;
constexpr uint32_t GuardWord = 0xA5A5A5A5;

struct PathCase {
    const char* name;
    ChunkPath path;
};

// Names the path in CTest's listing instead of the parameter's raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

// The independent XXTEA applied to each chunk in turn: what every path must produce.
void ReferenceChunks(uint32_t* words, int32_t chunkCount, const XxteaKey& key, int32_t direction) {
    for (int32_t c = 0; c < chunkCount; ++c) {
        ReferenceXxtea(words + static_cast<size_t>(c) * FileChunkWords, FileChunkWords, key,
                       direction == DirectionEncrypt);
    }
}

// chunkCount chunks of random words between guard words.
std::vector<uint32_t> RandomChunks(int32_t chunkCount, std::mt19937& rng) {
    std::vector<uint32_t> v(Front + static_cast<size_t>(chunkCount) * FileChunkWords + Back,
                            GuardWord);
    for (size_t i = Front; i < v.size() - Back; ++i) {
        v[i] = static_cast<uint32_t>(rng());
    }
    return v;
}

XxteaKey RandomKey(std::mt19937& rng) {
    return {static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng()),
            static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng())};
}

// Counts on both sides of every path's register width (4, 8, 16 chunks) and group size (16,
// 32, 64): whole groups, and rests that fit one register or need a whole group.
const int32_t ChunkCounts[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  15, 16, 17,
                               24, 31, 32, 33, 48, 49, 63, 64, 65, 80, 129};

class ChunkPathTest : public testing::TestWithParam<PathCase> {
  protected:
    void SetUp() override {
        if (!ChunkPathAvailable(GetParam().path)) {
            GTEST_SKIP() << "this processor lacks " << GetParam().name;
        }
    }

    void Run(std::vector<uint32_t>& v, int32_t chunkCount, const XxteaKey& key, int32_t direction) {
        XxteaTransformChunksOn(GetParam().path, v.data() + Front, chunkCount, key, direction,
                               scratch_.data());
    }

    // The path against `reference(chunks, chunkCount, key, direction)`, which transforms the
    // chunks in place, for every count of ChunkCounts in each direction, with a fresh key and
    // chunks each time. The guard words around the chunks are compared too: they must keep
    // their value.
    template <typename Reference>
    void ExpectEqualChunkByChunk(std::initializer_list<int32_t> directions, Reference reference) {
        for (int32_t direction : directions) {
            for (int32_t chunkCount : ChunkCounts) {
                SCOPED_TRACE("direction " + std::to_string(direction) + ", " +
                             std::to_string(chunkCount) + " chunks");
                const XxteaKey key = RandomKey(random_.rng);
                std::vector<uint32_t> actual = RandomChunks(chunkCount, random_.rng);
                std::vector<uint32_t> expected = actual;
                reference(expected.data() + Front, chunkCount, key, direction);
                Run(actual, chunkCount, key, direction);
                ASSERT_EQ(actual, expected);
            }
        }
    }

    TestRandom random_;
    std::vector<uint32_t> scratch_ = std::vector<uint32_t>(ChunkScratchWords);
};

TEST_P(ChunkPathTest, EqualsTheIndependentImplementationChunkByChunk) {
    // Every direction but 1 decrypts.
    ExpectEqualChunkByChunk({DirectionEncrypt, DirectionDecrypt, -1}, ReferenceChunks);
}

// The same against the project's own routine, which the known-answer table checks: the one
// comparison where the build has no independent implementation (no Crypto++ for riscv64 or
// WebAssembly).
TEST_P(ChunkPathTest, EqualsThePlainRoutineChunkByChunk) {
    ExpectEqualChunkByChunk(
        {DirectionEncrypt, DirectionDecrypt},
        [](uint32_t* chunks, int32_t chunkCount, const XxteaKey& key, int32_t direction) {
            for (int32_t c = 0; c < chunkCount; ++c) {
                XxteaTransformWith(chunks + static_cast<size_t>(c) * FileChunkWords, FileChunkWords,
                                   key, direction);
            }
        });
}

TEST_P(ChunkPathTest, DecryptingGivesBackWhatWasEncrypted) {
    constexpr int32_t chunkCount = 77;  // a group of every path, and a rest
    const XxteaKey key = RandomKey(random_.rng);
    const std::vector<uint32_t> original = RandomChunks(chunkCount, random_.rng);
    std::vector<uint32_t> v = original;
    Run(v, chunkCount, key, DirectionEncrypt);
    ASSERT_NE(v, original);
    Run(v, chunkCount, key, DirectionDecrypt);
    EXPECT_EQ(v, original);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, ChunkPathTest,
    testing::Values(PathCase{"Plain", ChunkPath::Plain}, PathCase{"Sse2", ChunkPath::Sse2},
                    PathCase{"Avx2", ChunkPath::Avx2}, PathCase{"Avx512", ChunkPath::Avx512},
                    PathCase{"Simd128", ChunkPath::Simd128}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The processor's own answer as the kernel reports it (the flags it enabled, the instruction
// sets' register state included), not through the rule under test. Only x86 has paths other
// than the plain one, and WebAssembly built with its SIMD, which an engine without it would
// not have loaded.
bool CpuHas(ChunkPath path) {
    if (path == ChunkPath::Plain) {
        return true;
    }
#if defined(__wasm_simd128__)
    if (path == ChunkPath::Simd128) {
        return true;
    }
#endif
#if defined(__x86_64__) || defined(__i386__)
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) != 0) {
            continue;
        }
        std::istringstream flags(line.substr(line.find(':') + 1));
        std::set<std::string> has{std::istream_iterator<std::string>(flags), {}};
        switch (path) {
            case ChunkPath::Sse2:
                return has.count("sse2") > 0;
            case ChunkPath::Avx2:
                return has.count("avx2") > 0;
            case ChunkPath::Avx512:
                return has.count("avx512f") > 0 && has.count("avx2") > 0;
            case ChunkPath::Plain:
                return true;
            case ChunkPath::Simd128:
                return false;
        }
    }
#endif
    return false;
}

TEST(ChunkDispatchTest, OffersExactlyThePathsTheProcessorHasAndPicksTheWidest) {
    const PathCase widestFirst[] = {{"Avx512", ChunkPath::Avx512},
                                    {"Avx2", ChunkPath::Avx2},
                                    {"Sse2", ChunkPath::Sse2},
                                    {"Simd128", ChunkPath::Simd128}};
    for (const auto& c : widestFirst) {
        EXPECT_EQ(ChunkPathAvailable(c.path), CpuHas(c.path)) << c.name;
    }
    EXPECT_TRUE(ChunkPathAvailable(ChunkPath::Plain));
    for (const auto& c : widestFirst) {
        if (CpuHas(c.path)) {
            EXPECT_EQ(BestChunkPath(), c.path) << "expected " << c.name;
            break;
        }
    }
}

// A path the processor lacks must not run its instructions (that would stop the program with
// an illegal instruction) but give the plain routine's words.
TEST(ChunkDispatchTest, APathTheProcessorLacksRunsThePlainRoutine) {
    std::vector<PathCase> lacking;
    for (const PathCase& c :
         {PathCase{"Avx2", ChunkPath::Avx2}, PathCase{"Avx512", ChunkPath::Avx512},
          PathCase{"Simd128", ChunkPath::Simd128}}) {
        if (!CpuHas(c.path)) {
            lacking.push_back(c);
        }
    }
    if (lacking.empty()) {
        GTEST_SKIP() << "this processor has every path";
    }
    TestRandom random;
    for (const PathCase& c : lacking) {
        SCOPED_TRACE(c.name);
        for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            constexpr int32_t chunkCount = 33;
            const XxteaKey key = RandomKey(random.rng);
            std::vector<uint32_t> actual = RandomChunks(chunkCount, random.rng);
            std::vector<uint32_t> expected = actual;
            ReferenceChunks(expected.data() + Front, chunkCount, key, direction);
            std::vector<uint32_t> scratch(ChunkScratchWords);
            XxteaTransformChunksOn(c.path, actual.data() + Front, chunkCount, key, direction,
                                   scratch.data());
            ASSERT_EQ(actual, expected);
        }
    }
}

// The entry that picks the path itself uses its own key, direction and scratch, never the
// engine's shared context.
TEST(ChunkDispatchTest, TheBestPathMatchesTheIndependentImplementation) {
    TestRandom random;
    constexpr int32_t chunkCount = 21;
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        const XxteaKey key = RandomKey(random.rng);
        const std::vector<uint32_t> original = RandomChunks(chunkCount, random.rng);
        std::vector<uint32_t> expected = original;
        ReferenceChunks(expected.data() + Front, chunkCount, key, direction);

        const XxteaKey otherKey = RandomKey(random.rng);
        CipherContext.Key = &otherKey;
        CipherContext.Direction =
            direction == DirectionEncrypt ? DirectionDecrypt : DirectionEncrypt;
        std::vector<uint32_t> scratch(ChunkScratchWords);
        std::vector<uint32_t> actual = original;
        XxteaTransformChunksKeyed(actual.data() + Front, chunkCount, key, direction,
                                  scratch.data());
        EXPECT_EQ(actual, expected);
    }
}

}  // namespace
