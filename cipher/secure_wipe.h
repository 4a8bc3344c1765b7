// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Clearing memory that held a key or plaintext. A plain memset before the memory is freed or
// goes out of scope is a dead store the optimiser may drop; explicit_bzero is never dropped.

#include <string.h>

#include <cstddef>

inline void SecureWipe(void* memory, size_t size) {
    explicit_bzero(memory, size);
}

// Clears `Bytes` of the stack below the caller, where the frames of the calls it made just
// lay: copies of key words that registers spilled there (every frame of an unoptimised build)
// go with them. Out of line, so that the area is below the caller's frame, not in it.
template <size_t Bytes>
[[gnu::noinline]] void WipeStackBelow() {
    unsigned char area[Bytes];
    SecureWipe(area, sizeof(area));
}
