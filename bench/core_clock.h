// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The core's clock as the benchmarks measure it, in the same run as the code they time: a
// turbo clock moves with the load and the temperature, so a figure in cycles per byte needs
// the clock of its own moment. A chain of dependent adds in inline assembly, which the
// compiler cannot fold or reorder, takes one cycle per add on every current x86 and Arm core.
// In WebAssembly the adds are i32.add of a value the engine cannot know (read through a
// volatile), whose sum is kept, which the engine's optimizing tier compiles to one add each:
// under node on x86-64 the chain gave the native chain's clock. Its baseline tier, which runs
// a function until the optimized code is ready, takes longer: a benchmark warms up first.

#include <chrono>
#include <cstdint>

#define XXTEA_WASM_ADD "local.get %0\nlocal.get %1\ni32.add\nlocal.set %0\n"

// One chain's cycles per second, or 0 where there is no chain for this processor.
inline double TimeAddChain() {
#if defined(__wasm__)
    constexpr uint32_t Passes = 200'000;
    constexpr int AddsPerPass = 10;
    volatile uint32_t one = 1;
    const uint32_t step = one;
    uint32_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t pass = 0; pass < Passes; ++pass) {
        asm volatile(XXTEA_WASM_ADD XXTEA_WASM_ADD XXTEA_WASM_ADD XXTEA_WASM_ADD XXTEA_WASM_ADD
                         XXTEA_WASM_ADD XXTEA_WASM_ADD XXTEA_WASM_ADD XXTEA_WASM_ADD XXTEA_WASM_ADD
                     : "+r"(sum)
                     : "r"(step));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    one = sum;  // kept, or the engine's optimizer drops the chain
    return static_cast<double>(Passes * AddsPerPass) / took.count();
#elif defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
    constexpr uintptr_t Passes = 200'000;
    constexpr int AddsPerPass = 10;
    uintptr_t counter = Passes;  // register-sized on 32-bit builds too
    uintptr_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
#if defined(__aarch64__)
    asm volatile(
        "1:\n"
        ".rept 10\n"
        "add %[sum], %[sum], #1\n"
        ".endr\n"
        "subs %[counter], %[counter], #1\n"
        "b.ne 1b\n"
        : [sum] "+r"(sum), [counter] "+r"(counter)
        :
        : "cc");
#else
    asm volatile(
        "1:\n"
        ".rept 10\n"
        "add $1, %[sum]\n"
        ".endr\n"
        "dec %[counter]\n"
        "jnz 1b\n"
        : [sum] "+r"(sum), [counter] "+r"(counter));
#endif
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return static_cast<double>(Passes * AddsPerPass) / took.count();
#else
    return 0;
#endif
}

// Cycles per second: the fastest of a few short chains, since a chain the thread was taken off
// its core during only seems slower.
inline double MeasureCoreHz() {
    double best = 0;
    for (int i = 0; i < 7; ++i) {
        const double hz = TimeAddChain();
        best = hz > best ? hz : best;
    }
    return best;
}
