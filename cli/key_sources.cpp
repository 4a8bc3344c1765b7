// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/key_sources.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "cipher/descriptor.h"
#include "cipher/key_memory.h"
#include "cli/key_input.h"
#include "cli/shell_quote.h"
#include "text/translation.h"

namespace {

// Echo off on a terminal while it lives, and the terminal's settings as they were once it goes.
// The line break that ends the key is still echoed (ECHONL), so what follows starts a line.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd, &saved_) != 0) {
            return;
        }
        struct termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
        quiet.c_lflag |= ECHONL;
        // Flushed: what was typed before the question is no part of the key.
        on_ = Set(quiet);
    }
    ~EchoOff() {
        if (on_) {
            Set(saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool On() const { return on_; }

  private:
    // A signal's timer interrupts the wait for the output to drain; the settings must still
    // come back.
    bool Set(const struct termios& settings) const {
        while (tcsetattr(fd_, TCSAFLUSH, &settings) != 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    int fd_;
    struct termios saved_ = {};
    bool on_ = false;
};

// Ctrl+Z held back while it lives: stopped at the question, the program would leave the echo
// off for the shell, and after `fg` the key would be echoed. Once the settings are back, a
// held Ctrl+Z stops the program as usual.
class StopHeld {
  public:
    StopHeld() {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        pthread_sigmask(SIG_BLOCK, &stop, &before_);
    }
    ~StopHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    StopHeld(const StopHeld&) = delete;
    StopHeld& operator=(const StopHeld&) = delete;

  private:
    sigset_t before_ = {};
};

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        text.remove_prefix(static_cast<size_t>(put));
    }
}

// Shows `prompt`, then reads one line, with the terminal's echo off from before the prompt is
// shown, so that nothing typed after it is echoed. Failed with errno set when the echo cannot
// be turned off: the key would be shown.
KeyLine::Outcome ReadUnseen(int terminal, std::string_view prompt, const std::atomic<bool>* cancel,
                            KeyLine& line) {
    KeyLine::Outcome outcome = KeyLine::Failed;
    int error = 0;
    {
        const StopHeld stopHeld;  // made first, so it goes once the settings are back
        const EchoOff echoOff(terminal);
        if (!echoOff.On()) {
            return KeyLine::Failed;
        }
        WriteAll(terminal, prompt);
        outcome = line.ReadFrom(terminal, cancel);
        error = errno;
    }
    if (outcome == KeyLine::Interrupted) {
        WriteAll(terminal, "\n");  // the shell's prompt comes on a line of its own
    }
    errno = error;  // the read's, not the settings' restoring
    return outcome;
}

// While on, a signal ends the program at once: for waits that leave nothing to put back.
class EndingAtOnce {
  public:
    explicit EndingAtOnce(CommandStreams& io) : io_(io) {
        if (io_.EndAtOnce != nullptr) {
            io_.EndAtOnce(true);
        }
    }
    ~EndingAtOnce() {
        if (io_.EndAtOnce != nullptr) {
            io_.EndAtOnce(false);
        }
    }
    EndingAtOnce(const EndingAtOnce&) = delete;
    EndingAtOnce& operator=(const EndingAtOnce&) = delete;

  private:
    CommandStreams& io_;
};

int ReadKeyStdin(CommandStreams& io, KeyLine& line) {
    KeyLine::Outcome outcome = KeyLine::Failed;
    int error = 0;
    if (isatty(io.InFd) == 1) {
        outcome = ReadUnseen(io.InFd, "", io.Cancel, line);
        error = errno;
    } else {
        const EndingAtOnce atOnce(io);
        outcome = line.ReadFrom(io.InFd, io.Cancel);
        error = errno;
    }
    switch (outcome) {
        case KeyLine::Read:
            return ExitSuccess;
        case KeyLine::Empty:
            Usage(io, Translated("--key-stdin: no key on standard input"));
            return ExitUsage;
        case KeyLine::TooLong:
            Usage(io, Formatted(Translated("--key-stdin: the key line is longer than %s bytes"),
                                {std::to_string(KeyLineMaxBytes)}));
            return ExitUsage;
        case KeyLine::Failed:
            Message(io, Formatted(Translated("cannot read the key from standard input: %s"),
                                  {std::strerror(error)}));
            return ExitFailed;
        case KeyLine::Interrupted:
            break;
    }
    return ExitFailed;
}

// Whether `fd` is the very file or pipe standard input is (a name such as /dev/stdin, a FIFO
// standard input was opened from): reading a key from it would take the data's first bytes.
bool IsStandardInput(int fd, const CommandStreams& io) {
    struct stat key = {};
    struct stat in = {};
    return fstat(fd, &key) == 0 && fstat(io.InFd, &in) == 0 && key.st_dev == in.st_dev &&
           key.st_ino == in.st_ino;
}

int ReadKeyFile(const char* name, const KeyFrom& from, CommandStreams& io, KeyLine& line) {
    const std::string file = ShellQuoted(name);
    KeyLine::Outcome outcome = KeyLine::Failed;
    int error = 0;
    bool shared = false;
    {
        // Opening a FIFO waits for its writer.
        const EndingAtOnce atOnce(io);
        const Descriptor fd(open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
        struct stat status = {};
        if (fd.Get() < 0 || fstat(fd.Get(), &status) != 0) {
            Message(io, Formatted(Translated("cannot read key file %s: %s"),
                                  {file, std::strerror(errno)}));
            return ExitUsage;
        }
        if (from.dataOnStdin && IsStandardInput(fd.Get(), io)) {
            Usage(io,
                  Formatted(Translated("--key-file %s is standard input, which holds the data (-)"),
                            {file}));
            return ExitUsage;
        }
        shared = (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
        outcome = line.ReadFrom(fd.Get(), io.Cancel);
        error = errno;
    }
    switch (outcome) {
        case KeyLine::Read:
            if (!line.Text().empty()) {
                // Warned, not refused as ssh does: a key on a FAT stick cannot be made private.
                if (shared && !from.options.quiet) {
                    Message(io,
                            Formatted(Translated("warning: key file %s can be read by other users"),
                                      {file}));
                }
                return ExitSuccess;
            }
            [[fallthrough]];
        case KeyLine::Empty:
            Message(io, Formatted(Translated("key file %s holds no key"), {file}));
            return ExitUsage;
        case KeyLine::TooLong:
            Message(io,
                    Formatted(Translated("the first line of key file %s is longer than %s bytes"),
                              {file, std::to_string(KeyLineMaxBytes)}));
            return ExitUsage;
        case KeyLine::Failed:
            Message(io, Formatted(Translated("cannot read key file %s: %s"),
                                  {file, std::strerror(error)}));
            return ExitUsage;
        case KeyLine::Interrupted:
            break;
    }
    return ExitFailed;
}

// One line typed on the terminal after `prompt`, the prompt and the echo on the terminal only.
int AskOnTerminal(int terminal, std::string_view prompt, CommandStreams& io, KeyLine& line) {
    const KeyLine::Outcome outcome = ReadUnseen(terminal, prompt, io.Cancel, line);
    switch (outcome) {
        case KeyLine::Read:
            return ExitSuccess;
        case KeyLine::Empty:
            WriteAll(terminal, "\n");
            Message(io, Translated("no key typed"));
            return ExitUsage;
        case KeyLine::TooLong:
            Usage(io, Formatted(Translated("the key typed is longer than %s bytes"),
                                {std::to_string(KeyLineMaxBytes)}));
            return ExitUsage;
        case KeyLine::Failed:
            Message(io, Formatted(Translated("cannot read the key from the terminal: %s"),
                                  {std::strerror(errno)}));
            return ExitFailed;
        case KeyLine::Interrupted:
            break;
    }
    return ExitFailed;
}

// Overwrites a key's text where the process list (argv) or /proc/PID/environ shows it: blanks
// of the same length, so the strings beside it stay where they are.
void BlankInPlace(char* text) {
    for (; *text != '\0'; ++text) {
        *text = ' ';
    }
}

// The usage error of a key text that is no key, or ExitSuccess with `key` filled.
int ParsedKey(std::string_view text, CommandStreams& io, XxteaKey& key) {
    const KeyTextCheck check = ParseKeyText(text, key);
    switch (check.problem) {
        case KeyTextCheck::None:
            return ExitSuccess;
        case KeyTextCheck::WordCount:
            Usage(io,
                  Translated(
                      "the key must be four hexadecimal words separated by commas (K1,K2,K3,K4)"));
            break;
        case KeyTextCheck::BadWord:
            Usage(io, Formatted(
                          Translated("key word %s is not a hexadecimal number of at most 32 bits"),
                          {std::to_string(check.word)}));
            break;
    }
    return ExitUsage;
}

// The key typed on the terminal: once, or twice and the same both times.
int AskForKey(int terminal, KeyPrompt prompt, CommandStreams& io, XxteaKey& key) {
    {
        KeyLine line;
        if (const int status = AskOnTerminal(terminal, Translated("Key (K1,K2,K3,K4): "), io, line);
            status != ExitSuccess) {
            return status;
        }
        if (const int status = ParsedKey(line.Text(), io, key); status != ExitSuccess) {
            return status;
        }
    }
    if (prompt != KeyPrompt::Twice) {
        return ExitSuccess;
    }
    KeyLine again;
    if (const int status = AskOnTerminal(terminal, Translated("Same key again: "), io, again);
        status != ExitSuccess) {
        return status;
    }
    const Secret<XxteaKey> second;
    if (ParseKeyText(again.Text(), *second).problem != KeyTextCheck::None || *second != key) {
        Message(io, Translated("the two keys differ; nothing was written"));
        return ExitFailed;
    }
    return ExitSuccess;
}

}  // namespace

bool KeySourcesAgree(const Options& options, const std::vector<const char*>& files,
                     CommandStreams& io) {
    if (options.keys > 1) {
        Usage(io, Formatted(Translated("%s given more than once"), {"--key"}));
        return false;
    }
    if (options.keyFiles > 1) {
        Usage(io, Formatted(Translated("%s given more than once"), {"--key-file"}));
        return false;
    }
    std::vector<std::string_view> given;
    if (options.keys > 0) {
        given.emplace_back("--key");
    }
    if (options.keyFiles > 0) {
        given.emplace_back("--key-file");
    }
    if (options.keyStdin) {
        given.emplace_back("--key-stdin");
    }
    if (given.size() > 1) {
        Usage(io, Formatted(Translated("%s and %s cannot be used together"), {given[0], given[1]}));
        return false;
    }
    if (options.keyStdin &&
        std::find(files.begin(), files.end(), std::string_view("-")) != files.end()) {
        Usage(io, Translated("--key-stdin cannot be used with - (standard input holds the data)"));
        return false;
    }
    return true;
}

int ReadKey(const KeyFrom& from, CommandStreams& io, int32_t direction, XxteaKey& key) {
    return ReadKey(from, io, direction == DirectionEncrypt ? KeyPrompt::Twice : KeyPrompt::Once,
                   key);
}

int ReadKey(const KeyFrom& from, CommandStreams& io, KeyPrompt prompt, XxteaKey& key) {
    const Options& options = from.options;
    if (options.key != nullptr) {
        const int status = ParsedKey(options.key, io, key);
        BlankInPlace(options.key);
        return status;
    }
    if (options.keyFile != nullptr || options.keyStdin) {
        KeyLine line;
        const int status = options.keyFile != nullptr ? ReadKeyFile(options.keyFile, from, io, line)
                                                      : ReadKeyStdin(io, line);
        return status != ExitSuccess ? status : ParsedKey(line.Text(), io, key);
    }
    if (io.KeyVariable != nullptr) {
        const int status = ParsedKey(io.KeyVariable, io, key);
        BlankInPlace(io.KeyVariable);
        return status;
    }
    const Descriptor terminal(
        io.Terminal == nullptr ? -1 : open(io.Terminal, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal.Get() < 0) {
        Usage(io, Formatted(Translated("no key given: use --key, --key-file, --key-stdin or %s"),
                            {KeyVariableName}));
        return ExitUsage;
    }
    return AskForKey(terminal.Get(), prompt, io, key);
}
