#pragma once
// What the window's panels and the command line both show, written once so that both faces
// say the same: each function here is called by the window's form and by the command line.

#include <cstdint>
#include <string>
#include <string_view>

#include "block/block_text.h"
#include "cipher/xxtea.h"
#include "text/test_vectors.h"

// The math panel's result text for the texts of x and y: x read in the extended format with
// `separator` and rounded to double, y read as a signed 64-bit integer, sin(x^2 / y) by its
// chain of roundings, then formatted. Throws ConversionError for a text that is no number and
// ArithmeticError for the chain's errors.
std::string MathPanelResult(std::string_view xText, std::string_view yText,
                            std::string_view separator);

// The error box's text for an error's message: a full stop is added unless the message ends
// in one (or in a character that sorts before it, such as "!").
std::string ErrorBoxText(std::string message);

// A known-answer row as the vector panel loads it: the key as bytes and as words, the
// plaintext and the expected ciphertext in uppercase.
struct VectorRowTexts {
    KeyTexts Key;
    std::string PlainText;
    std::string ExpectedCiphertext;
};
VectorRowTexts LoadVectorRow(const TestVectorStruct& row);

// The verdict on an encryption while a vector is armed: "MATCH" when the ciphertext is the
// expected one exactly, else "FAILURE".
std::string_view VectorVerdict(std::string_view ciphertext, std::string_view expected);

// What a job left untransformed, as a sentence without its full stop, or "" when it left
// nothing: a whole input of 1 to 4 bytes ("<subject> is not encrypted: a file of 1 to 4 bytes
// is written as it is"), or a last piece ("the last 3 bytes are not encrypted: ..."), which a
// caller puts after the input's name or capitalises.
std::string UntransformedSentence(const FileJobReport& report, std::string_view subject,
                                  int32_t direction);
