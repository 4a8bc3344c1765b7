// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/command_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "cli/shell_quote.h"
#include "text/translation.h"

namespace {

// --help's paragraphs, a catalogue entry each; the examples are commands, kept as they are.
constexpr const char* HelpParagraphs[] = {
    N_("Usage: xxtea-workbench encrypt|decrypt [OPTION]... FILE...\n"
       "  or:  xxtea-workbench block encrypt|decrypt [OPTION]... [TEXT]\n"
       "  or:  xxtea-workbench self-test\n"
       "  or:  xxtea-workbench calc [--] X Y\n"
       "  or:  xxtea-workbench [QT-OPTION]...\n"),
    N_("Encrypts or decrypts each FILE with XXTEA, writing FILE.enc or FILE.dec beside\n"
       "it as the window's file panel does. A FILE of - is standard input, written to\n"
       "standard output. With no command, or only Qt's window options (-platform\n"
       "offscreen, -style NAME), opens the XXTEA Workbench window; the commands need no\n"
       "display.\n"),
    N_("Commands:\n"
       "  encrypt FILE...  encrypt each FILE into FILE.enc\n"
       "  decrypt FILE...  decrypt each FILE into FILE.dec\n"
       "  block encrypt|decrypt [TEXT]\n"
       "                   encrypt or decrypt one block typed as hexadecimal text (2\n"
       "                   to 512 words, at most 4096 digits) as the block panel does;\n"
       "                   without TEXT, or with -, it is read from standard input\n"
       "  self-test        check the block cipher against its known-answer vectors\n"
       "  calc X Y         print sin(X^2/Y) as the math panel shows it (X a decimal\n"
       "                   number with the locale's decimal separator, Y a 64-bit\n"
       "                   integer)\n"),
    N_("Options:\n"
       "  -o, --output=FILE     write the output to FILE (- for standard output);\n"
       "                        only with one input\n"
       "  -f, --force           replace an existing output, encrypt a FILE that ends in\n"
       "                        .enc, write encrypted data to a terminal, decrypt onto\n"
       "                        a file system that lets every user read the output\n"
       "                        (exFAT, FAT)\n"
       "  -q, --quiet           no progress line and no warnings; errors are shown\n"
       "      --key=K1,K2,K3,K4 the 128-bit key as four hexadecimal words of 1 to 8\n"
       "                        digits\n"
       "      --key-file=FILE   read the key, in the same form, from the first line of\n"
       "                        FILE (at most 1024 bytes)\n"
       "      --key-stdin       read the key, in the same form, from the first line of\n"
       "                        standard input (at most 1024 bytes)\n"
       "      --no-sync         name each output without waiting for it to reach the\n"
       "                        disk\n"
       "      --vector=N        block encrypt: the key and plaintext of known-answer\n"
       "                        row N (1 to 20), then MATCH or FAILURE; no TEXT, no\n"
       "                        key\n"
       "      --trace[=rounds|steps]\n"
       "                        block: print every round (or every step) before the\n"
       "                        result, the key and each word with it; the format is in\n"
       "                        xxtea-workbench(1), TRACE\n"
       "  -h, --help            show this help and exit\n"
       "      --version         show the version and exit\n"),
    N_("Without --key, --key-file or --key-stdin the key comes from the environment\n"
       "variable XXTEA_WORKBENCH_KEY, and without that it is asked for on the terminal,\n"
       "without echo (twice when encrypting files). A key given with --key can be\n"
       "seen by other users in the process list until it is read (then it is blanked\n"
       "there); the other ways keep it out of it.\n"),
    N_("An existing output is kept unless --force is given. What a job promises about\n"
       "its output (named only once whole and synced, nothing left by a failed or\n"
       "interrupted job) is in xxtea-workbench(1), HOW AN OUTPUT IS WRITTEN. -o may\n"
       "name a FIFO or a character device (/dev/null), which is written into. On a\n"
       "terminal, a progress line is shown on standard error while a large file is\n"
       "processed. A last piece of 1 to 4 bytes cannot be encrypted and is written as\n"
       "it is, with a warning.\n"),
    N_("The output is the input's 16 KiB chunks transformed in turn, with no header;\n"
       "decrypting gives back the plaintext followed by up to 3 zero bytes.\n"),
    N_("Examples:\n"),
    N_("Exit status: 0 on success, 1 when a job, the self-test, calc, block (a text\n"
       "that does not convert, a vector's FAILURE) or a write failed, 2 when the\n"
       "command line or the key is wrong, 128 + N when signal N ended the program.\n"),
};

constexpr std::string_view HelpExamples =
    "  xxtea-workbench encrypt notes.txt\n"
    "  xxtea-workbench encrypt notes.txt --key-file=key.txt\n"
    "  XXTEA_WORKBENCH_KEY=K1,K2,K3,K4 xxtea-workbench encrypt *.txt\n"
    "  tar -c photos | xxtea-workbench encrypt - > photos.tar.enc\n"
    "  xxtea-workbench decrypt notes.txt.enc -o - | less\n"
    "  xxtea-workbench block encrypt 0123456789abcdef --key-file=key.txt\n"
    "  xxtea-workbench block encrypt --vector 1 --trace\n"
    "  xxtea-workbench calc -- -1.5 2\n";

}  // namespace

