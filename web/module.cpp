// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's module has no entry: its exports are binding.h's, which the link's export list
// pulls in from the binding's library. This unit only gives the executable a source.
#include "web/binding.h"
