// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Throughput of the plain block routine against the multi-chunk paths, in both directions,
// also in cycles per byte at the core's clock measured before and after each benchmark.
// Compare paths by the ratios of one run; absolute figures move with the machine's load.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/core_clock.h"
#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/xxtea.h"

namespace {

// 1 MiB in cache: a group of the widest path, several of the others.
constexpr int32_t BenchChunks = 64;

const XxteaKey BenchKey{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

std::vector<uint32_t> RandomWords(size_t n) {
    std::mt19937 rng(12345);
    std::vector<uint32_t> v(n);
    for (auto& w : v) {
        w = static_cast<uint32_t>(rng());
    }
    return v;
}

void SetContext(int32_t direction) {
    CipherContext.Key = &BenchKey;
    CipherContext.Direction = direction;
}

// The block transformed again and again: the data stays random, and its value is irrelevant.
void BM_XxteaTransform(benchmark::State& state, int32_t direction) {
    SetContext(direction);
    std::vector<uint32_t> block = RandomWords(FileChunkWords);
    for (auto _ : state) {
        XxteaTransform(block.data(), FileChunkWords);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FileChunkSize);
}

void BM_XxteaTransformChunks(benchmark::State& state, ChunkPath path, int32_t direction) {
    std::vector<uint32_t> words = RandomWords(static_cast<size_t>(BenchChunks) * FileChunkWords);
    std::vector<uint32_t> scratch(ChunkScratchWords);
    const double hzBefore = MeasureCoreHz();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        XxteaTransformChunksOn(path, words.data(), BenchChunks, BenchKey, direction,
                               scratch.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double hz = (hzBefore + MeasureCoreHz()) / 2;
    const int64_t bytes = state.iterations() * int64_t{BenchChunks} * FileChunkSize;
    state.SetBytesProcessed(bytes);
    state.counters["GHz"] = hz / 1e9;
    if (hz > 0 && bytes > 0) {
        state.counters["cycles/B"] = took.count() * hz / static_cast<double>(bytes);
    }
}

const std::pair<const char*, int32_t> Directions[] = {{"encrypt", DirectionEncrypt},
                                                      {"decrypt", DirectionDecrypt}};

const std::pair<const char*, ChunkPath> Paths[] = {{"Plain", ChunkPath::Plain},
                                                   {"Sse2", ChunkPath::Sse2},
                                                   {"Avx2", ChunkPath::Avx2},
                                                   {"Avx512", ChunkPath::Avx512}};

// Registered at start-up so that only the paths this processor has appear.
const bool Registered = [] {
    for (const auto& [direction, value] : Directions) {
        benchmark::RegisterBenchmark((std::string("XxteaTransform/block/") + direction).c_str(),
                                     BM_XxteaTransform, value);
    }
    for (const auto& [path, id] : Paths) {
        if (!ChunkPathAvailable(id)) {
            continue;
        }
        for (const auto& [direction, value] : Directions) {
            benchmark::RegisterBenchmark(
                (std::string("XxteaTransformChunks/") + path + "/" + direction).c_str(),
                BM_XxteaTransformChunks, id, value);
        }
    }
    return true;
}();

}  // namespace
