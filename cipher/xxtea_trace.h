// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// XXTEA's rounds one step at a time, for showing how a block got to its result. A routine of
// its own beside the cipher's, so that the cipher and the chunk kernels carry no hook that
// could slow them; it runs the same steps with the same mixing term (xxtea_mix.h).

#include <cstdint>

#include "cipher/xxtea.h"

// One step: the word at position P gets MX added (encrypting) or subtracted (decrypting).
struct XxteaTraceStep {
    uint32_t P;         // the position changed
    uint32_t KeyIndex;  // (P AND 3) XOR e: the key word the step reads
    uint32_t Z;         // the word before P in the cyclic block, as MX read it
    uint32_t Y;         // the word after P, as MX read it
    uint32_t Mx;        // the mixing term
    uint32_t Word;      // the new word at P
};

// What a trace is told, in the order the cipher runs.
class XxteaTraceObserver {
  public:
    virtual ~XxteaTraceObserver() = default;
    // Round `round` (1 to q in the order run) starts: `sum` is the sum its steps use (after
    // the round's addition when encrypting, before its subtraction when decrypting).
    virtual void RoundBegins(int32_t round, uint32_t sum, uint32_t e) = 0;
    virtual void Step(const XxteaTraceStep& step) = 0;
    // The round's steps are done: words[0..n-1] as they are after it.
    virtual void RoundEnds(const uint32_t* words, int32_t n) = 0;
};

// XxteaTransformWith on words[0..n-1], telling `observer` every round and step. Leaves the
// words as the cipher does; fewer than two words are left unchanged and nothing is told.
void XxteaTrace(uint32_t* words, int32_t n, const XxteaKey& key, int32_t direction,
                XxteaTraceObserver& observer);
