// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The command line as a script sees it, run in this process: exit statuses, what goes to
// stdout and stderr, and the files written, for well-formed and malformed command lines. The
// built program's own table (streams, signals, terminals, write errors) is in
// check_command_line.sh.

#include "cli/command_line.h"
#include "cli/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/test_files.h"
#include "tests/test_random.h"
#include "text/test_vectors.h"

namespace {

// Drives RunCommand inside the test process and compares exit status, message text, output bytes
// and the files left behind with exact expectations. A test describes a call as an Invocation; the
// fixture's Run turns it into argv, string streams, real descriptors and a fake clock, and hands
// back an Outcome. Expected cipher bytes are not stored but come from the file cipher through
// CoreOutput, so the command line is checked against the core it wraps. State shared within a test
// is its scratch folder, so a second run that writes the same name needs --force or a removal
// first. Reading a key also changes the process itself, which one test depends on seeing
// unchanged.
constexpr char Key[] = "1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809";
// The same key as Key, word for word: the text 1A2B3C4D is 0x1A2B3C4D here. Command lines use the
// text and CoreOutput uses the words, so changing one without the other makes the output
// comparisons fail.
constexpr XxteaKey KeyWords{0x1A2B3C4D, 0x5E6F7081, 0x92A3B4C5, 0xD6E7F809};

// Looks at the name itself and does not follow a link, so a symbolic link whose target is gone
// still counts as existing.
bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// A key file only its owner may read.
void WritePrivate(const std::string& path, const std::string& bytes) {
    // The mode is set after the write and does not depend on the umask. ASSERT_EQ needs a function
    // returning void and leaves only this helper, so the calling test carries on after a failed
    // chmod.
    Write(path, bytes);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
}

// Messages and file data travel apart: out and err are what the command wrote to the two string
// streams, while encrypted or decrypted bytes go to a descriptor and are read back from a file. A
// test of a stream job therefore looks at stdoutBytes, not at out.
struct Outcome {
    int status;
    std::string out;
    std::string err;
    std::string stdoutBytes;  // what went to the output descriptor
};

// Tests fill this by position, so the order of the members matters: {args, "", {}, true} means
// empty input, no key variable and a terminal. A new member belongs at the end, with a default.
struct Invocation {
    std::vector<std::string> args;
    std::string input = {};                       // standard input
    std::optional<std::string> keyVariable = {};  // XXTEA_WORKBENCH_KEY
    bool terminal = false;                        // stderr and stdout are terminals
    bool cancelled = false;                       // a signal came before the command ran
};

// The whole of stderr for a usage error, hint line included. Failures of a job, and key files that
// cannot be used, carry the prefix but no hint, so they are compared with text built elsewhere.
std::string UsageError(const std::string& message) {
    return "xxtea-workbench: " + message + "\nTry 'xxtea-workbench --help' for more information.\n";
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 40003 is two pieces of 16384 bytes and a last one of 7235, which is not a multiple of
        // four. The last piece is longer than 4 bytes, so encrypting this file brings no warning
        // and tests can expect an empty stderr.
        std::string bytes(40003, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random.rng());
        }
        plain = bytes;
        Write(Path("plain.bin"), plain);
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Runs the arguments after the program's name; "@" stands for plain.bin. Standard input
    // and output are files of the folder. `around`, if given, makes the call itself.
    using Command = std::function<int()>;
    // The command is wrapped in a callable so that a test can do work directly before and after
    // it, at a known stack depth. An `around` must call it and return its status, and must not
    // keep it, because it refers to locals of this function.
    Outcome Run(const Invocation& call, const std::function<int(const Command&)>& around = {}) {
        std::vector<std::string> arguments{"xxtea-workbench"};
        for (const std::string& argument : call.args) {
            // Only an argument that is exactly "@" is replaced; one that merely contains the sign
            // is passed on unchanged.
            arguments.push_back(argument == "@" ? Path("plain.bin") : argument);
        }
        // The pointers are taken only once `arguments` is complete. Adding a string later could
        // reallocate the vector and leave these pointers dangling.
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // argv ends with a null pointer, as main's does, but the count passed below is
        // arguments.size() and leaves it out.
        argv.push_back(nullptr);
        Write(Path(".stdin"), call.input);
        const int in = open(Path(".stdin").c_str(), O_RDONLY | O_CLOEXEC);
        const int out =
            open(Path(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::ostringstream outText;
        std::ostringstream errText;
        CommandStreams io{outText, errText, in, out};
        // Both descriptors are plain files, so these flags alone make the command behave as if it
        // were on a terminal.
        io.ErrIsTerminal = call.terminal;
        io.OutIsTerminal = call.terminal;
        // The copy lives until the command has returned. A null KeyVariable means the variable is
        // not set, which differs from one set to an empty string.
        std::string variable = call.keyVariable.value_or("");
        io.KeyVariable = call.keyVariable ? variable.data() : nullptr;
        std::atomic<bool> cancel{call.cancelled};
        io.Cancel = &cancel;
        // A clock that moves a second per look, so that every progress call draws.
        io.Seconds = [this] { return clock += 1.0; };
        const Command command = [&] {
            return RunCommand(static_cast<int>(arguments.size()), argv.data(), io);
        };
        const int status = around ? around(command) : command();
        close(in);
        close(out);
        // The output is read back before the two stream files are removed. Removing them here
        // keeps them out of Names(), which tests compare with an exact list.
        const std::string written = Contents(Path(".stdout"));
        std::filesystem::remove(Path(".stdin"));
        std::filesystem::remove(Path(".stdout"));
        return {status, outText.str(), errText.str(), written};
    }

    // What the core writes for `bytes` under KeyWords.
    std::string CoreOutput(const std::string& bytes, int32_t direction) {
        // Works on a copy under its own name, so plain.bin and any output a test is about to
        // examine stay untouched. Both the copy and its output are removed again to keep the
        // folder's listing exact. The check is an EXPECT because a function that returns a value
        // cannot use ASSERT.
        const std::string copy = Path("reference.bin");
        Write(copy, bytes);
        EXPECT_EQ(XxteaFile(copy.c_str(), KeyWords, direction), FileDone);
        const std::string output = Contents(XxteaOutputName(copy, direction));
        std::filesystem::remove(copy);
        std::filesystem::remove(XxteaOutputName(copy, direction));
        return output;
    }

    // The names in the folder, the fixture's own files left out.
    std::vector<std::string> Names() const {
        // plain.bin is in the list, so a folder where nothing was written gives {"plain.bin"}. The
        // names are sorted because a directory iterator promises no order.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TestRandom random;
    // Must stay above `folder`: members are initialised in the order they are declared, and folder
    // takes its path from this one.
    const ScratchFolder scratch{"xxtea-command-line"};
    std::string folder = scratch.Path().string();
    std::string plain;
    // Counts on through all runs of one test: each look at the clock adds a second, and a second
    // Run does not start at zero again.
    double clock = 0;
};

// The key variable comes before the input here, the reverse of Invocation, so the loop below names
// the fields one by one instead of passing the tail through.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
    std::optional<std::string> keyVariable = {};
    std::string input = {};
};

TEST_F(CommandLineTest, UsageErrorsExitWithTwoAndTouchNoFile) {
    const std::string fourWords =
        "the key must be four hexadecimal words separated by commas (K1,K2,K3,K4)";
    // Words are counted from 1, as the message does: "1,2,xyz,q" has two bad words and is reported
    // as word 3, the first of them.
    const auto badWord = [](int n) {
        return "key word " + std::to_string(n) + " is not a hexadecimal number of at most 32 bits";
    };
    // Several rows fix which fault is named. "-qx" complains of x, since q is a known option in
    // the same cluster, while "-key" is read as short options and fails at k. With all three key
    // options given, the message names --key and --key-file although --key-stdin came first on the
    // line. An unknown "--bogus=1a2b3c4d" is reported without its value. The key line of 1025
    // digits is one byte over the limit of 1024.
    const std::vector<UsageCase> cases{
        {{}, "no command given (encrypt, decrypt, block, self-test or calc)"},
        {{"--bogus", "self-test"}, "unknown option '--bogus'"},
        {{"--bogus=1a2b3c4d", "self-test"}, "unknown option '--bogus'"},
        {{"--ke=1,2,3,4", "encrypt", "@"}, "ambiguous option '--ke'"},
        {{"-x", "self-test"}, "unknown option '-x'"},
        {{"-qx", "self-test"}, "unknown option '-x'"},
        {{"--force=yes", "encrypt", "@"}, "option '--force' takes no value"},
        {{"-key", Key, "encrypt", "@"}, "unknown option '-k'"},
        {{"calc", "-1", "2"}, "unknown option '-1' (a negative number goes after --)"},
        {{"frobnicate", "@"}, "unknown command 'frobnicate'"},
        {{"Encrypt", "@", "--key", Key}, "unknown command 'Encrypt'"},
        {{"encrypt", "--key", Key}, "encrypt: no FILE given (- reads standard input)"},
        {{"encrypt", "@", "--key"}, "option '--key' needs a value"},
        {{"encrypt", "@", "-o"}, "option '--output' (-o) needs a value"},
        {{"encrypt", "@", "@", "-o", "x", "--key", Key},
         "-o names the output of one FILE; 2 were given"},
        {{"encrypt", "@", "-o", "x", "--output=y", "--key", Key}, "-o given more than once"},
        {{"encrypt", "-", "-", "--key", Key}, "- (standard input) given more than once"},
        {{"encrypt", "-", "--key-stdin"},
         "--key-stdin cannot be used with - (standard input holds the data)"},
        {{"encrypt", "@"},
         "no key given: use --key, --key-file, --key-stdin or XXTEA_WORKBENCH_KEY"},
        {{"encrypt", "@", "--key", Key, "--key", Key}, "--key given more than once"},
        {{"encrypt", "@", "--key", Key, "--key-stdin"},
         "--key and --key-stdin cannot be used together"},
        {{"encrypt", "@", "--key-stdin", "--key-file=k", "--key", Key},
         "--key and --key-file cannot be used together"},
        {{"encrypt", "@", "--key-stdin", "--key-file=k"},
         "--key-file and --key-stdin cannot be used together"},
        {{"encrypt", "@", "--key-file=k", "--key-file=k"}, "--key-file given more than once"},
        {{"encrypt", "@", "--key-file"}, "option '--key-file' needs a value"},
        {{"encrypt", "@", "--key", "1,2,3"}, fourWords},
        {{"encrypt", "@", "--key", "1,2,3,4,5"}, fourWords},
        {{"encrypt", "@", "--key", ""}, fourWords},
        // A bad word is named by its place: most of a real key word must not reach a log.
        {{"encrypt", "@", "--key", "1,2,xyz,q"}, badWord(3)},
        {{"encrypt", "@", "--key", "1,,3,4"}, badWord(2)},
        {{"encrypt", "@", "--key", "1,2,3,123456789"}, badWord(4)},
        {{"encrypt", "@", "--key", "1, 2,3,4"}, badWord(2)},
        {{"encrypt", "@", "--key", "-1,2,3,4"}, badWord(1)},
        {{"encrypt", "@"}, badWord(1), "0x1,2,3,4"},
        {{"encrypt", "@", "--key-stdin"}, "--key-stdin: no key on standard input"},
        {{"encrypt", "@", "--key-stdin"},
         "--key-stdin: the key line is longer than 1024 bytes",
         {},
         std::string(1025, '0') + "\n"},
        {{"self-test", "--key", Key}, "self-test takes no key"},
        {{"self-test", "-o", "x"}, "self-test writes no file: -o is for encrypt and decrypt"},
        {{"self-test", "@"}, "self-test takes no argument"},
        {{"calc", "1"}, "calc takes two numbers, X and Y"},
        {{"calc", "1", "2", "3"}, "calc takes two numbers, X and Y"},
    };
    for (const UsageCase& c : cases) {
        // The input is empty unless the row gives one, so "--key-stdin: no key on standard input"
        // is the result of reading a file of zero bytes.
        const Outcome outcome = Run({c.args, c.input, c.keyVariable});
        std::string shown;
        for (const std::string& argument : c.args) {
            shown += " " + argument;
        }
        SCOPED_TRACE("xxtea-workbench" + shown);
        EXPECT_EQ(outcome.status, ExitUsage);
        EXPECT_EQ(outcome.err, UsageError(c.message));
        EXPECT_EQ(outcome.out, "");
        // Neither an output nor a temporary file may remain, whichever check refused the command
        // line.
        EXPECT_EQ(Names(), std::vector<std::string>{"plain.bin"});
    }
}

TEST_F(CommandLineTest, EveryKeySourceAndArgumentOrderWritesTheCoresOutput) {
    const std::string expected = CoreOutput(plain, DirectionEncrypt);
    // Two forms of key file: one ends in a plain newline, the other in a carriage return and
    // newline with more text after it. Both must give the same key, so only the first line counts
    // and its carriage return is dropped.
    WritePrivate(Path("key"), std::string(Key) + "\n");
    WritePrivate(Path("key crlf"), std::string(Key) + "\r\nthe rest is not read\n");
    // 0000092A3B4C5 has 13 digits but still fits 32 bits, whereas 123456789 in the usage cases
    // does not. The environment's "0,0,0,0" is a well-formed key: if it won over --key the job
    // would succeed with other bytes, and only the comparison of contents would show it. One
    // --key-stdin row has no newline at its end.
    const std::vector<Invocation> calls{
        {{"encrypt", "@", "--key", Key}},
        {{"--key=" + std::string(Key), "encrypt", "@"}},
        {{"encrypt", "@", "--key", "1a2b3c4d,5e6f7081,92a3b4c5,d6e7f809"}},
        // Leading zeros, as the window's fields take them.
        {{"encrypt", "@", "--key", "001A2B3C4D,5E6F7081,0000092A3B4C5,D6E7F809"}},
        {{"encrypt", "--key-stdin", "@"}, std::string(Key) + "\n"},
        {{"encrypt", "@", "--key-stdin"}, std::string(Key) + "\r\nnot read\n"},
        {{"encrypt", "@", "--key-stdin"}, Key},
        {{"encrypt", "@", "--key-file", Path("key")}},
        {{"encrypt", "@", "--key-file=" + Path("key crlf")}},
        {{"encrypt", "@"}, "", Key},
        // An option outranks the environment.
        {{"encrypt", "@", "--key", Key}, "", "0,0,0,0"},
        {{"-q", "encrypt", "--key", Key, "--", "@"}},
    };
    for (const Invocation& call : calls) {
        // Without this the second call would be refused because its output exists, and an old file
        // from an earlier call could pass for the new one.
        std::filesystem::remove(Path("plain.bin.enc"));
        const Outcome outcome = Run(call);
        // The index is a pointer difference, which works only because `call` is a reference to the
        // vector's element and not a copy.
        SCOPED_TRACE(call.args.front() + " ... (" + std::to_string(&call - calls.data()) + ")");
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
        // Compared inside EXPECT_TRUE, so a mismatch reports only the expression; EXPECT_EQ would
        // print 40003 random bytes twice.
        EXPECT_TRUE(Contents(Path("plain.bin.enc")) == expected);
    }
}

// DIR in `err` stands for the scratch folder, whose path is known only when the test runs.
struct KeyFileCase {
    std::string name;
    std::optional<std::string> contents;  // nullopt: no such file; "/": a folder
    int status;
    std::string err;
};

// A key file's faults, said with its name and never with its contents; a key file others may
// read is used, with a warning unless -q.
TEST_F(CommandLineTest, KeyFilesThatHoldNoKeyAreRefusedAndReadableOnesWarned) {
    // One digit more than the longest accepted line of 1024 bytes, the newline not counted.
    const std::string tooLong = std::string(1025, '0') + "\n";
    const std::vector<KeyFileCase> cases{
        {"missing", std::nullopt, ExitUsage,
         "cannot read key file 'DIR/missing': No such file or directory"},
        {"folder", "/", ExitUsage, "cannot read key file 'DIR/folder': Is a directory"},
        {"empty", "", ExitUsage, "key file 'DIR/empty' holds no key"},
        {"blank first line", "\n" + std::string(Key) + "\n", ExitUsage,
         "key file 'DIR/blank first line' holds no key"},
        {"long", tooLong, ExitUsage,
         "the first line of key file 'DIR/long' is longer than 1024 bytes"},
    };
    // Puts the real folder in place of each DIR and adds the prefix, without the --help hint: a
    // key file that cannot be used exits with the usage status but does not print it. The search
    // starts again from the front after each replacement, so it ends only if the folder's path
    // does not contain DIR itself.
    const auto message = [this](const std::string& text) {
        std::string shown = "xxtea-workbench: " + text + "\n";
        for (size_t at = shown.find("DIR"); at != std::string::npos; at = shown.find("DIR")) {
            shown.replace(at, 3, folder);
        }
        return shown;
    };
    for (const KeyFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path(c.name);
        // An empty optional compares unequal to "/", so for a missing file neither branch runs and
        // nothing is created.
        if (c.contents == "/") {
            std::filesystem::create_directory(file);
        } else if (c.contents) {
            WritePrivate(file, *c.contents);
        }
        const Outcome outcome = Run({{"encrypt", "@", "--key-file", file}});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, message(c.err));
        EXPECT_FALSE(Exists(Path("plain.bin.enc")));
        // Takes away a file or an empty folder alike, and for the missing file it does nothing and
        // reports no error.
        std::filesystem::remove(file);
    }

    // Unlike the faults above, a malformed word is an ordinary usage error with the hint, and it
    // names the word's place but neither its text nor the file.
    WritePrivate(Path("bad word"), "1,2,xyz,4\n");
    const Outcome bad = Run({{"encrypt", "@", "--key-file", Path("bad word")}});
    EXPECT_EQ(bad.status, ExitUsage);
    EXPECT_EQ(bad.err, UsageError("key word 3 is not a hexadecimal number of at most 32 bits"));

    const std::string expected = CoreOutput(plain, DirectionEncrypt);
    // Octal modes: readable by the group only, by others only, and by everyone. Each one alone
    // must bring the warning.
    for (const mode_t mode : {0640, 0604, 0444}) {
        // The trace shows the mode in decimal: 416 is 0640, 388 is 0604 and 292 is 0444.
        SCOPED_TRACE(mode);
        WritePrivate(Path("shared"), Key);
        ASSERT_EQ(chmod(Path("shared").c_str(), mode), 0);
        for (const bool quiet : {false, true}) {
            // Both the quiet and the loud pass write this name, and neither gives --force.
            std::filesystem::remove(Path("plain.bin.enc"));
            std::vector<std::string> args{"encrypt", "@", "--key-file", Path("shared")};
            if (quiet) {
                args.emplace_back("-q");
            }
            const Outcome outcome = Run({args});
            EXPECT_EQ(outcome.status, ExitSuccess);
            EXPECT_EQ(outcome.err, quiet ? ""
                                         : message("warning: key file 'DIR/shared' can be "
                                                   "read by other users"));
            EXPECT_TRUE(Contents(Path("plain.bin.enc")) == expected);
        }
        // The file is made afresh for each mode. After 0444 not even its owner has write
        // permission, so writing over it could fail, while removing it needs only the folder's
        // permission.
        std::filesystem::remove(Path("shared"));
    }
}

// Once a key is read, neither a core handler nor another process of the user can read the
// process's memory.
TEST_F(CommandLineTest, AKeyMakesTheProcessNotDumpable) {
    // The flag belongs to the whole process and stays cleared once a key has been read. If another
    // test that reads a key ran earlier in the same process, this assertion would stop the test.
    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "this test runs in a process of its own";
    const Outcome job = Run({{"encrypt", "@", "--key", Key}});
    ASSERT_EQ(job.status, ExitSuccess) << job.err;
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer keeps frames on a stack of its own

// Whether any of the byte strings, each given inverted so that the search itself leaves no
// copy, is in the 64 KiB of stack below the caller, where the command's frames were.
[[gnu::noinline]] bool InStackBelow(const std::vector<std::string>& inverted) {
    // The address of this local marks the upper end of the search, since the stack grows
    // downwards. Reads go through volatile pointers so that the compiler keeps them, although no
    // live object is there.
    volatile unsigned char here = 0;
    const auto* top = const_cast<const unsigned char*>(&here);
    for (const std::string& bytes : inverted) {
        // Moves one byte at a time, so a word is found at any alignment. The bound keeps the whole
        // byte string below `here`.
        for (const volatile unsigned char* at = top - 64 * 1024; at + bytes.size() <= top; ++at) {
            // Counts how many bytes agree after inverting the stack's: a '1' is 0x31 in memory,
            // its inverse is 0xCE, and 0xCE is what the needle holds. Only a match over the full
            // length counts.
            size_t same = 0;
            while (same < bytes.size() && static_cast<unsigned char>(~at[same]) ==
                                              static_cast<unsigned char>(bytes[same])) {
                ++same;
            }
            if (same == bytes.size()) {
                return true;
            }
        }
    }
    return false;
}

// Clears the stack below the caller a little further than InStackBelow looks, so that what the
// test itself left there is not taken for the command's.
[[gnu::noinline]] void ClearStackBelow() {
    // 72 KiB against the 64 KiB searched, so 8 KiB to spare for frames at slightly different
    // depths. The stores are volatile because the array is dead on return and plain ones could be
    // dropped.
    volatile unsigned char area[72 * 1024];
    for (volatile unsigned char& byte : area) {
        byte = 0;
    }
}

// Runs `run` 4 KiB deeper in the stack than its caller, so that InStackBelow, called from there
// afterwards, sees its frames whole and does not overwrite them with its own.
[[gnu::noinline]] void Deeper(const std::function<void()>& run) {
    volatile unsigned char gap[4096];
    gap[0] = 0;
    run();
    // Using the array after the call keeps its 4 KiB in place while `run` works; otherwise the
    // compiler could give up the frame before the call and the gap would be lost.
    gap[sizeof(gap) - 1] = gap[0];
}

// Flips all the bits of each byte; doing it twice gives the first string back. The operator works
// on an int, hence the cast to char.
std::string Inverted(std::string bytes) {
    for (char& c : bytes) {
        c = static_cast<char>(~c);
    }
    return bytes;
}

#endif

// Once a file command is done, neither the key line read from standard input nor the key's
// words are left in the stack the command ran on.
TEST_F(CommandLineTest, TheKeyIsLeftInNoFrameOfTheCommand) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps frames on a stack of its own";
#else
    // The words in their text and as the bytes of each word in memory.
    std::vector<std::string> needles;
    for (const char* word : {"1A2B3C4D", "5E6F7081", "92A3B4C5", "D6E7F809"}) {
        needles.push_back(Inverted(word));
    }
    // Four bytes in the machine's own order: on a little-endian processor 0x1A2B3C4D is searched
    // as 4D 3C 2B 1A. Together with the texts there are eight needles.
    for (const uint32_t word : KeyWords) {
        needles.push_back(Inverted(std::string(reinterpret_cast<const char*>(&word), 4)));
    }
    // The three encrypt calls write the same plain.bin.enc, so each carries -f. Path("key") only
    // forms the name here; the file is written after the table and before the first run.
    const std::pair<const char*, Invocation> calls[] = {
        {"standard input", {{"encrypt", "@", "--key-stdin", "-f"}, Key}},
        {"the environment", {{"decrypt", "@", "-f"}, "", Key}},
        {"an option", {{"encrypt", "@", "-f", "--key", Key}}},
        {"a key file", {{"encrypt", "@", "-f", "--key-file", Path("key")}}},
    };
    WritePrivate(Path("key"), Key);
    for (const auto& [source, call] : calls) {
        SCOPED_TRACE(std::string("the key from ") + source);
        // Starts as true, so the test fails if Run ever stops calling the function it is given.
        bool left = true;
        const Outcome outcome = Run(call, [&](const Command& command) {
            int status = 0;
            // The order and the shared caller matter. Clearing first removes what setting up the
            // call left, and searching directly after the command leaves no other call in between
            // that could overwrite a remaining key and hide it. All three start from this frame,
            // so they cover the same stretch of stack.
            ClearStackBelow();
            Deeper([&] { status = command(); });
            left = InStackBelow(needles);
            return status;
        });
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_FALSE(left);
    }
#endif
}

// The file, the stream and the named output of a stream all carry the same bytes.
TEST_F(CommandLineTest, StreamsAndOutputNamesWriteTheSameBytes) {
    for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        const std::string command = direction == DirectionEncrypt ? "encrypt" : "decrypt";
        SCOPED_TRACE(command);
        // Decrypting random bytes is a valid job too: the result means nothing, but the core gives
        // the same bytes for it, which is all that is compared.
        const std::string expected = CoreOutput(plain, direction);
        const std::string suffix = direction == DirectionEncrypt ? ".enc" : ".dec";

        Outcome outcome = Run({{command, "-", "--key", Key}, plain});
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_TRUE(outcome.stdoutBytes == expected);

        outcome = Run({{command, "@", "-o", "-", "--key", Key}});
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_TRUE(outcome.stdoutBytes == expected);
        // With the output sent to the stream, the usual file beside the input must not appear as
        // well.
        EXPECT_FALSE(Exists(Path("plain.bin" + suffix)));

        outcome = Run({{command, "@", "--output=" + Path("named.out"), "--key", Key}});
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_TRUE(Contents(Path("named.out")) == expected);

        outcome = Run({{command, "-", "-o", Path("from-stdin.out"), "--key", Key}, plain});
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_TRUE(Contents(Path("from-stdin.out")) == expected);
        EXPECT_EQ(outcome.stdoutBytes, "");

        // An existing output stays unless --force.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{command, "@", "-o", Path("named.out")},
              std::vector<std::string>{command, "-", "-o", Path("from-stdin.out")}}) {
            // args[3] is the output's name in both rows. The first run must leave the text "old"
            // in it, and only the added -f lets the second replace it.
            Write(args[3], "old");
            std::vector<std::string> withKey = args;
            withKey.insert(withKey.end(), {"--key", Key});
            outcome = Run({withKey, plain});
            EXPECT_EQ(outcome.status, ExitFailed);
            EXPECT_EQ(outcome.err,
                      "xxtea-workbench: '" + args[3] + "' already exists; --force replaces it\n");
            EXPECT_EQ(Contents(args[3]), "old");
            withKey.push_back("-f");
            outcome = Run({withKey, plain});
            EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
            EXPECT_TRUE(Contents(args[3]) == expected);
        }
        // The decrypt pass uses the same output names and starts without --force, so what the
        // encrypt pass left has to go. Names() returns a finished list, so removing files while
        // walking it is fine.
        for (const std::string& name : Names()) {
            if (name != "plain.bin") {
                std::filesystem::remove(Path(name));
            }
        }
    }
}

