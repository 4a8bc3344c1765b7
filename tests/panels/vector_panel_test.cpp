// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The vector panel's rules both faces show: the rows as the panel loads them and the verdict.

#include "panels/vector_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// Every row loaded as the panel loads it encrypts to its expected text, and only that text is
// a match.
TEST(VectorPanelTest, EveryVectorRowMatchesItsExpectedCiphertext) {
    for (const TestVectorStruct& row : TestVectors) {
        SCOPED_TRACE(row.Name);
        const VectorRowTexts texts = LoadVectorRow(row);
        const std::array<std::string_view, 4> words{texts.Key.Words[0], texts.Key.Words[1],
                                                    texts.Key.Words[2], texts.Key.Words[3]};
        const std::string cipher = TransformHexBlock(texts.PlainText, words, DirectionEncrypt);
        EXPECT_EQ(VectorVerdict(cipher, texts.ExpectedCiphertext), "MATCH");
        EXPECT_EQ(VectorVerdict(cipher + "00", texts.ExpectedCiphertext), "FAILURE");
        EXPECT_EQ(texts.PlainText.find_first_of("abcdef"), std::string::npos);
    }
}

}  // namespace
