// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The vector panel's rules, which the window's panel and the command line's self-test both
// show: a known-answer row as the panel loads it, and the verdict on an encryption.

#include <array>
#include <string>
#include <string_view>

#include "block/block_text.h"
#include "text/test_vectors.h"

// A known-answer row as the vector panel loads it: the key as bytes and as words, the
// plaintext and the expected ciphertext in uppercase.
struct VectorRowTexts {
    KeyTexts Key;
    std::string PlainText;
    std::string ExpectedCiphertext;
};
VectorRowTexts LoadVectorRow(const TestVectorStruct& row);

// The verdict on an encryption while a vector is armed: "MATCH" when the ciphertext is the
// expected one exactly, else "FAILURE".
std::string_view VectorVerdict(std::string_view ciphertext, std::string_view expected);

// What "Vector Test" locks while it is checked, by the form's control names: the block key
// fields and both texts become read-only, and "<<Decrypt Block" is disabled, so that an armed
// vector's key and plaintext stay as loaded.
inline constexpr std::array<std::string_view, 6> VectorTestReadOnly{
    "edKey1", "edKey2", "edKey3", "edKey4", "memoPlainText", "memoCiphertext"};
inline constexpr std::array<std::string_view, 1> VectorTestDisabled{"btDecBlock"};