TEST_F(CommandLineTest, SeveralFilesGoOnPastOneThatFails) {
    Write(Path("second.bin"), "second file's bytes");
    // third.bin itself does not exist, only its output name is taken. The missing input is what
    // gets reported, and the file already there keeps its contents.
    Write(Path("third.bin.enc"), "taken");
    const Outcome outcome = Run({{"encrypt", "@", Path("missing.bin"), Path("second.bin"),
                                  Path("third.bin"), "--key", Key}});
    // One failure is enough for the failed status, although two files were written. The messages
    // follow the order of the arguments.
    EXPECT_EQ(outcome.status, ExitFailed);
    EXPECT_EQ(outcome.err, "xxtea-workbench: cannot open '" + Path("missing.bin") +
                               "': No such file or directory\n"
                               "xxtea-workbench: cannot open '" +
                               Path("third.bin") + "': No such file or directory\n");
    EXPECT_TRUE(Contents(Path("plain.bin.enc")) == CoreOutput(plain, DirectionEncrypt));
    EXPECT_TRUE(Contents(Path("second.bin.enc")) ==
                CoreOutput("second file's bytes", DirectionEncrypt));
    EXPECT_EQ(Contents(Path("third.bin.enc")), "taken");
}

TEST_F(CommandLineTest, AnExistingOutputIsKeptUnlessForced) {
    Write(Path("plain.bin.enc"), "old output");
    Outcome outcome = Run({{"encrypt", "@", "--key", Key}});
    EXPECT_EQ(outcome.status, ExitFailed);
    EXPECT_EQ(outcome.err, "xxtea-workbench: '" + Path("plain.bin.enc") +
                               "' already exists; --force replaces it\n");
    EXPECT_EQ(Contents(Path("plain.bin.enc")), "old output");
    // The refused job leaves no temporary file beside the old output.
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain.bin", "plain.bin.enc"}));

    outcome = Run({{"encrypt", "@", "--force", "--no-sync", "--key", Key}});
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    EXPECT_TRUE(Contents(Path("plain.bin.enc")) == CoreOutput(plain, DirectionEncrypt));
}

