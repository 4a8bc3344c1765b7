// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The built-in known-answer table of the block cipher: 20 rows, shown by name in the vector
// list, in this order. Texts are lowercase hexadecimal, two digits per byte in block order;
// every plaintext is a whole number of words, at least two.

#include <array>
#include <cstdint>
#include <string_view>

struct TestVectorStruct {
    std::string_view Name;
    std::array<uint32_t, 4> Key;  // k[0] first
    std::string_view PlainText;
    std::string_view CipherText;  // PlainText encrypted under Key
};

inline constexpr int TestVectorCount = 20;

// Row p of the vector list (1 to 20) is TestVectors[p - 1].
extern const std::array<TestVectorStruct, TestVectorCount> TestVectors;
