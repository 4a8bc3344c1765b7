// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The texts of a panel's four key fields as the core reads them, kept in the key memory.

#include <array>
#include <string_view>

#include "cipher/key_memory.h"

class QLineEdit;

// The texts of four key fields, in order, in the key memory; they stay alive while the core
// reads views of them and are wiped when they go. Each is copied once, from a conversion that
// is wiped, so no other copy is left behind.
class KeyFieldTexts {
  public:
    explicit KeyFieldTexts(const std::array<QLineEdit*, 4>& fields);  // throws KeyMemoryError

    std::array<std::string_view, 4> Views() const;

  private:
    std::array<SecretBytes, 4> texts_;
};