TEST_F(CommandLineTest, WarningsUnlessQuiet) {
    Write(Path("tiny"), "abc");
    Write(Path("notes.enc"), plain);
    // One full piece of 16384 bytes and a last piece of 2, which falls in the range of 1 to 4 that
    // is written as it is. The other small input, "abc", is a file made up of such a piece alone.
    Write(Path("tail"), std::string(16384 + 2, 't'));
    struct Case {
        std::vector<std::string> args;
        std::string warning;
    };
    const std::vector<Case> cases{
        {{"encrypt", Path("tiny")},
         "'" + Path("tiny") + "' is not encrypted: a file of 1 to 4 bytes is written as it is"},
        {{"decrypt", Path("tiny")},
         "'" + Path("tiny") + "' is copied as it is: a file of 1 to 4 bytes is never encrypted"},
        {{"encrypt", Path("tail")},
         "'" + Path("tail") +
             "': the last 2 bytes are not encrypted: a last piece of 1 to 4 bytes is written as "
             "it is"},
        {{"encrypt", "-"},
         "standard input is not encrypted: a file of 1 to 4 bytes is written as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        for (const bool quiet : {false, true}) {
            std::vector<std::string> args = c.args;
            // The loop runs each command twice onto the same output, so the second pass needs
            // --force.
            args.insert(args.end(), {"--key", Key, "--force"});
            if (quiet) {
                args.push_back("-q");
            }
            // "abc" is offered as standard input to each row, but only the row with - as its FILE
            // takes its data from there.
            const Outcome outcome = Run({args, "abc"});
            EXPECT_EQ(outcome.status, ExitSuccess);
            EXPECT_EQ(outcome.err, quiet ? "" : "xxtea-workbench: warning: " + c.warning + "\n");
        }
    }

    // A name that already ends in .enc is skipped, as gzip skips .gz, unless --force.
    Outcome outcome = Run({{"encrypt", Path("notes.enc"), "--key", Key}});
    // Skipping is a notice and not a failure, so a script that encrypts a whole folder twice still
    // gets success. With -q the notice goes but the file is skipped all the same.
    EXPECT_EQ(outcome.status, ExitSuccess);
    EXPECT_EQ(outcome.err, "xxtea-workbench: '" + Path("notes.enc") +
                               "' already has the .enc suffix; skipped (--force encrypts it)\n");
    EXPECT_FALSE(Exists(Path("notes.enc.enc")));
    outcome = Run({{"encrypt", Path("notes.enc"), "--key", Key, "-q"}});
    EXPECT_EQ(outcome.err, "");
    EXPECT_FALSE(Exists(Path("notes.enc.enc")));
    outcome = Run({{"encrypt", Path("notes.enc"), "--key", Key, "-f"}});
    EXPECT_EQ(outcome.status, ExitSuccess);
    EXPECT_TRUE(Exists(Path("notes.enc.enc")));
    // An output named with -o is what a script asked for: nothing is skipped.
    outcome = Run({{"encrypt", Path("notes.enc"), "-o", Path("named"), "--key", Key}});
    EXPECT_EQ(outcome.status, ExitSuccess);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(Exists(Path("named")));
}

