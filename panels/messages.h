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

// What a face says when a file job has ended: "Success!", "Failure!" or "Cancelled." and the
// note under it. After success: what was written (`outputShown`, the output as the face names
// it, quoted by `quote`, and its size), with the sentence about untransformed bytes on a line
// of its own; after a failure: `failure` (FileJobFailureText's words) as a sentence; nothing
// after a cancel.
struct FileJobOutcomeText {
    std::string Text;
    std::string Note;
};
FileJobOutcomeText FileJobOutcomeTexts(const FileJobReport& report, std::string_view outputShown,
                                       const std::string& failure, int32_t direction,
                                       NameQuoting quote);

// "Encrypting 'a.txt' into 'a.txt.enc'" over "12.5 of 100.0 MiB": the input's and the
// output's names without their folders, quoted by `quote`, the bytes read so far and the
// input's size.
std::string FileJobProgressLines(std::string_view inputFileName, std::string_view outputFileName,
                                 int32_t direction, uint64_t done, uint64_t total,
                                 NameQuoting quote);
