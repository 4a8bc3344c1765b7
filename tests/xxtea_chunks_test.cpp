#include "cipher/xxtea_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "cipher/xxtea.h"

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

class ChunkPathTest : public testing::TestWithParam<PathCase> {
  protected:
    void SetUp() override {
        if (!ChunkPathAvailable(GetParam().path)) {
            GTEST_SKIP() << "this processor lacks " << GetParam().name;
        }
        seed_ = std::random_device{}();
        rng_.seed(seed_);
    }

    uint32_t Word() { return static_cast<uint32_t>(rng_()); }

    // chunkCount chunks of random words between guard words.
    std::vector<uint32_t> RandomChunks(int32_t chunkCount) {
        std::vector<uint32_t> v(Front + static_cast<size_t>(chunkCount) * FileChunkWords + Back,
                                GuardWord);
        for (size_t i = Front; i < v.size() - Back; ++i) {
            v[i] = Word();
        }
        return v;
    }

    void Run(std::vector<uint32_t>& v, int32_t chunkCount) {
        XxteaTransformChunksWith(GetParam().path, v.data() + Front, chunkCount);
    }

    unsigned seed_ = 0;
    std::mt19937 rng_;
};

// Counts on both sides of every path's register width (4, 8, 16 chunks) and group size (8,
// 16, 32): whole groups, and rests that fit one register or need a whole group.
const int32_t ChunkCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 48, 49};

TEST_P(ChunkPathTest, EqualsThePlainRoutineChunkByChunk) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    // Every direction but 1 decrypts.
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt, -1}) {
        for (int32_t chunkCount : ChunkCounts) {
            SCOPED_TRACE("direction " + std::to_string(direction) + ", " +
                         std::to_string(chunkCount) + " chunks");
            const XxteaKey key{Word(), Word(), Word(), Word()};
            CipherContext.Key = &key;
            CipherContext.Direction = direction;
            std::vector<uint32_t> actual = RandomChunks(chunkCount);
            std::vector<uint32_t> expected = actual;
            for (int32_t c = 0; c < chunkCount; ++c) {
                XxteaTransform(expected.data() + Front + static_cast<size_t>(c) * FileChunkWords,
                               FileChunkWords);
            }
            Run(actual, chunkCount);
            // Also compares the guard words, which must keep their value.
            ASSERT_EQ(actual, expected);
        }
    }
}

TEST_P(ChunkPathTest, DecryptingGivesBackWhatWasEncrypted) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    constexpr int32_t chunkCount = 37;
    const XxteaKey key{Word(), Word(), Word(), Word()};
    CipherContext.Key = &key;
    const std::vector<uint32_t> original = RandomChunks(chunkCount);
    std::vector<uint32_t> v = original;
    CipherContext.Direction = DirectionEncrypt;
    Run(v, chunkCount);
    ASSERT_NE(v, original);
    CipherContext.Direction = DirectionDecrypt;
    Run(v, chunkCount);
    EXPECT_EQ(v, original);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, ChunkPathTest,
    testing::Values(PathCase{"Plain", ChunkPath::Plain}, PathCase{"Sse2", ChunkPath::Sse2},
                    PathCase{"Avx2", ChunkPath::Avx2}, PathCase{"Avx512", ChunkPath::Avx512}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(XxteaTransformChunksTest, TakesAnAvailablePathAndMatchesThePlainRoutine) {
    EXPECT_TRUE(ChunkPathAvailable(BestChunkPath()));
    const XxteaKey key{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
    CipherContext.Key = &key;
    CipherContext.Direction = DirectionEncrypt;
    std::vector<uint32_t> actual(static_cast<size_t>(21) * FileChunkWords);
    for (size_t i = 0; i < actual.size(); ++i) {
        actual[i] = static_cast<uint32_t>(i * 0x9E3779B1u);
    }
    std::vector<uint32_t> expected = actual;
    XxteaTransformChunksWith(ChunkPath::Plain, expected.data(), 21);
    XxteaTransformChunks(actual.data(), 21);
    EXPECT_EQ(actual, expected);
}

}  // namespace