TEST_F(CommandLineTest, FailedJobsExitWithOneAndSayWhy) {
    // 252 bytes fit within the usual limit of 255 for one name, so the input can be created; with
    // the suffix it is 256 and the output cannot.
    const std::string longName(252, 'n');  // + ".enc" is longer than a name may be
    Write(Path(longName), "abcd");
    Write(Path("bad\033[31mname"), "abcd");
    const std::string missing = Path("missing.txt");
    // The name in the next to last row lacks its final e, so it is not the file made above and
    // cannot be opened. Only the escape byte goes into $'...'; the text around it stays in plain
    // quotes. In the row before, the input exists but the output's folder does not, so the message
    // names the output.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"encrypt", missing}, "cannot open '" + missing + "': No such file or directory"},
        {{"decrypt", missing, "-o", "-"},
         "cannot open '" + missing + "': No such file or directory"},
        {{"decrypt", folder}, "'" + folder + "' is not a regular file"},
        {{"decrypt", folder, "-o", "-"}, "'" + folder + "' is not a regular file"},
        {{"encrypt", Path(longName)},
         "cannot create '" + Path(longName) + ".enc': File name too long"},
        {{"encrypt", ""}, "no file named"},
        // A name that would drive the terminal is quoted as a shell would take it back.
        {{"encrypt", Path("bad\033[31mname"), "-o", Path("none/x")},
         "cannot create '" + Path("none") + "/x': No such file or directory"},
        {{"encrypt", Path("bad\033[31mnam")},
         "cannot open '" + Path("bad") + "'$'\\033''[31mnam': No such file or directory"},
        // Encrypted bytes would garble a terminal.
        {{"encrypt", "@", "-o", "-"},
         "encrypted data is not written to a terminal; redirect it, or give -o FILE or --force"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> withKey = args;
        withKey.insert(withKey.end(), {"--key", Key});
        // All rows run as on a terminal, which the last one needs to be refused. The exact
        // comparison of stderr also shows that no progress line is mixed into a message.
        const Outcome outcome = Run({withKey, "", {}, true});
        SCOPED_TRACE(message);
        EXPECT_EQ(outcome.status, ExitFailed);
        EXPECT_EQ(outcome.err, "xxtea-workbench: " + message + "\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.stdoutBytes, "");
    }
    // Decrypted bytes may go to a terminal, and with --force encrypted ones too.
    EXPECT_EQ(Run({{"decrypt", "@", "-o", "-", "--key", Key}, "", {}, true}).status, ExitSuccess);
    EXPECT_EQ(Run({{"encrypt", "@", "-fo", "-", "--key", Key}, "", {}, true}).status, ExitSuccess);
}

// A signal sets the cancel: the job stops, nothing is left, no file after it is started, and
// the program (not tested here) then ends by the signal.
TEST_F(CommandLineTest, ACancelStopsEveryJobSilently) {
    // The second file is real and readable, so if the command went on to it, second.bin.enc would
    // show up in the listing below.
    Write(Path("second.bin"), plain);
    const Outcome outcome =
        Run({{"encrypt", "@", Path("second.bin"), "--key", Key}, "", {}, false, true});
    EXPECT_EQ(outcome.status, ExitFailed);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain.bin", "second.bin"}));
}

TEST_F(CommandLineTest, AProgressLineOnlyOnATerminalAndOnlyForLongFiles) {
    const std::string big = Path("big.bin");
    // 192 full pieces of 16384 bytes and 5 bytes more. Five is just over the 1 to 4 that bring a
    // warning, so any text on stderr here is the progress line.
    Write(big, std::string(3 * 1024 * 1024 + 5, 'x'));

    const Outcome quiet = Run({{"encrypt", big, "--key", Key}});
    EXPECT_EQ(quiet.status, ExitSuccess);
    EXPECT_EQ(quiet.err, "");

    // plain.bin, at 40003 bytes, is too short for a line even on a terminal.
    const Outcome small = Run({{"encrypt", "@", "--key", Key}, "", {}, true});
    EXPECT_EQ(small.status, ExitSuccess);
    EXPECT_EQ(small.err, "");

    // -f is needed because the first run left big.bin.enc; here -q is what keeps the line away.
    const Outcome asked = Run({{"encrypt", big, "-f", "-q", "--key", Key}, "", {}, true});
    EXPECT_EQ(asked.status, ExitSuccess);
    EXPECT_EQ(asked.err, "");

    // The stream path keeps quiet too, and shows the line otherwise.
    const std::string bigBytes = Contents(big);
    const Outcome quietStream =
        Run({{"encrypt", "-", "-o", Path("s.enc"), "-q", "--key", Key}, bigBytes, {}, true});
    EXPECT_EQ(quietStream.status, ExitSuccess);
    EXPECT_EQ(quietStream.err, "");
    const Outcome shownStream =
        Run({{"encrypt", "-", "-fo", Path("s.enc"), "--key", Key}, bigBytes, {}, true});
    EXPECT_EQ(shownStream.status, ExitSuccess);
    // Standard input is a regular file in these tests, and the total shown for the stream is that
    // file's size.
    EXPECT_NE(shownStream.err.find(" MiB of 3.0 MiB "), std::string::npos) << shownStream.err;

    const Outcome shown = Run({{"encrypt", big, "-f", "--key", Key}, "", {}, true});
    EXPECT_EQ(shown.status, ExitSuccess);
    ASSERT_FALSE(shown.err.empty());
    EXPECT_EQ(shown.err.front(), '\r');
    // Each redraw starts with a carriage return, so counting them counts the drawings. The first
    // character is one, the last drawing must show 100%, and a newline ends the line for good.
    EXPECT_GE(std::count(shown.err.begin(), shown.err.end(), '\r'), 3) << shown.err;
    const size_t last = shown.err.rfind('\r');
    EXPECT_TRUE(shown.err.substr(last).starts_with("\r3.0 MiB of 3.0 MiB  100%  ")) << shown.err;
    EXPECT_TRUE(shown.err.ends_with(" MiB/s\n")) << shown.err;
    EXPECT_EQ(shown.out, "");
}

TEST(ProgressLine, ShowsBytesPercentageAndSpeed) {
    // With no bytes and no time passed there is nothing to divide by: an empty job counts as 100%
    // and shows no speed.
    EXPECT_EQ(ProgressLine(0, 0, 0), "0.0 MiB of 0.0 MiB  100%");
    // One of four MiB is 25%, padded to three digits so that the line keeps its width, and 1 MiB
    // in half a second is 2.0 MiB/s.
    EXPECT_EQ(ProgressLine(1 << 20, 4 << 20, 0.5), "1.0 MiB of 4.0 MiB   25%  2.0 MiB/s");
    // 3 << 30 is 3221225472, too large for a 32-bit int, hence uint64_t. It is 3072 MiB, and over
    // 2 seconds that makes 1536.0 MiB/s.
    EXPECT_EQ(ProgressLine(uint64_t{3} << 30, uint64_t{3} << 30, 2),
              "3072.0 MiB of 3072.0 MiB  100%  1536.0 MiB/s");
}

TEST_F(CommandLineTest, SelfTestPrintsOneVerdictPerVector) {
    const Outcome outcome = Run({{"self-test"}});
    EXPECT_EQ(outcome.status, ExitSuccess);
    EXPECT_EQ(outcome.err, "");
    std::istringstream lines(outcome.out);
    std::string line;
    // One line is read per row and matched with that row's name, so the verdicts must come in the
    // table's order. After the total nothing more may be printed.
    for (const TestVectorStruct& row : TestVectors) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_TRUE(line.starts_with(std::string(row.Name) + "  ")) << line;
        EXPECT_TRUE(line.ends_with(" MATCH")) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, std::to_string(TestVectorCount) + " of " + std::to_string(TestVectorCount) +
                        " vectors match");
    EXPECT_FALSE(std::getline(lines, line));
}

