#pragma once
// Clearing memory that held a key or plaintext. A plain memset before the memory is freed or
// goes out of scope is a dead store the optimiser may drop; explicit_bzero is never dropped.

#include <string.h>

#include <cstddef>

inline void SecureWipe(void* memory, size_t size) {
    explicit_bzero(memory, size);
}
