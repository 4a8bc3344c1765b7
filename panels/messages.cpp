// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/messages.h"

#include <cctype>

#include "text/message_parts.h"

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

namespace {

std::string Bytes(uint64_t count) {
    return count == 1 ? std::string("1 byte") : std::to_string(count) + " bytes";
}

// Below 1 MiB in bytes, above in MiB with the bytes beside.
std::string Size(uint64_t bytes) {
    if (bytes < Mebibyte) {
        return Bytes(bytes);
    }
    return MebibyteText(static_cast<double>(bytes)) + " MiB (" + Bytes(bytes) + ")";
}

// A clause as a sentence of its own: capital first, full stop last; "" stays "".
std::string Sentence(std::string clause) {
    if (!clause.empty()) {
        clause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clause[0])));
        clause += '.';
    }
    return clause;
}

}  // namespace

FileJobOutcomeText FileJobOutcomeTexts(const FileJobReport& report, std::string_view outputShown,
                                       const std::string& failure, int32_t direction,
                                       NameQuoting quote) {
    if (report.Result == FileDone) {
        std::string note =
            "Written to " + quote(outputShown) + ", " + Size(report.OutputBytes) + ".";
        if (const std::string untransformed =
                Sentence(UntransformedSentence(report, "The file", direction));
            !untransformed.empty()) {
            note += '\n' + untransformed;
        }
        return {"Success!", note};
    }
    if (report.Result == FileCancelled) {
        return {"Cancelled.", {}};
    }
    return {"Failure!", Sentence(failure)};
}

std::string FileJobProgressLines(std::string_view inputFileName, std::string_view outputFileName,
                                 int32_t direction, uint64_t done, uint64_t total,
                                 NameQuoting quote) {
    const char* verb = direction == DirectionEncrypt ? "Encrypting " : "Decrypting ";
    return verb + quote(inputFileName) + " into " + quote(outputFileName) + "\n" +
           MebibyteText(static_cast<double>(done)) + " of " +
           MebibyteText(static_cast<double>(total)) + " MiB";
}