// The math panel's texts: the result with 15 digits, or the error box's text with its stop.
TEST_F(CommandLineTest, CalcPrintsWhatTheMathPanelShows) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // Negative numbers need -- in front, or they would be read as options. "$3" is taken as an
    // integer while "x" is not, and 9223372036854775808 is one more than the largest signed 64-bit
    // number. Bad values exit with the failed status and no hint, unlike a wrong number of
    // arguments.
    const std::vector<Case> cases{
        {{"calc", "1.5", "2"}, ExitSuccess, "0.902267594099095\n", ""},
        {{"calc", "--", "-2.5", "-7"}, ExitSuccess, "-0.778866893436795\n", ""},
        {{"calc", "1", "$3"}, ExitSuccess, "0.327194696796152\n", ""},
        {{"calc", "0", "5"}, ExitSuccess, "0\n", ""},
        {{"calc", "1", "0"}, ExitFailed, "", "Floating point division by zero."},
        {{"calc", "0", "0"}, ExitFailed, "", "Invalid floating point operation."},
        {{"calc", "1e200", "1"}, ExitFailed, "", "Floating point overflow."},
        {{"calc", "abc", "1"}, ExitFailed, "", "'abc' is not a valid floating point value."},
        {{"calc", "1,5", "2"}, ExitFailed, "", "'1,5' is not a valid floating point value."},
        {{"calc", "1", "x"}, ExitFailed, "", "'x' is not a valid integer value."},
        {{"calc", "1", "9223372036854775808"},
         ExitFailed,
         "",
         "'9223372036854775808' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const Outcome outcome = Run({c.args});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err.empty() ? "" : "xxtea-workbench: " + c.err + "\n");
    }
}

TEST_F(CommandLineTest, HelpAndVersionGoToStdout) {
    const Outcome help = Run({{"--help"}});
    EXPECT_EQ(help.status, ExitSuccess);
    EXPECT_EQ(help.err, "");
    // Only these parts are looked for, so the wording between them may change freely, but an
    // option dropped from the help text is noticed.
    for (const char* part :
         {"Usage: xxtea-workbench", "encrypt FILE...", "decrypt FILE...", "self-test", "calc X Y",
          "--output=FILE", "--force", "--quiet", "--key=K1,K2,K3,K4", "--key-stdin", "--no-sync",
          "XXTEA_WORKBENCH_KEY", "process list", "Exit status", "block encrypt|decrypt",
          "--vector=N", "--trace[=rounds|steps]"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(Run({{"-h", "encrypt"}}).out, help.out) << "help wins over a command";
    // "--he" has a single completion, whereas "--ke" in the usage cases fits several key options
    // and is refused.
    EXPECT_EQ(Run({{"--he"}}).out, help.out) << "a long option may be abbreviated";

    const Outcome version = Run({{"--version"}});
    EXPECT_EQ(version.status, ExitSuccess);
    // XXTEA_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(version.out, "xxtea-workbench " XXTEA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
