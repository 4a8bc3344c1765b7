// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/file_commands.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "cipher/file_job/file_batch.h"
#include "cipher/key_memory.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "cli/key_sources.h"
#include "cli/progress_line.h"
#include "cli/shell_quote.h"
#include "panels/messages.h"
#include "text/translation.h"

namespace {

struct Job {
    std::string_view input;   // "-": standard input
    std::string_view output;  // "-": standard output; "": the name the window gives
    const XxteaKey& key;
    int32_t direction;
    const Options& options;
};

// Any job, through the one engine's batch: "-" as the input is standard input, as the output
// standard output; an output not given is the name the window gives. What the job ends with
// is reported once the batch has its output on the disk: `allDone` then turns false for a job
// that failed.
void RunEngineJob(const Job& job, CommandStreams& io, FileBatch& batch, bool& allDone) {
    const bool fromStdin = job.input == "-";
    const bool toStdout = job.output == "-";
    FileJobEnds ends;
    if (fromStdin) {
        ends.InputFd = io.InFd;
    } else {
        ends.InputName = job.input;
    }
    FileJobOptions options;
    if (toStdout || !job.output.empty()) {
        io.Out.flush();  // a name may lead to standard output too
    }
    if (toStdout) {
        ends.OutputFd = io.OutFd;
    } else {
        options.OutputName = job.output;
    }
    options.Replace = job.options.force;
    options.AllowWiderAccess = job.options.force;
    options.Sync = job.options.sync;
    options.Cancel = io.Cancel;
    // The progress line ends when the output is written; its name may come later, with the
    // batch's sync.
    struct Shown {
        ProgressDisplay Progress;
        uint64_t Total = 0;
        bool Finished = false;
    };
    const auto shown = std::make_shared<Shown>(Shown{ProgressDisplay(io, !job.options.quiet)});
    const FileProgress observer = [shown, inner = shown->Progress.Observer()](uint64_t done,
                                                                              uint64_t total) {
        shown->Total = total;
        return inner(done, total);
    };
    const std::string_view input = job.input;
    const bool quiet = job.options.quiet;
    const int32_t direction = job.direction;
    const std::string name = fromStdin ? Translated("standard input") : ShellQuoted(input);
    const auto reported = [shown, &io, &allDone, input, name, fromStdin, quiet,
                           direction](const FileJobReport& report) {
        if (!shown->Finished) {
            shown->Progress.Finish(report.Result == FileDone, report.InputBytes);
            shown->Finished = true;
        }
        if (report.Result == FileDone) {
            if (report.UntransformedBytes != 0 && !quiet) {
                const std::string sentence = UntransformedSentence(report, name, direction);
                Message(io, report.UntransformedBytes == report.InputBytes
                                ? Formatted(Translated("warning: %s"), {sentence})
                                : Formatted(Translated("warning: %s: %s"), {name, sentence}));
            }
            return;
        }
        allDone = false;
        if (report.Step == FileStep::Cancelled) {
            return;
        }
        std::string reason =
            FileJobFailureText(report, fromStdin ? "" : input, report.Output.View(), ShellQuoted);
        if (report.Step == FileStep::OutputExists || report.Step == FileStep::OutputAppeared) {
            reason = Formatted(Translated("%s; --force replaces it"), {reason});
        } else if (report.Step == FileStep::OutputOpenToEveryone) {
            reason = Formatted(Translated("%s, or use --force"), {reason});
        }
        Message(io, reason);
    };
    batch.Add(ends, job.key, job.direction, observer, options, reported);
    if (!shown->Finished) {
        shown->Progress.Finish(true, shown->Total);
        shown->Finished = true;
    }
}

void RunJob(const Job& job, CommandStreams& io, FileBatch& batch, bool& allDone) {
    const bool encrypting = job.direction == DirectionEncrypt;
    if (encrypting && !job.options.force && job.output.empty() && job.input != "-" &&
        IsEncryptedName(job.input)) {
        if (!job.options.quiet) {
            Message(io, Formatted(Translated("%s already has the .enc suffix; skipped (--force "
                                             "encrypts it)"),
                                  {ShellQuoted(job.input)}));
        }
        return;
    }
    const std::string_view output = job.input == "-" && job.output.empty() ? "-" : job.output;
    // A name that leads to a descriptor of the program (/dev/stdout) is that descriptor.
    const int named = output.empty() || output == "-" ? -1 : FileJobOwnDescriptor(output);
    const bool toTerminal = output == "-" ? io.OutIsTerminal : named >= 0 && isatty(named) == 1;
    if (toTerminal && encrypting && !job.options.force) {
        Message(io,
                Translated("encrypted data is not written to a terminal; redirect it, or give -o "
                           "FILE or --force"));
        allDone = false;
        return;
    }
    const Job resolved{job.input, output, job.key, job.direction, job.options};
    RunEngineJob(resolved, io, batch, allDone);
}

bool Cancelled(const CommandStreams& io) {
    return io.Cancel != nullptr && io.Cancel->load();
}

[[gnu::noinline]] int RunFileJobs(std::string_view command, const std::vector<const char*>& files,
                                  const Options& options, CommandStreams& io) {
    if (files.empty()) {
        Usage(io, Formatted(Translated("%s: no FILE given (- reads standard input)"), {command}));
        return ExitUsage;
    }
    if (std::count(files.begin(), files.end(), std::string_view("-")) > 1) {
        Usage(io, Translated("- (standard input) given more than once"));
        return ExitUsage;
    }
    if (options.outputs > 1) {
        Usage(io, Formatted(Translated("%s given more than once"), {"-o"}));
        return ExitUsage;
    }
    if (options.output != nullptr && files.size() != 1) {
        Usage(io, Formatted(Translated("-o names the output of one FILE; %s were given"),
                            {std::to_string(files.size())}));
        return ExitUsage;
    }
    if (options.output != nullptr && *options.output == '\0') {
        Usage(io, Translated("-o needs a file name"));
        return ExitUsage;
    }
    if (!KeySourcesAgree(options, files, io)) {
        return ExitUsage;
    }
    const int32_t direction = command == "encrypt" ? DirectionEncrypt : DirectionDecrypt;
    const bool dataOnStdin =
        std::find(files.begin(), files.end(), std::string_view("-")) != files.end();
    // In the key memory before a word of the key is read.
    std::optional<Secret<XxteaKey>> key;
    try {
        key.emplace();
        if (const int status = ReadKey({options, dataOnStdin}, io, direction, **key);
            status != ExitSuccess) {
            return status;
        }
    } catch (const KeyMemoryError& error) {
        Message(io, error.what());
        return ExitFailed;
    }
    bool allDone = true;
    {
        // Exit 0 only once every output and its folder are on the disk: the batch's end.
        FileBatch batch;
        for (const char* file : files) {
            if (Cancelled(io)) {
                break;
            }
            const Job job{file, options.output == nullptr ? "" : options.output, **key, direction,
                          options};
            RunJob(job, io, batch, allDone);
        }
        batch.Finish();
    }
    return allDone && !Cancelled(io) ? ExitSuccess : ExitFailed;
}

// The key's words and text pass through the frames of the jobs: registers spilled there (many
// on 32-bit x86) can leave copies behind, so the stack they ran on is cleared once they end.
constexpr size_t JobsStackBytes = 32768;

}  // namespace

int RunFileCommand(std::string_view command, const std::vector<const char*>& files,
                   const Options& options, CommandStreams& io) {
    const int status = RunFileJobs(command, files, options, io);
    WipeStackBelow<JobsStackBytes>();
    return status;
}
