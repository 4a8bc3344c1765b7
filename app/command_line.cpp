#include "app/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/key_input.h"
#include "app/shell_quote.h"
#include "block/block_text.h"
#include "cipher/file_job/file_batch.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "numeric/arithmetic_error.h"
#include "numeric/quotient_sine.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/message_parts.h"
#include "text/number_format.h"
#include "text/number_parse.h"
#include "text/test_vectors.h"

#ifndef XXTEA_VERSION
#error "XXTEA_VERSION must name the program's version"
#endif

namespace {

// Starts every line that Usage and Message write, as well as the version line, so scripts that
// match on stderr depend on it.
constexpr std::string_view Program = "xxtea-workbench";

constexpr std::string_view HelpText =
    "Usage: xxtea-workbench encrypt|decrypt [OPTION]... FILE...\n"
    "  or:  xxtea-workbench self-test\n"
    "  or:  xxtea-workbench calc [--] X Y\n"
    "  or:  xxtea-workbench [QT-OPTION]...\n"
    "\n"
    "Encrypts or decrypts each FILE with XXTEA, writing FILE.enc or FILE.dec beside\n"
    "it as the window's file panel does. A FILE of - is standard input, written to\n"
    "standard output. With no command, or only Qt's window options (-platform\n"
    "offscreen, -style NAME), opens the XXTEA Workbench window; the commands need no\n"
    "display.\n"
    "\n"
    "Commands:\n"
    "  encrypt FILE...  encrypt each FILE into FILE.enc\n"
    "  decrypt FILE...  decrypt each FILE into FILE.dec\n"
    "  self-test        check the block cipher against its known-answer vectors\n"
    "  calc X Y         print sin(X^2/Y) as the math panel shows it (X a decimal\n"
    "                   number with the locale's decimal separator, Y a 64-bit\n"
    "                   integer)\n"
    "\n"
    "Options:\n"
    "  -o, --output=FILE     write the output to FILE (- for standard output);\n"
    "                        only with one input\n"
    "  -f, --force           replace an existing output, encrypt a FILE that ends in\n"
    "                        .enc, write encrypted data to a terminal\n"
    "  -q, --quiet           no progress line and no warnings; errors are shown\n"
    "      --key=K1,K2,K3,K4 the 128-bit key as four hexadecimal words of 1 to 8\n"
    "                        digits\n"
    "      --key-stdin       read the key, in the same form, from the first line of\n"
    "                        standard input (at most 1024 bytes)\n"
    "      --no-sync         name each output without waiting for it to reach the\n"
    "                        disk\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Without --key or --key-stdin the key comes from the environment variable\n"
    "XXTEA_WORKBENCH_KEY. A key given with --key can be seen by other users in the\n"
    "process list; --key-stdin and the environment variable keep it out of it.\n"
    "\n"
    "An existing output is kept unless --force is given. Each output is written as a\n"
    "new file in its folder, synced to the disk and only then given its name, so a\n"
    "failed or interrupted job leaves the folder as it was, and a job that succeeded\n"
    "survives a crash of the system. --no-sync gives up that last part for speed:\n"
    "run sync once when a batch is done. -o may name a FIFO or a character device\n"
    "(/dev/null), which is written into. On a terminal, a progress line is shown on\n"
    "standard error while a large file is processed. A last piece of 1 to 4 bytes\n"
    "cannot be encrypted and is written as it is, with a warning.\n"
    "\n"
    "The output is the input's 16 KiB chunks transformed in turn, with no header;\n"
    "decrypting gives back the plaintext followed by up to 3 zero bytes.\n"
    "\n"
    "Examples:\n"
    "  xxtea-workbench encrypt notes.txt --key-stdin < key.txt\n"
    "  XXTEA_WORKBENCH_KEY=K1,K2,K3,K4 xxtea-workbench encrypt *.txt\n"
    "  tar -c photos | xxtea-workbench encrypt - > photos.tar.enc\n"
    "  xxtea-workbench decrypt notes.txt.enc -o - | less\n"
    "  xxtea-workbench calc -- -1.5 2\n"
    "\n"
    "Exit status: 0 on success, 1 when a job, the self-test, calc or a write failed,\n"
    "2 when the command line is wrong, 128 + N when signal N ended the program.\n";

// Long options without a short form.
enum LongOnly : int { KeyOption = 256, KeyStdinOption, NoSyncOption, VersionOption };

// An option with a short form carries that letter as its value, so `-o` and `--output` land in the
// same case of ParseOptions. The others start at 256, above any character, which is what
// OptionProblem tests for. The row of nulls ends getopt_long's search; loops over the table have
// to skip it because its name is null.
constexpr struct option LongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"force", no_argument, nullptr, 'f'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"key", required_argument, nullptr, KeyOption},
    {"key-stdin", no_argument, nullptr, KeyStdinOption},
    {"no-sync", no_argument, nullptr, NoSyncOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};