// Joins the translated paragraphs in table order. Each ends in a newline of its own, so the one
// added between two of them makes a blank line; none comes before the first.
std::string HelpText() {
    std::string text;
    for (const char* paragraph : HelpParagraphs) {
        if (!text.empty()) {
            text += '\n';
        }
        text += Translated(paragraph);
        // The heading is recognised by its untranslated text, so the examples follow it in every
        // language. The literal must match the table's entry exactly: if only one is edited, the
        // examples silently drop out of the help.
        if (std::string_view(paragraph) == "Examples:\n") {
            text += HelpExamples;
        }
    }
    return text;
}

namespace {

// Long options without a short form.
enum LongOnly : int {
    // Starts above every character value, so a long-only option cannot be mistaken for a short
    // option's letter; OptionProblem relies on this when it tests for 256 and up.
    KeyOption = 256,
    KeyFileOption,
    KeyStdinOption,
    NoSyncOption,
    VersionOption,
    VectorOption,
    TraceOption,
};

// With a null third field getopt_long returns the fourth: a letter where a short form exists, so
// `--force` and `-f` reach the same case in ParseOptions, otherwise a LongOnly value. The last row
// ends the table for getopt_long, which is given no length.
constexpr struct option LongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"force", no_argument, nullptr, 'f'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"key", required_argument, nullptr, KeyOption},
    {"key-file", required_argument, nullptr, KeyFileOption},
    {"key-stdin", no_argument, nullptr, KeyStdinOption},
    {"no-sync", no_argument, nullptr, NoSyncOption},
    {"version", no_argument, nullptr, VersionOption},
    {"vector", required_argument, nullptr, VectorOption},
    {"trace", optional_argument, nullptr, TraceOption},
    {nullptr, 0, nullptr, 0},
};
// ':' first: a missing value is told apart from an unknown option.
constexpr char ShortOptions[] = ":o:fqh";

// Finds the long name for an option's value, so a message can name the option by it: 'f' gives
// force, 258 gives key-stdin. A value not in the table gives an empty text, not null.
const char* LongNameOf(int value) {
    for (const struct option& entry : LongOptions) {
        if (entry.name != nullptr && entry.val == value) {
            return entry.name;
        }
    }
    return "";
}

