// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The messages every face words the same: the error box's text and the sentence about bytes a
// file job left as they were.

#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"

// The error box's text for an error's message: a full stop is added unless the message ends
// in one (or in a character that sorts before it, such as "!").
std::string ErrorBoxText(std::string message);

// What a job left untransformed, as a sentence without its full stop, or "" when it left
// nothing: a whole input of 1 to 4 bytes ("<subject> is not encrypted: a file of 1 to 4 bytes
// is written as it is"), or a last piece ("the last 3 bytes are not encrypted: ..."), which a
// caller puts after the input's name or capitalises.
std::string UntransformedSentence(const FileJobReport& report, std::string_view subject,
                                  int32_t direction);