// ':' first: a missing value is told apart from an unknown option.
constexpr char ShortOptions[] = ":o:fqh";

// What the command line asked for, before any combination is judged. The pointers refer to the
// caller's argument strings and own nothing.
struct Options {
    const char* output = nullptr;
    const char* key = nullptr;
    // Counts how often the option appeared, as `outputs` does, because `key` keeps only the last
    // value: a repeat can then be refused instead of silently winning.
    int keys = 0;
    int outputs = 0;
    bool keyStdin = false;
    bool force = false;
    bool quiet = false;
    bool sync = true;
    bool help = false;
    bool version = false;
};

// For mistakes in the command line: it adds the hint about --help but does not end anything, so
// the caller still has to return ExitUsage.
void Usage(CommandStreams& io, std::string_view message) {
    io.Err << Program << ": " << message << "\nTry '" << Program
           << " --help' for more information.\n";
}

// For failures and warnings of a command that was well formed, hence without the hint about
// --help.
void Message(CommandStreams& io, std::string_view message) {
    io.Err << Program << ": " << message << '\n';
}

const char* LongNameOf(int value) {
    for (const struct option& entry : LongOptions) {
        if (entry.name != nullptr && entry.val == value) {
            return entry.name;
        }
    }
    // Reached when no row has the value; the callers put the result straight into a message, so it
    // must not be null.
    return "";
}

// The long options that `typed` ("--ke", value cut off) could abbreviate.
int LongMatches(std::string_view typed) {
    int matches = 0;
    for (const struct option& entry : LongOptions) {
        // The closing row has a null name, from which a string_view must not be built, so the null
        // test has to stay first.
        if (entry.name != nullptr && std::string_view(entry.name).starts_with(typed)) {
            ++matches;
        }
    }
    return matches;
}

// What was wrong with an option getopt_long refused. getopt_long says it in `option`: 0 for a
// long option it does not know (`element`, the argument it was in, then names it), a known
// option's value for one given a value it does not take or missing the value it needs, the
// character of a short option it does not know.
std::string OptionProblem(int result, int option, std::string_view element) {
    // The leading ':' in ShortOptions makes getopt_long answer ':' here. `--output` and `-o` both
    // report 'o', so that message names both spellings.
    if (result == ':') {
        return option == 'o' ? "option '--output' (-o) needs a value"
                             : "option '--" + std::string(LongNameOf(option)) + "' needs a value";
    }
    // `--force=1` reports 'f', which is found in "o:fqh", and `--no-sync=1` reports a value from
    // 256 up. Zero is excluded first because strchr finds the string's terminator when asked for
    // 0, which would take an unknown long option for a known one.
    if (option >= 256 || (option != 0 && std::strchr(ShortOptions + 1, option) != nullptr)) {
        return "option '--" + std::string(LongNameOf(option)) + "' takes no value";
    }
    if (option == 0) {
        // The value after '=' is left out: it may be a key.
        const std::string_view typed = element.substr(0, element.find('='));
        // The two dashes are dropped before matching, and min keeps substr within a shorter text.
        // `--ke=1` is cut to `--ke`, then to `ke`, which begins both `key` and `key-stdin`: two
        // matches, so it is called ambiguous. `--bogus` has none and is unknown.
        return (LongMatches(typed.substr(std::min<size_t>(2, typed.size()))) > 1
                    ? "ambiguous option "
                    : "unknown option ") +
               ShellQuoted(typed);
    }
    std::string text =
        "unknown option " + ShellQuoted("-" + std::string(1, static_cast<char>(option)));
    // In `calc -1.5 2` getopt takes `-1.5` for a group of short options and stops at '1'; `-.5`
    // stops at '.'. The hint points to `calc -- -1.5 2`.
    if ((option >= '0' && option <= '9') || option == '.') {
        text += " (a negative number goes after --)";
    }
    return text;
}

