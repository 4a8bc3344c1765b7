// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/messages.h"

#include "text/translation.h"

std::string ErrorBoxText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

// A last piece of 1 to 4 bytes is one word, and XXTEA leaves a block of one word as it is.
std::string UntransformedSentence(const FileJobReport& report, std::string_view subject,
                                  int32_t direction) {
    const uint64_t count = report.UntransformedBytes;
    if (count == 0) {
        return {};
    }
    const bool encrypting = direction == DirectionEncrypt;
    if (count == report.InputBytes) {
        return Formatted(
            encrypting
                ? Translated("%s is not encrypted: a file of 1 to 4 bytes is written as it is")
                : Translated("%s is copied as it is: a file of 1 to 4 bytes is never encrypted"),
            {subject});
    }
    // "the last byte is not ...", "the last 3 bytes are not ...": whole sentences by count.
    const char* sentence =
        encrypting ? TranslatedPlural(
                         "the last byte is not encrypted: a last piece of 1 to 4 bytes is written "
                         "as it is",
                         "the last %s bytes are not encrypted: a last piece of 1 to 4 bytes is "
                         "written as it is",
                         count)
                   : TranslatedPlural(
                         "the last byte is copied as it is: a last piece of 1 to 4 bytes is never "
                         "encrypted",
                         "the last %s bytes are copied as they are: a last piece of 1 to 4 bytes "
                         "is never encrypted",
                         count);
    return Formatted(sentence, {std::to_string(count)});
}
