// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The lane kernel behind every SIMD chunk path, written once over a small register type V
// (see registers.h): V::Lanes words per register, V::Load and V::Store (unaligned),
// V::Splat, +, -, ^ and shifts; the type that copies chunks into lane order also has
// Transpose, of a square tile of Lanes registers.
// Included only by the per-instruction-set sources. Everything here sits in an unnamed
// namespace so that each of them gets its own copy compiled for its own instruction set; a
// shared inline copy could be merged by the linker into code the processor cannot run.

#include <cstddef>
#include <cstdint>

#include "cipher/chunks/paths.h"
#include "cipher/xxtea_mix.h"

namespace {

constexpr int32_t ChunkRounds = XxteaRounds(FileChunkWords);
// The cyclic neighbours of a word are found with a mask rather than a branch; in unsigned
// arithmetic, word -1 is then word FileChunkWords - 1.
static_assert((FileChunkWords & (FileChunkWords - 1)) == 0, "chunk size must be a power of two");

// Lane order: each register of a group has a block of FileChunkWords rows of V::Lanes words, row
// i holding word i of that register's chunks, so that each step of the chain is one load and
// one store per register. Separate blocks rather than one wide row per word keep the copies
// into and out of lane order on fewer cache lines at a time.
template <class V>
constexpr size_t BlockWords = size_t{FileChunkWords} * V::Lanes;

// Count registers side by side, each in its own block. A lone register runs at the speed of
// the cipher's serial dependency, like the plain loop; several independent ones per step
// keep the vector units busy while one waits: each step is a chain of five dependent
// operations.
// Measured on AMD Zen 5, 1 MiB in cache: 4 AVX-512 registers 0.52 cycles/byte (2: 0.68), the
// steps alone 0.31 against XXTEA's bound of 0.28; the copies into lane order are the rest.
// Every member is forced inline and every loop over the parts unrolled, whatever the
// optimisation level: a part indexed by a loop counter, or a value passed to a call, lives in
// memory, and each step of the serial chain then waits on a store and a load.
template <class V, int Count>
struct Registers {
    static constexpr int32_t Lanes = V::Lanes * Count;
    static constexpr int32_t RowWords = V::Lanes;
    V part[Count];

    // p is a row of the first block.
    [[gnu::always_inline]] static Registers Load(const uint32_t* p) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = V::Load(p + i * BlockWords<V>);
        }
        return r;
    }
    [[gnu::always_inline]] void Store(uint32_t* p) const {
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            part[i].Store(p + i * BlockWords<V>);
        }
    }
    [[gnu::always_inline]] static Registers Splat(uint32_t x) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = V::Splat(x);
        }
        return r;
    }

    [[gnu::always_inline]] friend Registers operator+(const Registers& a, const Registers& b) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = a.part[i] + b.part[i];
        }
        return r;
    }
    [[gnu::always_inline]] friend Registers operator-(const Registers& a, const Registers& b) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = a.part[i] - b.part[i];
        }
        return r;
    }
    [[gnu::always_inline]] friend Registers operator^(const Registers& a, const Registers& b) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = a.part[i] ^ b.part[i];
        }
        return r;
    }
    [[gnu::always_inline]] friend Registers operator<<(const Registers& a, int bits) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = a.part[i] << bits;
        }
        return r;
    }
    [[gnu::always_inline]] friend Registers operator>>(const Registers& a, int bits) {
        Registers r;
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            r.part[i] = a.part[i] >> bits;
        }
        return r;
    }
};

