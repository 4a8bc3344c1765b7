// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "panels/messages.h"

#include <cctype>

#include "text/message_parts.h"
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

namespace {

std::string Bytes(uint64_t count) {
    return Formatted(TranslatedPlural("%s byte", "%s bytes", count), {std::to_string(count)});
}

// Below 1 MiB in bytes, above in MiB with the bytes beside.
std::string Size(uint64_t bytes) {
    if (bytes < Mebibyte) {
        return Bytes(bytes);
    }
    return Formatted(Translated("%s MiB (%s)"),
                     {MebibyteText(static_cast<double>(bytes)), Bytes(bytes)});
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
        std::string note = Formatted(Translated("Written to %s, %s."),
                                     {quote(outputShown), Size(report.OutputBytes)});
        if (const std::string untransformed =
                Sentence(UntransformedSentence(report, Translated("The file"), direction));
            !untransformed.empty()) {
            note += '\n' + untransformed;
        }
        return {Translated("Success!"), note};
    }
    if (report.Result == FileCancelled) {
        return {Translated("Cancelled."), {}};
    }
    return {Translated("Failure!"), Sentence(failure)};
}

std::string FileJobProgressLines(std::string_view inputFileName, std::string_view outputFileName,
                                 int32_t direction, uint64_t done, uint64_t total,
                                 NameQuoting quote) {
    // One pass for all: a second would read a "%s" in a file name as its own.
    const std::string input = quote(inputFileName);
    const std::string output = quote(outputFileName);
    const std::string read = MebibyteText(static_cast<double>(done));
    const std::string size = MebibyteText(static_cast<double>(total));
    return Formatted(direction == DirectionEncrypt
                         ? Translated("Encrypting %s into %s\n%s of %s MiB")
                         : Translated("Decrypting %s into %s\n%s of %s MiB"),
                     {input, output, read, size});
}
