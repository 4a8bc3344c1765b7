// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// A block's way through XXTEA written out round by round, or step by step, in a fixed form
// meant to be compared line by line with another implementation's debug output. Every word is
// eight uppercase hexadecimal digits; counts and positions are decimal.
//
//   n=N q=Q delta=9E3779B9 key=K0 K1 K2 K3
//   round R sum=S e=E                          one per round, R = 1 to q in the order run
//     p=P k=I z=Z y=Y mx=M v=W                 steps only: one per step, in the order run
//     V0 V1 V2 V3 V4 V5 V6 V7                  the words after the round, 8 to a line
//
// S is the sum the round's steps use: after its addition when encrypting, before its
// subtraction when decrypting. I is the key word's index, (P AND 3) XOR E; W the new word at
// P. A block of fewer than two words runs no round: its trace is the head line with q=0.

#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"

enum class TraceDetail { Rounds, Steps };

// The trace of the bytes' whole words (little-endian, as TransformBlockBytes reads them)
// through XXTEA in `direction`, one line each ending in '\n'. More than BlockBufferBytes bytes
// do not fit: TooLongBlockError.
std::string TraceBlockBytes(std::string_view bytes, const XxteaKey& key, int32_t direction,
                            TraceDetail detail);