// word(i) is row i of the first block, i taken cyclically. The steps go four at a time so
// that the key word of each, k[p % 4] = key[(p & 3) ^ e], is known without index arithmetic.
template <class L>
void EncryptLanes(uint32_t* lanes, const uint32_t* key) {
    auto word = [lanes](uint32_t i) { return lanes + size_t{i % FileChunkWords} * L::RowWords; };
    uint32_t sum = 0;
    L z = L::Load(word(FileChunkWords - 1));
    for (int32_t round = 0; round < ChunkRounds; ++round) {
        sum += XxteaDelta;
        const uint32_t e = (sum >> 2) & 3;
        const L s = L::Splat(sum);
        const L k[4] = {L::Splat(key[0 ^ e]), L::Splat(key[1 ^ e]), L::Splat(key[2 ^ e]),
                        L::Splat(key[3 ^ e])};
        L current = L::Load(word(0));
        for (uint32_t p = 0; p < FileChunkWords; p += 4) {
#pragma GCC unroll 4
            for (uint32_t j = 0; j < 4; ++j) {
                // At the last word this reloads word 0, already updated in this round.
                const L y = L::Load(word(p + j + 1));
                z = current + XxteaMx(z, y, s, k[j]);
                z.Store(word(p + j));
                current = y;
            }
        }
    }
}

template <class L>
void DecryptLanes(uint32_t* lanes, const uint32_t* key) {
    auto word = [lanes](uint32_t i) { return lanes + size_t{i % FileChunkWords} * L::RowWords; };
    uint32_t sum = static_cast<uint32_t>(ChunkRounds) * XxteaDelta;
    L y = L::Load(word(0));
    for (int32_t round = 0; round < ChunkRounds; ++round) {
        const uint32_t e = (sum >> 2) & 3;
        const L s = L::Splat(sum);
        const L k[4] = {L::Splat(key[0 ^ e]), L::Splat(key[1 ^ e]), L::Splat(key[2 ^ e]),
                        L::Splat(key[3 ^ e])};
        L current = L::Load(word(FileChunkWords - 1));
        for (uint32_t p = FileChunkWords; p > 0; p -= 4) {
#pragma GCC unroll 4
            for (uint32_t j = 1; j <= 4; ++j) {
                const uint32_t at = p - j;  // at % 4 == 4 - j, as p is a multiple of 4
                // At word 0 this reloads the last word, already updated in this round.
                const L z = L::Load(word(at - 1));
                y = current - XxteaMx(z, y, s, k[4 - j]);
                y.Store(word(at));
                current = z;
            }
        }
        sum -= XxteaDelta;
    }
}

// The copies into lane order and back, in square tiles of Tile::Lanes chunks by as many
// words. Each pass walks one tile's worth of chunks from start to end, reading or writing
// every cache line of them whole: the chunks lie 16 KiB apart, so their lines compete for
// the same few cache sets, and few streams at a time keep the prefetchers on track.
// Tiles past `used` are skipped; the lanes past `used` in the last tile read chunk 0 again
// and are never written back. The loops over a tile run a fixed few times and are unrolled in
// full, so that the tile is held in registers rather than on the stack.
// Other ways measured slower on Zen 5 (AVX-512, the whole transform, cycles/byte against these
// tiles' 0.54): 512-bit tiles 0.68; tiles transposed in place, without scratch, 0.57 in 1 KiB
// runs and 4.5 in lines 16 KiB apart; the copies folded into the first and last rounds 1.0;
// gathers and scatters 4.0.
constexpr int32_t LineWords = 64 / sizeof(uint32_t);

template <class V, class Tile>
void ToLaneOrder(uint32_t* const* chunks, uint32_t* lanes, int32_t used) {
    constexpr int32_t W = Tile::Lanes;
    constexpr int32_t Across = LineWords / W;
    for (int32_t c = 0; c < used; c += W) {
        uint32_t* column = lanes + c / V::Lanes * BlockWords<V> + c % V::Lanes;
        for (int32_t i = 0; i < FileChunkWords; i += LineWords) {
            Tile tile[Across][W];
#pragma GCC unroll 16
            for (int32_t r = 0; r < W; ++r) {
#pragma GCC unroll 16
                for (int32_t t = 0; t < Across; ++t) {
                    const int32_t at = i + t * W;
                    tile[t][r] = Tile::Load(chunks[c + r] + at);
                }
            }
#pragma GCC unroll 16
            for (int32_t t = 0; t < Across; ++t) {
                Tile::Transpose(tile[t]);
#pragma GCC unroll 16
                for (int32_t r = 0; r < W; ++r) {
                    tile[t][r].Store(column + static_cast<size_t>(i + t * W + r) * V::Lanes);
                }
            }
        }
    }
}