// Parses the options of argv; the positional arguments, in order, go to `positional`. False
// after a usage error was reported.
bool ParseOptions(int argc, char* const* argv, Options& options,
                  std::vector<const char*>& positional, CommandStreams& io) {
    // getopt_long reorders what it is given; the caller's array stays as it is.
    std::vector<char*> arguments(argv, argv + argc);
    // An argument vector ends in a null pointer by convention; the vector built from argc entries
    // lacks it.
    arguments.push_back(nullptr);
    optind = 0;  // a full restart of getopt's state, for every call
    // Silences getopt's own messages, so that OptionProblem's text is the only one shown.
    opterr = 0;
    while (true) {
        const int result = getopt_long(argc, arguments.data(), ShortOptions, LongOptions, nullptr);
        if (result == -1) {
            break;
        }
        switch (result) {
            case 'o':
                options.output = optarg;
                ++options.outputs;
                break;
            case 'f':
                options.force = true;
                break;
            case 'q':
                options.quiet = true;
                break;
            case 'h':
                options.help = true;
                break;
            case KeyOption:
                options.key = optarg;
                ++options.keys;
                break;
            case KeyStdinOption:
                options.keyStdin = true;
                break;
            case NoSyncOption:
                options.sync = false;
                break;
            case VersionOption:
                options.version = true;
                break;
            default:
                // After refusing a long option, getopt_long has already stepped past it, so the
                // argument in question is at optind - 1. The clamp keeps the index between the
                // first argument and the last, away from the program's name and the closing null.
                Usage(io, OptionProblem(result, optopt,
                                        arguments[std::clamp(optind - 1, 1, argc - 1)]));
                return false;
        }
    }
    // By now getopt_long has moved the options to the front, so the positional arguments run from
    // optind to argc even when options stood between or after them. Ending at argc leaves out the
    // null that was appended.
    positional.assign(arguments.begin() + optind, arguments.begin() + argc);
    return true;
}

// The key from --key, --key-stdin or the environment into `key`, which is the only copy kept;
// the line read for it is wiped. ExitSuccess, or the status after the reason was reported.
int ReadKey(const Options& options, CommandStreams& io, XxteaKey& key) {
    // Has to outlive `text`, which may be a view into it, up to the call of ParseKeyText. The
    // sources are tried in a fixed order: --key, then --key-stdin, then the environment, so an
    // option outranks the variable.
    KeyLine line;
    std::string_view text;
    if (options.key != nullptr) {
        text = options.key;
    } else if (options.keyStdin) {
        // Switched on just for the wait for the key line and off again before the outcome is
        // looked at, so that each way out of the switch leaves it off.
        if (io.EndAtOnce != nullptr) {
            io.EndAtOnce(true);
        }
        const KeyLine::Outcome outcome = line.ReadFrom(io.InFd, io.Cancel);
        // Saved at once, since the call to EndAtOnce may change errno before strerror gets to use
        // it.
        const int error = errno;
        if (io.EndAtOnce != nullptr) {
            io.EndAtOnce(false);
        }
        switch (outcome) {
            case KeyLine::Read:
                break;
            case KeyLine::Empty:
                Usage(io, "--key-stdin: no key on standard input");
                return ExitUsage;
            case KeyLine::TooLong:
                Usage(io, "--key-stdin: the key line is longer than " +
                              std::to_string(KeyLineMaxBytes) + " bytes");
                return ExitUsage;
            case KeyLine::Failed:
                Message(io, std::string("cannot read the key from standard input: ") +
                                std::strerror(error));
                return ExitFailed;
            // Nothing is printed for an interrupt; the status alone tells the caller that no job
            // ran.
            case KeyLine::Interrupted:
                return ExitFailed;
        }
        text = line.Text();
    } else if (io.KeyVariable != nullptr) {
        text = io.KeyVariable;
    } else {
        Usage(io, std::string("no key given: use --key, --key-stdin or ") + KeyVariableName);
        return ExitUsage;
    }
    // A view is parsed in place, so the key's text is not copied into another string here.
    // Whatever the problem found, the status is ExitUsage, because a malformed key counts as a
    // wrong command line.
    const KeyTextCheck check = ParseKeyText(text, key);
    switch (check.problem) {
        case KeyTextCheck::None:
            return ExitSuccess;
        case KeyTextCheck::WordCount:
            Usage(io, "the key must be four hexadecimal words separated by commas (K1,K2,K3,K4)");
            break;
        case KeyTextCheck::BadWord:
            Usage(io, "key word " + std::to_string(check.word) +
                          " is not a hexadecimal number of at most 32 bits");
            break;
    }
    return ExitUsage;
}

