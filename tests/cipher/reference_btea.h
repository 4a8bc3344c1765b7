// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// An XXTEA the product does not contain (Crypto++'s BTEA), to check the engine against.

#include <cstdint>

#include "cipher/xxtea.h"

// Transforms words[0..n-1] (n >= 2) in place, in the engine's word order and meaning.
void ReferenceXxtea(uint32_t* words, int32_t n, const XxteaKey& key, bool encrypt);
