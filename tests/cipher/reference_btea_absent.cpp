// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The reference cipher's stand-in for targets without Crypto++: a test that calls it fails.

#include <gtest/gtest.h>

#include "tests/cipher/reference_btea.h"

void ReferenceXxtea(uint32_t*, int32_t, const XxteaKey&, bool) {
    ADD_FAILURE() << "this build has no reference cipher (Crypto++ is not installed for it)";
}
