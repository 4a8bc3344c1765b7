// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The register types the lane kernel is written over, one per instruction set. A source sees
// those its compiler flags enable. In an unnamed namespace for the reason the kernel is.
// Members are forced inline and the transpose's loops unrolled so that the kernel's speed does
// not hang on the optimisation level: at -O2 a call or a rolled loop puts the registers in
// memory.

#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define HAVE_X86_REGISTERS 1
#else
#define HAVE_X86_REGISTERS 0
#endif

// GCC 12's AVX-512 header starts some results from a deliberately undefined register, which
// once inlined trips its own uninitialised-variable warnings.
#if !HAVE_X86_REGISTERS
#elif defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace {

#if HAVE_X86_REGISTERS
// SSE2, part of every x86-64 processor.
struct U32x4 {
    static constexpr int32_t Lanes = 4;
    __m128i v;

    [[gnu::always_inline]] static U32x4 Load(const uint32_t* p) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
    }
    [[gnu::always_inline]] void Store(uint32_t* p) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    [[gnu::always_inline]] static U32x4 Splat(uint32_t x) {
        return {_mm_set1_epi32(static_cast<int>(x))};
    }

    [[gnu::always_inline]] friend U32x4 operator+(U32x4 a, U32x4 b) {
        return {_mm_add_epi32(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x4 operator-(U32x4 a, U32x4 b) {
        return {_mm_sub_epi32(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x4 operator^(U32x4 a, U32x4 b) {
        return {_mm_xor_si128(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x4 operator<<(U32x4 a, int bits) {
        return {_mm_slli_epi32(a.v, bits)};
    }
    [[gnu::always_inline]] friend U32x4 operator>>(U32x4 a, int bits) {
        return {_mm_srli_epi32(a.v, bits)};
    }

    // Word c of row r becomes word r of row c.
    [[gnu::always_inline]] static void Transpose(U32x4 (&t)[4]) {
        const __m128i a = _mm_unpacklo_epi32(t[0].v, t[1].v);  // 00 10 01 11
        const __m128i b = _mm_unpacklo_epi32(t[2].v, t[3].v);  // 20 30 21 31
        const __m128i c = _mm_unpackhi_epi32(t[0].v, t[1].v);  // 02 12 03 13
        const __m128i d = _mm_unpackhi_epi32(t[2].v, t[3].v);  // 22 32 23 33
        t[0].v = _mm_unpacklo_epi64(a, b);
        t[1].v = _mm_unpackhi_epi64(a, b);
        t[2].v = _mm_unpacklo_epi64(c, d);
        t[3].v = _mm_unpackhi_epi64(c, d);
    }
};
#endif

#ifdef __wasm_simd128__
// WebAssembly's 128-bit SIMD: SSE2's shape, four words a register.
struct Simd128U32x4 {
    static constexpr int32_t Lanes = 4;
    v128_t v;

    [[gnu::always_inline]] static Simd128U32x4 Load(const uint32_t* p) {
        return {wasm_v128_load(p)};
    }
    [[gnu::always_inline]] void Store(uint32_t* p) const { wasm_v128_store(p, v); }
    [[gnu::always_inline]] static Simd128U32x4 Splat(uint32_t x) {
        return {wasm_i32x4_splat(static_cast<int32_t>(x))};
    }

    [[gnu::always_inline]] friend Simd128U32x4 operator+(Simd128U32x4 a, Simd128U32x4 b) {
        return {wasm_i32x4_add(a.v, b.v)};
    }
    [[gnu::always_inline]] friend Simd128U32x4 operator-(Simd128U32x4 a, Simd128U32x4 b) {
        return {wasm_i32x4_sub(a.v, b.v)};
    }
    [[gnu::always_inline]] friend Simd128U32x4 operator^(Simd128U32x4 a, Simd128U32x4 b) {
        return {wasm_v128_xor(a.v, b.v)};
    }
    [[gnu::always_inline]] friend Simd128U32x4 operator<<(Simd128U32x4 a, int bits) {
        return {wasm_i32x4_shl(a.v, static_cast<uint32_t>(bits))};
    }
    [[gnu::always_inline]] friend Simd128U32x4 operator>>(Simd128U32x4 a, int bits) {
        return {wasm_u32x4_shr(a.v, static_cast<uint32_t>(bits))};
    }

    // Word c of row r becomes word r of row c, with the shuffles SSE2's unpacks are.
    [[gnu::always_inline]] static void Transpose(Simd128U32x4 (&t)[4]) {
        const v128_t a = wasm_i32x4_shuffle(t[0].v, t[1].v, 0, 4, 1, 5);  // 00 10 01 11
        const v128_t b = wasm_i32x4_shuffle(t[2].v, t[3].v, 0, 4, 1, 5);  // 20 30 21 31
        const v128_t c = wasm_i32x4_shuffle(t[0].v, t[1].v, 2, 6, 3, 7);  // 02 12 03 13
        const v128_t d = wasm_i32x4_shuffle(t[2].v, t[3].v, 2, 6, 3, 7);  // 22 32 23 33
        t[0].v = wasm_i64x2_shuffle(a, b, 0, 2);
        t[1].v = wasm_i64x2_shuffle(a, b, 1, 3);
        t[2].v = wasm_i64x2_shuffle(c, d, 0, 2);
        t[3].v = wasm_i64x2_shuffle(c, d, 1, 3);
    }
};
#endif

#ifdef __AVX2__
struct U32x8 {
    static constexpr int32_t Lanes = 8;
    __m256i v;

    [[gnu::always_inline]] static U32x8 Load(const uint32_t* p) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
    [[gnu::always_inline]] void Store(uint32_t* p) const {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    [[gnu::always_inline]] static U32x8 Splat(uint32_t x) {
        return {_mm256_set1_epi32(static_cast<int>(x))};
    }

    [[gnu::always_inline]] friend U32x8 operator+(U32x8 a, U32x8 b) {
        return {_mm256_add_epi32(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x8 operator-(U32x8 a, U32x8 b) {
        return {_mm256_sub_epi32(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x8 operator^(U32x8 a, U32x8 b) {
        return {_mm256_xor_si256(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x8 operator<<(U32x8 a, int bits) {
        return {_mm256_slli_epi32(a.v, bits)};
    }
    [[gnu::always_inline]] friend U32x8 operator>>(U32x8 a, int bits) {
        return {_mm256_srli_epi32(a.v, bits)};
    }

    // Word c of row r becomes word r of row c: 4x4 transposes inside each 128-bit half, then
    // the halves of rows four apart are exchanged.
    [[gnu::always_inline]] static void Transpose(U32x8 (&t)[8]) {
        __m256i a[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; r += 2) {
            a[r] = _mm256_unpacklo_epi32(t[r].v, t[r + 1].v);
            a[r + 1] = _mm256_unpackhi_epi32(t[r].v, t[r + 1].v);
        }
        __m256i b[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; r += 4) {
            b[r] = _mm256_unpacklo_epi64(a[r], a[r + 2]);
            b[r + 1] = _mm256_unpackhi_epi64(a[r], a[r + 2]);
            b[r + 2] = _mm256_unpacklo_epi64(a[r + 1], a[r + 3]);
            b[r + 3] = _mm256_unpackhi_epi64(a[r + 1], a[r + 3]);
        }
#pragma GCC unroll 8
        for (int r = 0; r < 4; ++r) {
            t[r].v = _mm256_permute2x128_si256(b[r], b[r + 4], 0x20);
            t[r + 4].v = _mm256_permute2x128_si256(b[r], b[r + 4], 0x31);
        }
    }
};
#endif

#ifdef __AVX512F__
// No Transpose: U32x8's tiles move the words faster, as measured on AMD Zen 4 whose 512-bit
// shuffles take two passes, and on Zen 5 (see avx512.cpp).
struct U32x16 {
    static constexpr int32_t Lanes = 16;
    __m512i v;

    [[gnu::always_inline]] static U32x16 Load(const uint32_t* p) { return {_mm512_loadu_si512(p)}; }
    [[gnu::always_inline]] void Store(uint32_t* p) const { _mm512_storeu_si512(p, v); }
    [[gnu::always_inline]] static U32x16 Splat(uint32_t x) {
        return {_mm512_set1_epi32(static_cast<int>(x))};
    }

    [[gnu::always_inline]] friend U32x16 operator+(U32x16 a, U32x16 b) {
        return {_mm512_add_epi32(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x16 operator-(U32x16 a, U32x16 b) {
        return {_mm512_sub_epi32(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x16 operator^(U32x16 a, U32x16 b) {
        return {_mm512_xor_si512(a.v, b.v)};
    }
    [[gnu::always_inline]] friend U32x16 operator<<(U32x16 a, int bits) {
        return {_mm512_slli_epi32(a.v, static_cast<unsigned>(bits))};
    }
    [[gnu::always_inline]] friend U32x16 operator>>(U32x16 a, int bits) {
        return {_mm512_srli_epi32(a.v, static_cast<unsigned>(bits))};
    }
};
#endif

}  // namespace
