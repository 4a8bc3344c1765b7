// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// XXTEA's mixing term, written once for the plain routine (W = uint32_t) and the chunk lanes
// (W = a register of words side by side, with +, ^ and shifts lane by lane).
// In an unnamed namespace so that each source compiled for a wider instruction set keeps its
// own copy: a shared inline one could be merged by the linker into code a processor cannot run.

namespace {

// The term added to the word at position p: z is the word before it in the cyclic block, y the
// word after it, and k the key word of the step, key[(p & 3) ^ e]. Forced inline because it is
// the body of the serial chain: a call per step, its arguments passed in memory, costs more
// than the step itself.
template <class W>
[[gnu::always_inline]] inline W XxteaMx(W z, W y, W sum, W k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k ^ z));
}

}  // namespace