// The progress line appears only for an input of a MiB or more once the job has run for
// half a second, so that quick jobs stay silent, and is redrawn at most four times a second.
constexpr uint64_t ProgressMinimumBytes = Mebibyte;
constexpr double ProgressDelay = 0.5;
constexpr double ProgressInterval = 0.25;

// Draws one job's progress on stderr. Observer's function is called during the job, and Finish has
// to follow before any message is written, since a drawn line has no line end yet.
class ProgressDisplay {
  public:
    ProgressDisplay(CommandStreams& io, bool shown)
        : io_(io), shown_(shown && io.ErrIsTerminal), seconds_(Clock(io)), start_(seconds_()) {}

    // The function returned holds `this`, so the display must outlive the job that calls it. It
    // returns true on every call; a stop is requested through the job's Cancel option instead.
    FileProgress Observer() {
        return [this](uint64_t done, uint64_t total) {
            if (shown_ && total >= ProgressMinimumBytes) {
                const double now = seconds_();
                // Before the first draw the time since the start counts, afterwards the time since
                // the last draw. With calls at 0.3, 0.5, 0.6 and 0.75 seconds, the line is drawn
                // at 0.5 and again at 0.75.
                if (drawn_ ? now - lastDrawn_ >= ProgressInterval : now - start_ >= ProgressDelay) {
                    Draw(done, total, now);
                }
            }
            return true;
        };
    }

    // Ends a line that was drawn, at 100 % when the job succeeded.
    void Finish(bool done, uint64_t total) {
        // If nothing was drawn, a line end would leave an empty line on stderr after a quick job.
        if (!drawn_) {
            return;
        }
        if (done) {
            // Drawn without regard to the interval, because the last progress call may have been
            // skipped and left the line short of 100 %. After a failure the line keeps its last
            // state and is just ended.
            Draw(total, total, seconds_());
        }
        io_.Err << '\n';
    }

