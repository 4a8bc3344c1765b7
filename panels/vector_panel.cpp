// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/vector_panel.h"

#include "text/characters.h"

// Puts a row's texts in uppercase, the form the verdict's plain string comparison relies on.
VectorRowTexts LoadVectorRow(const TestVectorStruct& row) {
    return {FormatKey(row.Key), UpperCase(row.PlainText), UpperCase(row.CipherText)};
}

std::string_view VectorVerdict(std::string_view ciphertext, std::string_view expected) {
    // Case and blanks count: "0fe6" against "0FE6" gives "FAILURE".
    return ciphertext == expected ? "MATCH" : "FAILURE";
}
