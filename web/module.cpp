// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's module: its exports are binding.h's, kept by the link's export list; this file
// only gives the executable its unit, so that the linker pulls the binding's library in.
#include "web/binding.h"

int main() {
    return 0;
}