// The long options that `typed` ("--ke", value cut off) could abbreviate.
int LongMatches(std::string_view typed) {
    int matches = 0;
    for (const struct option& entry : LongOptions) {
        // The end row has no name, and a string_view built from null would be undefined, so the
        // name is tested first. `ke` counts 3 (key, key-file, key-stdin), `ver` counts 1.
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
    // The leading ':' in ShortOptions makes getopt_long return ':' here. Both `-o` and `--output`
    // report 'o', so one message names both forms; the other options that need a value have only a
    // long form.
    if (result == ':') {
        return option == 'o'
                   ? std::string(Translated("option '--output' (-o) needs a value"))
                   : Formatted(Translated("option '--%s' needs a value"), {LongNameOf(option)});
    }
    // A known option is refused here for a value, as in `--force=1`, which reports 'f'. The test
    // for 0 must come before strchr, which would find the terminating zero and take an unknown
    // long option for a known one.
    if (option >= 256 || (option != 0 && std::strchr(ShortOptions + 1, option) != nullptr)) {
        return Formatted(Translated("option '--%s' takes no value"), {LongNameOf(option)});
    }
    if (option == 0) {
        // The value after '=' is left out: it may be a key.
        const std::string_view typed = element.substr(0, element.find('='));
        // Skips the two dashes; the min keeps substr from throwing when the text is shorter than
        // that. For `--ke=1,2,3,4` typed is `--ke`, and `ke` fits three options, so it is called
        // ambiguous; `--foo` fits none and is unknown.
        return Formatted(LongMatches(typed.substr(std::min<size_t>(2, typed.size()))) > 1
                             ? Translated("ambiguous option %s")
                             : Translated("unknown option %s"),
                         {ShellQuoted(typed)});
    }
    const std::string shown = ShellQuoted("-" + std::string(1, static_cast<char>(option)));
    // `calc -1.5 2` lands here with '1', and `-.5` with '.', because getopt_long takes the
    // character after a single dash for a short option.
    if ((option >= '0' && option <= '9') || option == '.') {
        return Formatted(Translated("unknown option %s (a negative number goes after --)"),
                         {shown});
    }
    return Formatted(Translated("unknown option %s"), {shown});
}

}  // namespace

void Usage(CommandStreams& io, std::string_view message) {
    io.Err << Program << ": " << message << '\n'
           << Formatted(Translated("Try '%s --help' for more information."), {Program}) << '\n';
}

void Message(CommandStreams& io, std::string_view message) {
    io.Err << Program << ": " << message << '\n';
}

bool ParseOptions(int argc, char* const* argv, Options& options,
                  std::vector<const char*>& positional, CommandStreams& io) {
    // getopt_long reorders what it is given; the caller's array stays as it is.
    std::vector<char*> arguments(argv, argv + argc);
    // Keeps the null end that argv itself has at argc. Only the pointers were copied: optarg still
    // points into the caller's strings, which is what lets the key be blanked in argv afterwards.
    arguments.push_back(nullptr);
    optind = 0;  // a full restart of getopt's state, for every call
    // getopt_long prints nothing itself; errors go through Usage to io.Err instead.
    opterr = 0;
    while (true) {
        const int result = getopt_long(argc, arguments.data(), ShortOptions, LongOptions, nullptr);
        if (result == -1) {
            break;
        }
        switch (result) {
            case 'o':
                // The last value wins and the count goes up, so a caller can tell a repeated
                // option from a single one. --key, --key-file and --vector work the same way.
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
            case KeyFileOption:
                options.keyFile = optarg;
                ++options.keyFiles;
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
            case VectorOption:
                options.vector = optarg;
                ++options.vectors;
                break;
            case TraceOption:
                options.trace = true;
                // Null for a bare --trace, since an optional value counts only when joined by '='.
                // In `--trace steps` the word steps therefore becomes a positional argument. The
                // last --trace decides: a bare one after `--trace=steps` sets this back to null.
                options.traceDetail = optarg;
                break;
            default:
                // Reached for ':' and '?'. optopt holds the option at fault; the argument at
                // optind - 1 matters only for an unknown long option, which getopt_long has
                // already stepped past. The clamp keeps the index off the program's name and the
                // closing null; a refused option means argc is at least 2, so its bounds are in
                // order.
                Usage(io, OptionProblem(result, optopt,
                                        arguments[std::clamp(optind - 1, 1, argc - 1)]));
                return false;
        }
    }
    // Everything before optind has been consumed by now, so the rest are the positional arguments
    // in their typed order. Ending at argc leaves out the null added above.
    positional.assign(arguments.begin() + optind, arguments.begin() + argc);
    return true;
}
