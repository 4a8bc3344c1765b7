/*
 * Runs the encrypt and decrypt commands over a list of files. RunFileCommand has RunFileJobs check
 * the arguments and read one key, then each file goes through RunJob, which settles refusals and
 * the default output, and RunEngineJob, which calls XxteaJob and reports a failure. The argument
 * checks come before the key is read, so a wrong command line ends with ExitUsage before any key
 * or file is touched. A failed file does not stop the ones after it; it only turns the final
 * status into ExitFailed. The jobs share the key by reference, and it is wiped after the last of
 * them.
 */
#include "app/file_commands.h"

#include <algorithm>
#include <string>

#include "app/key_sources.h"
#include "app/progress_line.h"
#include "app/shell_quote.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "panels/panel_rules.h"

namespace {

// Holds only views and references, so the file names, key and options must outlive it; here they
// belong to RunFileJobs or its caller.
struct Job {
    std::string_view input;   // "-": standard input
    std::string_view output;  // "-": standard output; "": the name the window gives
    const XxteaKey& key;
    int32_t direction;
    const Options& options;
};

// Any job, through the one engine: "-" as the input is standard input, as the output
// standard output; an output not given is the name the window gives.
bool RunEngineJob(const Job& job, CommandStreams& io, FileJobReport& report) {
    const bool fromStdin = job.input == "-";
    const bool toStdout = job.output == "-";
    FileJobEnds ends;
    if (fromStdin) {
        ends.InputFd = io.InFd;
    } else {
        ends.InputName = job.input;
    }
    FileJobOptions options;
    if (toStdout) {
        // The engine writes to the descriptor, past the stream's buffer, so text still buffered
        // would otherwise come out after the data.
        io.Out.flush();
        ends.OutputFd = io.OutFd;
    } else {
        options.OutputName = job.output;
    }
    options.Replace = job.options.force;
    options.AllowWiderAccess = job.options.force;
    options.Sync = job.options.sync;
    options.Cancel = io.Cancel;
    ProgressDisplay progress(io, !job.options.quiet);
    XxteaJob(ends, job.key, job.direction, progress.Observer(), options, report);
    // Comes before any message, so that an error starts on its own line and not behind the
    // progress text.
    progress.Finish(report.Result == FileDone, report.InputBytes);
    // A cancelled job returns false without a message.
    if (report.Result == FileDone || report.Step == FileStep::Cancelled) {
        return report.Result == FileDone;
    }
    std::string reason =
        FileJobFailureText(report, fromStdin ? "" : job.input, report.Output.View(), ShellQuoted);
    if (report.Step == FileStep::OutputExists) {
        reason += "; --force replaces it";
    } else if (report.Step == FileStep::OutputOpenToEveryone) {
        reason += ", or use --force";
    }
    Message(io, reason);
    return false;
}

bool RunJob(const Job& job, CommandStreams& io) {
    const bool encrypting = job.direction == DirectionEncrypt;
    if (encrypting && !job.options.force && job.output.empty() && job.input != "-" &&
        job.input.ends_with(".enc")) {
        if (!job.options.quiet) {
            Message(io, ShellQuoted(job.input) +
                            " already has the .enc suffix; skipped (--force encrypts it)");
        }
        // A skipped file counts as success: encrypting a.txt and a.txt.enc together can still exit
        // with 0.
        return true;
    }
    const std::string_view output = job.input == "-" && job.output.empty() ? "-" : job.output;
    // Tests the resolved output, so standard input with no -o is caught as well as an explicit -o
    // -.
    if (output == "-" && encrypting && io.OutIsTerminal && !job.options.force) {
        Message(io,
                "encrypted data is not written to a terminal; redirect it, or give -o FILE or "
                "--force");
        return false;
    }
    const Job resolved{job.input, output, job.key, job.direction, job.options};
    FileJobReport report;
    const bool done = RunEngineJob(resolved, io, report);
    // A 3-byte input is untransformed as a whole and gets the sentence alone; one of 16386 bytes
    // leaves 2 bytes after its first 16 KiB chunk and gets the name in front.
    if (done && report.UntransformedBytes != 0 && !job.options.quiet) {
        const std::string shown = job.input == "-" ? "standard input" : ShellQuoted(job.input);
        const std::string sentence = UntransformedSentence(report, shown, job.direction);
        Message(io, "warning: " + (report.UntransformedBytes == report.InputBytes
                                       ? sentence
                                       : shown + ": " + sentence));
    }
    return done;
}

bool Cancelled(const CommandStreams& io) {
    return io.Cancel != nullptr && io.Cancel->load();
}

[[gnu::noinline]] int RunFileJobs(std::string_view command, const std::vector<const char*>& files,
                                  const Options& options, CommandStreams& io) {
    if (files.empty()) {
        Usage(io, std::string(command) + ": no FILE given (- reads standard input)");
        return ExitUsage;
    }
    // The string_view makes this compare text, not pointers.
    if (std::count(files.begin(), files.end(), std::string_view("-")) > 1) {
        Usage(io, "- (standard input) given more than once");
        return ExitUsage;
    }
    if (options.outputs > 1) {
        Usage(io, "-o given more than once");
        return ExitUsage;
    }
    if (options.output != nullptr && files.size() != 1) {
        Usage(io,
              "-o names the output of one FILE; " + std::to_string(files.size()) + " were given");
        return ExitUsage;
    }
    // An empty name has to stop here, because Job reads an empty output as none given.
    if (options.output != nullptr && *options.output == '\0') {
        Usage(io, "-o needs a file name");
        return ExitUsage;
    }
    if (!KeySourcesAgree(options, files, io)) {
        return ExitUsage;
    }
    XxteaKey key{};
    if (const int status = ReadKey(options, io, key); status != ExitSuccess) {
        return status;
    }
    const int32_t direction = command == "encrypt" ? DirectionEncrypt : DirectionDecrypt;
    bool allDone = true;
    for (const char* file : files) {
        if (Cancelled(io)) {
            break;
        }
        const Job job{file, options.output == nullptr ? "" : options.output, key, direction,
                      options};
        // RunJob stands on the left so that it still runs once allDone is false.
        allDone = RunJob(job, io) && allDone;
    }
    SecureWipe(key.data(), sizeof key);
    // Cancelling between two files leaves allDone true, so the flag is asked again.
    return allDone && !Cancelled(io) ? ExitSuccess : ExitFailed;
}

// The key's words and text pass through the frames of the jobs: registers spilled there (many
// on 32-bit x86) can leave copies behind, so the stack they ran on is cleared once they end.
[[gnu::noinline]] void ClearStackBelow() {
    unsigned char area[32768];
    SecureWipe(area, sizeof area);
}

}  // namespace

int RunFileCommand(std::string_view command, const std::vector<const char*>& files,
                   const Options& options, CommandStreams& io) {
    // Not inlined, so its frames are gone when ClearStackBelow lays its array over the same stack.
    const int status = RunFileJobs(command, files, options, io);
    ClearStackBelow();
    return status;
}