template <class V, class Tile>
void FromLaneOrder(const uint32_t* lanes, uint32_t* const* chunks, int32_t used) {
    constexpr int32_t W = Tile::Lanes;
    constexpr int32_t Across = LineWords / W;
    for (int32_t c = 0; c < used; c += W) {
        const uint32_t* column = lanes + c / V::Lanes * BlockWords<V> + c % V::Lanes;
        for (int32_t i = 0; i < FileChunkWords; i += LineWords) {
            Tile tile[Across][W];
#pragma GCC unroll 16
            for (int32_t t = 0; t < Across; ++t) {
#pragma GCC unroll 16
                for (int32_t r = 0; r < W; ++r) {
                    tile[t][r] = Tile::Load(column + static_cast<size_t>(i + t * W + r) * V::Lanes);
                }
                Tile::Transpose(tile[t]);
            }
            // A test per row rather than a shorter loop: with a fixed count the tile's
            // indices are constants, and it stays in registers.
#pragma GCC unroll 16
            for (int32_t r = 0; r < W; ++r) {
                if (c + r < used) {
#pragma GCC unroll 16
                    for (int32_t t = 0; t < Across; ++t) {
                        const int32_t at = i + t * W;
                        tile[t][r].Store(chunks[c + r] + at);
                    }
                }
            }
        }
    }
}

// Transforms the `used` chunks from `first` on as one group of Count registers.
template <class V, int Count, class Tile>
// NOLINTNEXTLINE(readability-non-const-parameter): written through `chunks`, not seen there
void TransformGroup(uint32_t* first, int32_t used, const uint32_t* key, bool encrypt,
                    uint32_t* scratch) {
    using L = Registers<V, Count>;
    static_assert(L::Lanes <= ChunkGroupSize, "scratch holds too few lanes");
    static_assert(V::Lanes % Tile::Lanes == 0 && LineWords % Tile::Lanes == 0);
    uint32_t* chunks[L::Lanes];
    for (int32_t j = 0; j < L::Lanes; ++j) {
        chunks[j] = first + static_cast<size_t>(j < used ? j : 0) * FileChunkWords;
    }
    ToLaneOrder<V, Tile>(chunks, scratch, used);
    if (encrypt) {
        EncryptLanes<L>(scratch, key);
    } else {
        DecryptLanes<L>(scratch, key);
    }
    FromLaneOrder<V, Tile>(scratch, chunks, used);
}

// Whole groups of Count registers of V, then one group for the rest. A partial group costs
// about what a full one of its shape does, so a rest that fits one register gets one.
// Tile is the register the copies into lane order use; the widest is not always the fastest.
template <class V, int Count, class Tile = V>
void TransformChunksIn(uint32_t* words, int32_t chunkCount, const uint32_t* key, bool encrypt,
                       uint32_t* scratch) {
    constexpr int32_t Wide = V::Lanes * Count;
    for (; chunkCount >= Wide; chunkCount -= Wide) {
        TransformGroup<V, Count, Tile>(words, Wide, key, encrypt, scratch);
        words += static_cast<size_t>(Wide) * FileChunkWords;
    }
    if (chunkCount > V::Lanes) {
        TransformGroup<V, Count, Tile>(words, chunkCount, key, encrypt, scratch);
    } else if (chunkCount > 0) {
        TransformGroup<V, 1, Tile>(words, chunkCount, key, encrypt, scratch);
    }
}

}  // namespace
