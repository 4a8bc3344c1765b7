// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <cstring>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"
#include "text/message_parts.h"

namespace {

// "<what> <shown name>: <system's reason>", the reason left out when there is none.
std::string Failure(std::string_view what, const std::string& shownName, int error) {
    std::string text(what);
    text += ' ';
    text += shownName;
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}

}  // namespace

std::string FileJobFailureText(const FileJobReport& report, std::string_view inputName,
                               std::string_view outputName, NameQuoting quote) {
    if (quote == nullptr) {
        quote = Quoted;
    }
    // An empty name is a descriptor's: standard input or output.
    const auto shown = [quote](std::string_view name, const char* stream) {
        return name.empty() ? std::string(stream) : quote(name);
    };
    switch (report.Step) {
        case FileStep::None:
            return {};
        case FileStep::OpenInput:
            if (inputName.empty()) {
                return "no file named";
            }
            return report.Error == 0 ? quote(inputName) + " is not a regular file"
                                     : Failure("cannot open", quote(inputName), report.Error);
        case FileStep::CreateOutput:
            return Failure("cannot create", quote(outputName), report.Error);
        case FileStep::OutputIsInput:
            return shown(outputName, "standard output") + " is the input file itself";
        case FileStep::Read:
            return Failure("cannot read", shown(inputName, "standard input"), report.Error);
        case FileStep::Write:
            // As GNU tools say it of their standard output.
            return outputName.empty() ? std::string("write error: ") + std::strerror(report.Error)
                                      : Failure("cannot write", quote(outputName), report.Error);
        case FileStep::InputChanged:
            return quote(inputName) + " changed while it was read; try again";
        case FileStep::Commit:
            return Failure("cannot save", quote(outputName), report.Error);
        case FileStep::Cancelled:
            return "cancelled";
        case FileStep::OutputExists:
            return quote(outputName) + " already exists";
        case FileStep::CreateInFolder:
            return Failure("cannot create a file in folder", quote(FolderOf(outputName)),
                           report.Error);
        case FileStep::OutputOfAnotherUser:
            return "cannot replace " + quote(outputName) +
                   ": it belongs to another user and folder " + quote(FolderOf(outputName)) +
                   " is sticky";
        case FileStep::AppendOnlyFolder:
            return "cannot replace " + quote(outputName) + ": folder " +
                   quote(FolderOf(outputName)) + " is append-only";
        case FileStep::OutputNotWritable:
            return quote(outputName) +
                   " is a block device or a socket; the output goes to a file, a FIFO or a "
                   "character device";
        case FileStep::OthersOutputInSharedFolder:
            return "cannot write to " + quote(outputName) +
                   ": it belongs to another user and folder " + quote(FolderOf(outputName)) +
                   " is open to everyone";
        case FileStep::OutputOpenToEveryone:
            return quote(FolderOf(outputName)) + " is on a file system that lets every user read " +
                   quote(outputName) + "; decrypt it elsewhere";
        case FileStep::DescriptorNotWritable:
            return Failure("cannot write to", quote(outputName), report.Error);
        case FileStep::KernelFolder:
            return "cannot create " + quote(outputName) + ": the program makes no files in " +
                   quote(FolderOf(outputName));
        case FileStep::OutputAppeared:
            return quote(outputName) + " appeared while the job ran";
    }
    return {};
}
