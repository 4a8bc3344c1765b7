// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The chunk paths this build and processor have, each on one core with one group of 64 chunks
// (1 MiB) in cache, both directions, in cycles per byte at the core's clock measured just
// before and after each path's runs (core_clock.h). Built natively and for WebAssembly, which
// node runs, so that a path of one compares with a path of the other on the same core
// (scripts/wasm-bench.sh). The paths take turns round by round; a round's figure is the best
// of a few calls, and the medians of the rounds are printed.
//
// Usage: xxtea_chunk_bench [--rounds N] [--path NAME]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bench/core_clock.h"
#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/xxtea.h"

namespace {

const XxteaKey BenchKey = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210};
uint32_t Words[size_t{FileChunkWords} * ChunkGroupSize];
uint32_t Scratch[ChunkScratchWords];

struct NamedPath {
    const char* name;
    ChunkPath path;
};
constexpr NamedPath Paths[] = {{"Plain", ChunkPath::Plain},
                               {"Sse2", ChunkPath::Sse2},
                               {"Avx2", ChunkPath::Avx2},
                               {"Avx512", ChunkPath::Avx512},
                               {"Simd128", ChunkPath::Simd128}};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct PathRuns {
    NamedPath path;
    std::vector<double> seconds = {};
    std::vector<double> hz = {};
};

void RunRound(PathRuns& r) {
    const double hzBefore = MeasureCoreHz();
    double best = 1e9;
    for (int sample = 0; sample < 4; ++sample) {
        const auto start = std::chrono::steady_clock::now();
        for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            XxteaTransformChunksOn(r.path.path, Words, ChunkGroupSize, BenchKey, direction,
                                   Scratch);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    r.hz.push_back((hzBefore + MeasureCoreHz()) / 2);
    r.seconds.push_back(best);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--path") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--path NAME]\n", argv[0]);
            return 2;
        }
    }
    for (size_t i = 0; i < std::size(Words); ++i) {
        Words[i] = static_cast<uint32_t>(i * 2654435761U);
    }
    std::vector<PathRuns> runs;
    for (const NamedPath& p : Paths) {
        if (ChunkPathAvailable(p.path) && (only == nullptr || std::strcmp(only, p.name) == 0)) {
            runs.push_back({p});
        }
    }
    if (runs.empty()) {
        std::fprintf(stderr, "no such path here: %s\n", only != nullptr ? only : "");
        return 1;
    }
    // A round not counted: a JIT (node's, for WebAssembly) first runs quick baseline code
    // until its optimized code is ready.
    for (int warm = 0; warm < 3; ++warm) {
        for (PathRuns& r : runs) {
            RunRound(r);
            r.seconds.clear();
            r.hz.clear();
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (PathRuns& r : runs) {
            RunRound(r);
        }
    }
    constexpr double Bytes = 2.0 * sizeof(Words);  // each direction once
    std::printf("path       GB/s    GHz  cycles/byte  (1 MiB in cache, %d rounds)\n", rounds);
    for (const PathRuns& r : runs) {
        std::vector<double> cycles;
        for (size_t i = 0; i < r.seconds.size(); ++i) {
            cycles.push_back(r.seconds[i] * r.hz[i] / Bytes);
        }
        std::printf("%-8s %6.2f %6.2f %12.3f\n", r.path.name, Bytes / Median(r.seconds) / 1e9,
                    Median(r.hz) / 1e9, Median(cycles));
    }
    return 0;
}
