// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/messages.h"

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
        return std::string(subject) +
               (encrypting ? " is not encrypted: a file of 1 to 4 bytes is written as it is"
                           : " is copied as it is: a file of 1 to 4 bytes is never encrypted");
    }
    const std::string last =
        count == 1 ? "the last byte is" : "the last " + std::to_string(count) + " bytes are";
    return last + (encrypting ? " not encrypted: a last piece of 1 to 4 bytes is written as it is"
                              : " copied as they are: a last piece of 1 to 4 bytes is never "
                                "encrypted");
}
