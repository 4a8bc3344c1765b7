// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The exported functions of web/file_binding.h: a report made of the page's numbers, worded by
// the core's texts of a file job's outcome (panels/messages.h), as the window's box words it.
#include "web/file_binding.h"

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "cipher/xxtea.h"
#include "panels/messages.h"
#include "text/message_parts.h"
#include "web/json_text.h"

namespace {

const char* Give(std::string text) {
    static std::string answer;
    answer = std::move(text);
    return answer.c_str();
}

// The steps a job in the page can stop at; any other name is no step.
FileStep StepNamed(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, FileStep>, 6> steps{{
        {"OpenInput", FileStep::OpenInput},
        {"CreateOutput", FileStep::CreateOutput},
        {"Read", FileStep::Read},
        {"InputChanged", FileStep::InputChanged},
        {"Write", FileStep::Write},
        {"Cancelled", FileStep::Cancelled},
    }};
    for (const auto& [stepName, step] : steps) {
        if (stepName == name) {
            return step;
        }
    }
    return FileStep::None;
}

// The system's reasons the page can give, by their names: the numbers differ between C
// libraries (Emscripten's are not Linux's).
int ErrorNamed(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, int>, 4> errors{{
        {"EIO", EIO},
        {"ENOSPC", ENOSPC},
        {"ENOENT", ENOENT},
        {"EACCES", EACCES},
    }};
    for (const auto& [errorName, error] : errors) {
        if (errorName == name) {
            return error;
        }
    }
    return 0;
}

std::string Box(const FileJobOutcomeText& outcome) {
    return JsonObject().AddString("text", outcome.Text).AddString("note", outcome.Note).Text();
}

}  // namespace

extern "C" {

const char* xw_file_outcome(int32_t result, const char* step, const char* error,
                            const char* inputName, double inputBytes, double outputBytes,
                            int32_t direction) {
    FileJobReport report;
    report.Result = result;
    report.Step = StepNamed(step);
    report.Error = ErrorNamed(error);
    report.InputBytes = static_cast<uint64_t>(inputBytes);
    report.OutputBytes = static_cast<uint64_t>(outputBytes);
    report.UntransformedBytes = result == FileDone ? UntransformedTailBytes(report.InputBytes) : 0;
    const std::string input(inputName);
    const std::string output = input.empty() ? std::string() : XxteaOutputName(input, direction);
    const std::string failure = FileJobFailureText(report, input, output, QuotedVisible);
    return Give(Box(FileJobOutcomeTexts(report, output, failure, direction, QuotedVisible)));
}

const char* xw_file_progress(const char* inputName, int32_t direction, double done, double total) {
    return Give(FileJobProgressLines(inputName, XxteaOutputName(inputName, direction), direction,
                                     static_cast<uint64_t>(done), static_cast<uint64_t>(total),
                                     QuotedVisible));
}

const char* xw_file_too_large_from_disk(const char* inputName, double limitBytes) {
    const std::string note = QuotedVisible(inputName) + " is larger than " +
                             MebibyteText(limitBytes) +
                             " MiB, the most a page opened from disk can save. Open the page "
                             "from a server (http://127.0.0.1 will do) to save larger files.";
    return Give(Box({"Failure!", note}));
}
}
