/*
 * Settles which single source the key comes from and turns its text into the caller's key.
 * KeySourcesAgree turns down option combinations that contradict each other; ReadKey then picks
 * one source and passes its text through one shared parse. Failures come back as an exit status,
 * with a message except when the read was interrupted.
 */
#include "app/key_sources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "app/key_input.h"

bool KeySourcesAgree(const Options& options, const std::vector<const char*>& files,
                     CommandStreams& io) {
    if (options.keys > 1) {
        Usage(io, "--key given more than once");
        return false;
    }
    if (options.keys > 0 && options.keyStdin) {
        Usage(io, "--key and --key-stdin cannot be used together");
        return false;
    }
    // Comparing with a string_view matches the characters; two plain char pointers would be
    // compared by address.
    if (options.keyStdin &&
        std::find(files.begin(), files.end(), std::string_view("-")) != files.end()) {
        Usage(io, "--key-stdin cannot be used with - (standard input holds the data)");
        return false;
    }
    return true;
}

int ReadKey(const Options& options, CommandStreams& io, XxteaKey& key) {
    KeyLine line;
    std::string_view text;
    // An option wins over the environment variable, which is consulted only when neither option
    // was given.
    if (options.key != nullptr) {
        text = options.key;
    } else if (options.keyStdin) {
        if (io.EndAtOnce != nullptr) {
            io.EndAtOnce(true);
        }
        const KeyLine::Outcome outcome = line.ReadFrom(io.InFd, io.Cancel);
        // Saved at once, since the EndAtOnce call below may change errno before strerror needs it.
        const int error = errno;
        // Switched back before the outcome is looked at, so that the early returns below cannot
        // leave it on.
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
            case KeyLine::Interrupted:
                return ExitFailed;
        }
        // A view into `line`, which is declared outside this branch so that it outlives the parse.
        text = line.Text();
    } else if (io.KeyVariable != nullptr) {
        text = io.KeyVariable;
    } else {
        Usage(io, std::string("no key given: use --key, --key-stdin or ") + KeyVariableName);
        return ExitUsage;
    }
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
