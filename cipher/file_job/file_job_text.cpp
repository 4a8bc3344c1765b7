// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cipher/xxtea.h"
#include "text/message_parts.h"
#include "text/translation.h"

namespace {

// `what` (a sentence with the shown name's %s) translated, then ": <system's reason>" unless
// there is none.
std::string Failure(const char* what, const std::string& shownName, int error) {
    // Arguments given as views into temporaries, such as a quoted name, stay valid here because
    // temporaries last until the caller's whole return expression is done.
    std::string text = Formatted(Translated(what), {shownName});
    if (error != 0) {
        // The joint is itself a translated format, so a language can change its punctuation. For
        // ENOENT the text becomes "cannot open <name>: No such file or directory". The old text is
        // read as an argument and replaced only after the call has returned.
        text = Formatted(Translated("%s: %s"), {text, std::strerror(error)});
    }
    return text;
}

// `what` translated, its placeholders filled with `names`.
std::string Said(const char* what, std::initializer_list<std::string_view> names) {
    return Formatted(Translated(what), names);
}

}  // namespace

// Picks one sentence by report.Step. The literals marked N_ are translated later, in Failure or
// Said, so each must stay a literal with as many %s as names passed. report.Error counts only in
// the cases that use it.
std::string FileJobFailureText(const FileJobReport& report, std::string_view inputName,
                               std::string_view outputName, NameQuoting quote) {
    // Must come before the lambda below, which copies the pointer when it is made.
    if (quote == nullptr) {
        quote = Quoted;
    }
    // An empty name is a descriptor's: standard input or output.
    const auto shown = [quote](std::string_view name, const char* stream) {
        // The stream's name is translated but not quoted, which keeps it apart from a file of that
        // name.
        return name.empty() ? std::string(Translated(stream)) : quote(name);
    };
    switch (report.Step) {
        case FileStep::None:
            return {};
        case FileStep::OpenInput:
            // Unlike in the Read case, an empty name here means that none was given, so it is
            // tested before anything is quoted.
            if (inputName.empty()) {
                return Translated("no file named");
            }
            return report.Error == 0
                       ? Said(N_("%s is not a regular file"), {quote(inputName)})
                       : Failure(N_("cannot open %s"), quote(inputName), report.Error);
        case FileStep::CreateOutput:
            return Failure(N_("cannot create %s"), quote(outputName), report.Error);
        // An empty output name can get here too, as when standard output is redirected to the
        // input file.
        case FileStep::OutputIsInput:
            return Said(N_("%s is the input file itself"),
                        {shown(outputName, N_("standard output"))});
        case FileStep::Read:
            return Failure(N_("cannot read %s"), shown(inputName, N_("standard input")),
                           report.Error);
        case FileStep::Write:
            // As GNU tools say it of their standard output.
            return outputName.empty()
                       ? Said(N_("write error: %s"), {std::strerror(report.Error)})
                       : Failure(N_("cannot write %s"), quote(outputName), report.Error);
        case FileStep::InputChanged:
            return Said(N_("%s changed while it was read; try again"), {quote(inputName)});
        case FileStep::Commit:
            return Failure(N_("cannot save %s"), quote(outputName), report.Error);
        case FileStep::Cancelled:
            return Translated("cancelled");
        case FileStep::OutputExists:
            return Said(N_("%s already exists"), {quote(outputName)});
        case FileStep::CreateInFolder:
            return Failure(N_("cannot create a file in folder %s"), quote(FolderOf(outputName)),
                           report.Error);
        case FileStep::OutputOfAnotherUser:
            // In a sticky folder, only the file's owner, the folder's owner or a privileged
            // process may rename or remove a file.
            return Said(N_("cannot replace %s: it belongs to another user and folder %s is sticky"),
                        {quote(outputName), quote(FolderOf(outputName))});
        case FileStep::AppendOnlyFolder:
            return Said(N_("cannot replace %s: folder %s is append-only"),
                        {quote(outputName), quote(FolderOf(outputName))});
        case FileStep::OutputNotWritable:
            return Said(N_("%s is a block device or a socket; the output goes to a file, a FIFO or "
                           "a character device"),
                        {quote(outputName)});
        case FileStep::OthersOutputInSharedFolder:
            return Said(N_("cannot write to %s: it belongs to another user and folder %s is open "
                           "to everyone"),
                        {quote(outputName), quote(FolderOf(outputName))});
        case FileStep::OutputOpenToEveryone:
            // The folder fills the first %s and the output the second, the reverse of the other
            // sentences with two names.
            return Said(
                N_("%s is on a file system that lets every user read %s; decrypt it elsewhere"),
                {quote(FolderOf(outputName)), quote(outputName)});
        case FileStep::DescriptorNotWritable:
            return Failure(N_("cannot write to %s"), quote(outputName), report.Error);
        case FileStep::KernelFolder:
            return Said(N_("cannot create %s: the program makes no files in %s"),
                        {quote(outputName), quote(FolderOf(outputName))});
        case FileStep::OutputAppeared:
            return Said(N_("%s appeared while the job ran"), {quote(outputName)});
    }
    // Reached only by a step without a case above; its empty text is the same as that of
    // FileStep::None.
    return {};
}
