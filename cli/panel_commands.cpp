// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/panel_commands.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <ostream>
#include <string>
#include <string_view>

#include "block/block_text.h"
#include "cli/command_options.h"
#include "numeric/field_at_fault.h"
#include "panels/math_panel.h"
#include "panels/messages.h"
#include "panels/vector_panel.h"
#include "text/conversion_error.h"
#include "text/decimal_separator.h"
#include "text/test_vectors.h"
#include "text/translation.h"

// Each row through the block path as the vector panel runs it: the row loaded as the panel
// loads it, its plaintext encrypted and judged as the panel judges it, and decrypted back.
int RunSelfTest(CommandStreams& io) {
    size_t width = 0;
    for (const TestVectorStruct& row : TestVectors) {
        width = std::max(width, row.Name.size());
    }
    int matches = 0;
    for (const TestVectorStruct& row : TestVectors) {
        std::string_view verdict = "FAILURE";
        try {
            const VectorRowTexts texts = LoadVectorRow(row);
            const std::array<std::string_view, 4> words{texts.Key.Words[0], texts.Key.Words[1],
                                                        texts.Key.Words[2], texts.Key.Words[3]};
            const std::string cipher = TransformHexBlock(texts.PlainText, words, DirectionEncrypt);
            if (TransformHexBlock(cipher, words, DirectionDecrypt) == texts.PlainText) {
                verdict = VectorVerdict(cipher, texts.ExpectedCiphertext);
            }
        } catch (const ConversionError&) {
            verdict = "FAILURE";
        }
        matches += verdict == "MATCH" ? 1 : 0;
        io.Out << row.Name << std::string(width - row.Name.size() + 2, ' ') << verdict << '\n';
    }
    io.Out << Formatted(Translated("%s of %s vectors match"),
                        {std::to_string(matches), std::to_string(TestVectorCount)})
           << '\n';
    return matches == TestVectorCount ? ExitSuccess : ExitFailed;
}

// What the math panel shows for x = X and y = Y. The decimal separator is the C library's for
// the environment's locale, '.' where that is not installed.
int RunCalc(const char* xText, const char* yText, CommandStreams& io) {
    // A locale that is not installed leaves the C locale, and its '.'.
    (void)std::setlocale(LC_ALL, "");
    const std::string separator = LocaleDecimalSeparator();
    try {
        io.Out << MathPanelResult(xText, yText, separator) << '\n';
        return ExitSuccess;
    } catch (const FieldError& e) {
        // A conversion's or the chain's error, as the window's error box words it.
        Message(io, ErrorBoxText(e.what()));
    }
    return ExitFailed;
}
