#include <cstring>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"
#include "text/message_parts.h"

namespace {

// "<what> '<name>': <system's reason>", the reason left out when there is none.
std::string Failure(std::string_view what, std::string_view name, int error) {
    std::string text(what);
    text += ' ';
    text += Quoted(name);
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}

}  // namespace

std::string FileJobFailureText(const FileJobReport& report, std::string_view inputName,
                               std::string_view outputName) {
    switch (report.Step) {
        case FileStep::None:
            return {};
        case FileStep::OpenInput:
            if (inputName.empty()) {
                return "no file named";
            }
            return report.Error == 0 ? Quoted(inputName) + " is not a regular file"
                                     : Failure("cannot open", inputName, report.Error);
        case FileStep::CreateOutput:
            return Failure("cannot create", outputName, report.Error);
        case FileStep::OutputIsInput:
            return Quoted(outputName) + " is the input file itself";
        case FileStep::Read:
            return Failure("cannot read", inputName, report.Error);
        case FileStep::Write:
            return Failure("cannot write", outputName, report.Error);
        case FileStep::InputChanged:
            return Quoted(inputName) + " changed while it was read; try again";
        case FileStep::Commit:
            return Failure("cannot save", outputName, report.Error);
        case FileStep::Cancelled:
            return "cancelled";
        case FileStep::OutputExists:
            return Quoted(outputName) + " already exists";
        case FileStep::CreateInFolder:
            return Failure("cannot create a file in folder", FolderOf(outputName), report.Error);
        case FileStep::OutputOfAnotherUser:
            return "cannot replace " + Quoted(outputName) +
                   ": it belongs to another user and folder " + Quoted(FolderOf(outputName)) +
                   " is sticky";
        case FileStep::AppendOnlyFolder:
            return "cannot replace " + Quoted(outputName) + ": folder " +
                   Quoted(FolderOf(outputName)) + " is append-only";
    }
    return {};
}