  private:
    static std::function<double()> Clock(const CommandStreams& io) {
        // A clock from the caller takes precedence, which lets a test decide when lines are drawn.
        // The default is the steady clock, as a change of the system's time would distort the
        // intervals and the speed.
        if (io.Seconds) {
            return io.Seconds;
        }
        return [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }

    void Draw(uint64_t done, uint64_t total, double now) {
        std::string line = ProgressLine(done, total, now - start_);
        // Measured before the blanks are added, so that drawnWidth_ holds the width of the text
        // alone. If the last line had 40 characters and this one has 36, four blanks are appended
        // and 36 is remembered.
        const size_t width = line.size();
        // Blanks over whatever a longer previous line left.
        if (width < drawnWidth_) {
            line.append(drawnWidth_ - width, ' ');
        }
        // The carriage return goes back to the start of the same line, and as no line end follows,
        // the flush is what makes the text appear.
        io_.Err << '\r' << line << std::flush;
        drawnWidth_ = width;
        drawn_ = true;
        lastDrawn_ = now;
    }

    CommandStreams& io_;
    const bool shown_;
    // Must stay declared before start_: members are initialised in the order of their declaration,
    // and start_ calls this clock.
    const std::function<double()> seconds_;
    const double start_;
    double lastDrawn_ = 0;
    bool drawn_ = false;
    size_t drawnWidth_ = 0;
};

// A last piece of 1 to 4 bytes is one word, and XXTEA leaves a block of one word as it is.
std::string UntransformedWarning(const FileJobReport& report, const std::string& shownName,
                                 int32_t direction) {
    const uint64_t count = report.UntransformedBytes;
    const bool encrypting = direction == DirectionEncrypt;
    // When the piece left alone is the entire input, the message speaks of the file, otherwise of
    // its end. An input of 3 bytes is "not encrypted" as a whole; one of 16386 bytes, a full 16
    // KiB chunk and 2 more, gets "the last 2 bytes are". RunJob calls this just for a count other
    // than zero, so an empty input does not come here.
    if (count == report.InputBytes) {
        return encrypting
                   ? shownName + " is not encrypted: a file of 1 to 4 bytes is written as it is"
                   : shownName + " is copied as it is: a file of 1 to 4 bytes is never encrypted";
    }
    const std::string last =
        count == 1 ? "the last byte is" : "the last " + std::to_string(count) + " bytes are";
    return encrypting ? shownName + ": " + last +
                            " not encrypted: a last piece of 1 to 4 bytes is written as it is"
                      : shownName + ": " + last +
                            " copied as they are: a last piece of 1 to 4 bytes is never encrypted";
}

// One input with its settings, made of views and references: the key is not copied, and the
// strings, key and options it refers to must outlive it.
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
    if (toStdout) {
        io.Out.flush();
        ends.OutputFd = io.OutFd;
    } else {
        options.OutputName = job.output;
    }
    options.Replace = job.options.force;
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
    const auto reported = [shown, &io, &allDone, input, fromStdin, quiet,
                           direction](const FileJobReport& report) {
        if (!shown->Finished) {
            shown->Progress.Finish(report.Result == FileDone, report.InputBytes);
            shown->Finished = true;
        }
        if (report.Result == FileDone) {
            if (report.UntransformedBytes != 0 && !quiet) {
                const std::string name = fromStdin ? "standard input" : ShellQuoted(input);
                Message(io, "warning: " + UntransformedWarning(report, name, direction));
            }
            return;
        }
        allDone = false;
        if (report.Step == FileStep::Cancelled) {
            return;
        }
        std::string reason =
            FileJobFailureText(report, fromStdin ? "" : input, report.Output.View(), ShellQuoted);
        if (report.Step == FileStep::OutputExists) {
            reason += "; --force replaces it";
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
        job.input.ends_with(".enc")) {
        if (!job.options.quiet) {
            Message(io, ShellQuoted(job.input) +
                            " already has the .enc suffix; skipped (--force encrypts it)");
        }
        return;
    }
    const std::string_view output = job.input == "-" && job.output.empty() ? "-" : job.output;
    if (output == "-" && encrypting && io.OutIsTerminal && !job.options.force) {
        Message(io,
                "encrypted data is not written to a terminal; redirect it, or give -o FILE or "
                "--force");
        allDone = false;
        return;
    }
    const Job resolved{job.input, output, job.key, job.direction, job.options};
    RunEngineJob(resolved, io, batch, allDone);
}

// Without a flag from the caller nothing can cancel, so a null pointer reads as "not cancelled".
bool Cancelled(const CommandStreams& io) {
    return io.Cancel != nullptr && io.Cancel->load();
}

[[gnu::noinline]] int RunFileJobs(std::string_view command, const std::vector<const char*>& files,
                                  const Options& options, CommandStreams& io) {
    if (files.empty()) {
        Usage(io, std::string(command) + ": no FILE given (- reads standard input)");
        return ExitUsage;
    }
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
    if (options.output != nullptr && *options.output == '\0') {
        Usage(io, "-o needs a file name");
        return ExitUsage;
    }
    if (options.keys > 1) {
        Usage(io, "--key given more than once");
        return ExitUsage;
    }
    if (options.keys > 0 && options.keyStdin) {
        Usage(io, "--key and --key-stdin cannot be used together");
        return ExitUsage;
    }
    if (options.keyStdin &&
        std::find(files.begin(), files.end(), std::string_view("-")) != files.end()) {
        Usage(io, "--key-stdin cannot be used with - (standard input holds the data)");
        return ExitUsage;
    }
    XxteaKey key{};
    if (const int status = ReadKey(options, io, key); status != ExitSuccess) {
        return status;
    }
    const int32_t direction = command == "encrypt" ? DirectionEncrypt : DirectionDecrypt;
    bool allDone = true;
    {
        // Exit 0 only once every output and its folder are on the disk: the batch's end.
        FileBatch batch;
        for (const char* file : files) {
            if (Cancelled(io)) {
                break;
            }
            const Job job{file, options.output == nullptr ? "" : options.output, key, direction,
                          options};
            RunJob(job, io, batch, allDone);
        }
        batch.Finish();
    }
    SecureWipe(key.data(), sizeof key);
    return allDone && !Cancelled(io) ? ExitSuccess : ExitFailed;
}

// The key's words and text pass through the frames of the jobs: registers spilled there (many
// on 32-bit x86) can leave copies behind, so the stack they ran on is cleared once they end.
[[gnu::noinline]] void ClearStackBelow() {
    unsigned char area[32768];
    // The array is not read afterwards, so ordinary stores to it could be optimised away; hence
    // SecureWipe.
    SecureWipe(area, sizeof area);
}

int RunFileCommand(std::string_view command, const std::vector<const char*>& files,
                   const Options& options, CommandStreams& io) {
    // Both calls are made from this frame, so ClearStackBelow's array lies over the stack that
    // RunFileJobs has just given up. Calling it from inside RunFileJobs would miss that function's
    // own frame.
    const int status = RunFileJobs(command, files, options, io);
    ClearStackBelow();
    return status;
}

// Each row through the block path as the vector panel runs it: the key shown as words, the
// plaintext encrypted and compared with the expected ciphertext, and decrypted back as well.
int RunSelfTest(CommandStreams& io) {
    size_t width = 0;
    for (const TestVectorStruct& row : TestVectors) {
        // The longest name sets the column of the verdicts: with a width of 10, a name of 7
        // characters is followed by 3 + 2 = 5 blanks.
        width = std::max(width, row.Name.size());
    }
    int matches = 0;
    for (const TestVectorStruct& row : TestVectors) {
        bool match = false;
        try {
            const KeyTexts key = FormatKey(row.Key);
            const std::array<std::string_view, 4> words{key.Words[0], key.Words[1], key.Words[2],
                                                        key.Words[3]};
            const std::string cipher = TransformHexBlock(row.PlainText, words, DirectionEncrypt);
            // The decryption takes the computed ciphertext, not the table's, and runs just when
            // the first comparison held. The table's text is put in upper case so that its letter
            // case does not decide the verdict.
            match = cipher == UpperCase(row.CipherText) &&
                    TransformHexBlock(cipher, words, DirectionDecrypt) == UpperCase(row.PlainText);
        } catch (const ConversionError&) {
            // A row that cannot be converted counts as a failure and the remaining rows are still
            // checked.
            match = false;
        }
        matches += match ? 1 : 0;
        io.Out << row.Name << std::string(width - row.Name.size() + 2, ' ')
               << (match ? "MATCH" : "FAILURE") << '\n';
    }
    io.Out << matches << " of " << TestVectorCount << " vectors match\n";
    return matches == TestVectorCount ? ExitSuccess : ExitFailed;
}

// The error box's text: the message with a full stop unless it ends in one (or in a
// character below it, such as a closing bracket's neighbours).
std::string ErrorBoxText(std::string message) {
    // 'd' and ')' show the two sides: a message ending in 'd' gets a full stop, one ending in ')'
    // does not, because ')' comes before '.' in ASCII. The cast makes bytes of UTF-8 text from
    // 0x80 up count as above '.' where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

// What the math panel shows for x = X and y = Y: the same parse, chain and text. The decimal
// separator is the C library's for the environment's locale, '.' where that is not installed.
int RunCalc(const char* xText, const char* yText, CommandStreams& io) {
    // A locale that is not installed leaves the C locale, and its '.'.
    (void)std::setlocale(LC_ALL, "");
    // Points into storage that a later setlocale or localeconv call may overwrite, so the
    // separator is copied into a string before anything else happens.
    const char* point = std::localeconv()->decimal_point;
    const std::string separator = point != nullptr && *point != '\0' ? point : ".";
    try {
        // X is parsed before Y, so when both are malformed the message is about X. The value is
        // rounded to double before the calculation and the result again before it is formatted.
        const double x = RoundToDouble(ParseExtended(xText, separator));
        const int64_t y = ParseInt64(yText);
        const double result = RoundToDouble(SinOfQuotient(x, y));
        io.Out << FormatGeneral(result, separator) << '\n';
        return ExitSuccess;
    } catch (const ConversionError& e) {
        Message(io, ErrorBoxText(e.Message()));
    } catch (const ArithmeticError& e) {
        Message(io, ErrorBoxText(e.what()));
    }
    return ExitFailed;
}

// A command that takes no key and writes no file.
bool RefuseFileOptions(std::string_view command, const Options& options, CommandStreams& io) {
    // Looks at options alone: a key in the environment is no reason to refuse, as it may be set
    // for other commands. True means the usage error has already been written.
    if (options.keys > 0 || options.keyStdin) {
        Usage(io, std::string(command) + " takes no key");
        return true;
    }
    if (options.outputs > 0) {
        Usage(io, std::string(command) + " writes no file: -o is for encrypt and decrypt");
        return true;
    }
    return false;
}

}  // namespace

int RunCommand(int argc, char* const* argv, CommandStreams& io) {
    Options options;
    std::vector<const char*> positional;
    if (!ParseOptions(argc, argv, options, positional, io)) {
        return ExitUsage;
    }
    // Comes after the parsing but before the command is looked at, so `-h encrypt` shows the help
    // without a file or a key, while an unknown option beside --help is still an error. With both
    // given, help goes before version.
    if (options.help) {
        io.Out << HelpText;
        return ExitSuccess;
    }
    if (options.version) {
        io.Out << Program << ' ' << XXTEA_VERSION << '\n';
        return ExitSuccess;
    }
    if (positional.empty()) {
        Usage(io, "no command given (encrypt, decrypt, self-test or calc)");
        return ExitUsage;
    }
    // The command is the first argument that is not an option, so options may also stand in front
    // of it.
    const std::string_view command = positional.front();
    const std::vector<const char*> rest(positional.begin() + 1, positional.end());
    if (command == "encrypt" || command == "decrypt") {
        return RunFileCommand(command, rest, options, io);
    }
    if (command == "self-test") {
        if (RefuseFileOptions(command, options, io)) {
            return ExitUsage;
        }
        if (!rest.empty()) {
            Usage(io, "self-test takes no argument");
            return ExitUsage;
        }
        return RunSelfTest(io);
    }
    if (command == "calc") {
        if (RefuseFileOptions(command, options, io)) {
            return ExitUsage;
        }
        if (rest.size() != 2) {
            Usage(io, "calc takes two numbers, X and Y");
            return ExitUsage;
        }
        return RunCalc(rest[0], rest[1], io);
    }
    Usage(io, "unknown command " + ShellQuoted(command));
    return ExitUsage;
}

std::string ProgressLine(uint64_t done, uint64_t total, double seconds) {
    // A total of zero counts as complete and avoids a division by zero. The division cuts off: 12
    // MiB of 256 MiB is 1200 / 256 = 4.69, shown as 4, and 100 appears only once done reaches
    // total.
    const std::string percent = std::to_string(total == 0 ? 100 : done * 100 / total);
    std::string line = MebibyteText(static_cast<double>(done)) + " MiB of " +
                       MebibyteText(static_cast<double>(total)) + " MiB  " +
                       std::string(percent.size() < 3 ? 3 - percent.size() : 0, ' ') + percent +
                       '%';
    // With no time elapsed there is no speed to show, and the division is avoided.
    if (seconds > 0) {
        line += "  " + MebibyteText(static_cast<double>(done) / seconds) + " MiB/s";
    }
    return line;
}
