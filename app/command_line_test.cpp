// The command line as a script sees it: exit statuses, what goes to stdout and stderr, and the
// files written, for well-formed and malformed command lines.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/test_files.h"
#include "cipher/xxtea.h"
#include "tests/test_random.h"
#include "text/test_vectors.h"

namespace {

// The same key as KeyWords, in the form the command line takes; the two must change together, or
// comparisons with the core's output fail.
constexpr char Key[] = "1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809";
constexpr XxteaKey KeyWords{0x1A2B3C4D, 0x5E6F7081, 0x92A3B4C5, 0xD6E7F809};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// One run of the program as a test describes it. The defaults give an empty standard input, no
// variable and no terminal; the optional keeps an unset variable apart from one set to an empty
// text.
struct Invocation {
    std::vector<std::string> args;
    std::string input = {};                       // standard input
    std::optional<std::string> keyVariable = {};  // XXTEA_WORKBENCH_KEY
    bool terminal = false;
    std::function<bool()> interrupted = {};
};

// The complete text of a usage error, so that a comparison for equality also catches extra output
// on stderr.
std::string UsageError(const std::string& message) {
    return "xxtea-workbench: " + message + "\nTry 'xxtea-workbench --help' for more information.\n";
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The length leaves partial pieces at both levels: 40003 is two chunks of 16384 bytes and
        // 7235 more, and 3 over a multiple of 4, so decrypting returns one zero byte of padding.
        std::string bytes(40003, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random.rng());
        }
        plain = bytes;
        Write(Path("plain.bin"), plain);
    }

    std::string Path(const std::string& name) const {
        return folder.path().toStdString() + "/" + name;
    }

    // Runs the arguments after the program's name; "@" stands for plain.bin.
    Outcome Run(Invocation call) {
        std::vector<std::string> arguments{"xxtea-workbench"};
        for (const std::string& argument : call.args) {
            // The folder's path is known only at run time, so the tables write "@" and the name is
            // filled in here.
            arguments.push_back(argument == "@" ? Path("plain.bin") : argument);
        }
        std::istringstream in(call.input);
        std::ostringstream out;
        std::ostringstream err;
        CommandStreams io{in, out, err};
        io.ErrIsTerminal = call.terminal;
        io.KeyVariable = call.keyVariable;
        io.Interrupted = call.interrupted;
        // A clock that moves a second per look, so that every progress call draws.
        io.Seconds = [this] { return clock += 1.0; };
        const int status = RunCommand(arguments, io);
        return {status, out.str(), err.str()};
    }

    // What the core writes for plain.bin under KeyWords.
    std::string CoreOutput(int32_t direction) {
        // The reference is made from a copy under another name, so that plain.bin.enc can only
        // come from the command under test.
        const std::string copy = Path("reference.bin");
        Write(copy, plain);
        // EXPECT instead of ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this function returns a string.
        EXPECT_EQ(XxteaFile(copy.c_str(), KeyWords, direction), FileDone);
        return Contents(XxteaOutputName(copy, direction));
    }

    TestRandom random;
    // The folder and its contents are deleted with the fixture, and each test gets a fixture of
    // its own, so no output is carried over from one test to the next.
    QTemporaryDir folder;
    std::string plain;
    // Moves on with each look for as long as the fixture lives, so a second run in the same test
    // continues from the first one's time.
    double clock = 0;
};

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
    // Left out in rows where the variable is to be unset.
    std::optional<std::string> keyVariable = {};
};

TEST_F(CommandLineTest, UsageErrorsExitWithTwoAndTouchNoFile) {
    // Shared by the rows with too few words, too many words and an empty key.
    const std::string fourWords =
        "the key must be four hexadecimal words separated by commas (K1,K2,K3,K4)";
    const std::vector<UsageCase> cases{
        {{}, "no command given (encrypt, decrypt or self-test)"},
        {{"--bogus", "self-test"}, "unknown option '--bogus'"},
        {{"-x", "self-test"}, "unknown option '-x'"},
        {{"frobnicate", "@"}, "unknown command 'frobnicate'"},
        {{"Encrypt", "@", "--key", Key}, "unknown command 'Encrypt'"},
        {{"encrypt", "--key", Key}, "encrypt: no FILE given"},
        {{"decrypt", "@", "@", "--key", Key}, "decrypt takes one FILE"},
        {{"encrypt", "@", "--key"}, "Missing value after '--key'."},
        {{"encrypt", "@"}, "no key given: use --key, --key-stdin or XXTEA_WORKBENCH_KEY"},
        {{"encrypt", "@", "--key", "1,2,3"}, fourWords},
        {{"encrypt", "@", "--key", "1,2,3,4,5"}, fourWords},
        {{"encrypt", "@", "--key", ""}, fourWords},
        // The window's texts for a bad key field, the first bad word reported.
        {{"encrypt", "@", "--key", "1,2,xyz,q"},
         "invalid key: '$xyz' is not a valid integer value"},
        {{"encrypt", "@", "--key", "1,,3,4"}, "invalid key: '$' is not a valid integer value"},
        {{"encrypt", "@", "--key", "1,2,3,123456789"},
         "invalid key: '$123456789' is not a valid integer value"},
        {{"encrypt", "@", "--key", "1, 2,3,4"}, "invalid key: '$ 2' is not a valid integer value"},
        {{"encrypt", "@"}, "invalid key: '$0x1' is not a valid integer value", "0x1,2,3,4"},
        {{"encrypt", "@", "--key", Key, "--key-stdin"},
         "--key and --key-stdin cannot be used together"},
        {{"encrypt", "@", "--key-stdin"}, "--key-stdin: no key on standard input"},
        {{"self-test", "--key", Key}, "self-test takes no key: the vectors bring their own"},
        {{"self-test", "@"}, "self-test takes no file"},
    };
    for (const UsageCase& c : cases) {
        // The standard input is empty in each row, which is also what the --key-stdin row without
        // a key relies on.
        const Outcome outcome = Run({c.args, "", c.keyVariable});
        std::string shown;
        for (const std::string& argument : c.args) {
            shown += " " + argument;
        }
        SCOPED_TRACE("xxtea-workbench" + shown);
        EXPECT_EQ(outcome.status, ExitUsage);
        EXPECT_EQ(outcome.err, UsageError(c.message));
        EXPECT_EQ(outcome.out, "");
        // A stream that cannot open the name is not good, so this expects that neither direction
        // left an output beside plain.bin.
        EXPECT_FALSE(std::ifstream(Path("plain.bin.enc")).good());
        EXPECT_FALSE(std::ifstream(Path("plain.bin.dec")).good());
    }
}

TEST_F(CommandLineTest, EveryKeySourceAndArgumentOrderWritesTheCoresOutput) {
    const std::string expected = CoreOutput(DirectionEncrypt);
    // The rows vary the position of the options, the case of the hexadecimal digits and the end of
    // the key line: a line feed, a carriage return with a line feed and more text after it, or no
    // line end at all.
    const std::vector<Invocation> calls{
        {{"encrypt", "@", "--key", Key}},
        {{"--key=" + std::string(Key), "encrypt", "@"}},
        {{"encrypt", "@", "--key", "1a2b3c4d,5e6f7081,92a3b4c5,d6e7f809"}},
        {{"encrypt", "--key-stdin", "@"}, std::string(Key) + "\n"},
        {{"encrypt", "@", "--key-stdin"}, std::string(Key) + "\r\nnot read\n"},
        {{"encrypt", "@", "--key-stdin"}, Key},
        {{"encrypt", "@"}, "", Key},
        // An option outranks the environment.
        {{"encrypt", "@", "--key", Key}, "", "0,0,0,0"},
    };
    for (const Invocation& call : calls) {
        // Removes the output of the row before; otherwise an old file could pass for a new one,
        // and without --force an existing output is kept.
        std::remove(Path("plain.bin.enc").c_str());
        const Outcome outcome = Run(call);
        // `call` refers to the element inside the vector, so its address minus the start of the
        // data is the row's index.
        SCOPED_TRACE(call.args.front() + " ... (" + std::to_string(&call - calls.data()) + ")");
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
        // Comparing inside EXPECT_TRUE keeps a failure from printing some 40000 bytes of binary
        // data, as EXPECT_EQ would.
        EXPECT_TRUE(Contents(Path("plain.bin.enc")) == expected);
    }
}

TEST_F(CommandLineTest, DecryptGivesThePlaintextBackWithItsPadding) {
    // Asserted, because the decryption below needs the file this run writes.
    ASSERT_EQ(Run({{"encrypt", "@", "--key", Key}}).status, ExitSuccess);
    const Outcome outcome = Run({{"decrypt", Path("plain.bin.enc"), "--key", Key}});
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    // The suffix is added to the full name, giving .enc.dec. The 40003 bytes were filled up to
    // 40004, the next multiple of 4, hence the single zero byte.
    EXPECT_TRUE(Contents(Path("plain.bin.enc.dec")) == plain + std::string(1, '\0'));
}

// Names are bytes, even when they are not valid UTF-8; after "--" a name may look like an
// option.
TEST_F(CommandLineTest, FileNamesAreTakenAsTheirBytes) {
    // The byte 0xE9 begins a sequence of three bytes in UTF-8, and '.' cannot continue one. The
    // dot also ends the hexadecimal escape, which would otherwise take in further digits.
    const std::string name = Path("caf\xe9.bin");
    Write(name, plain);
    const Outcome outcome = Run({{"encrypt", "--key", Key, name}});
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    EXPECT_TRUE(Contents(name + ".enc") == CoreOutput(DirectionEncrypt));

    // The file is not expected to exist: failing to open it, with status 1 and not 2, shows that
    // the argument was taken as a name and not as options.
    const Outcome dashed = Run({{"encrypt", "--key", Key, "--", "-k.bin"}});
    EXPECT_EQ(dashed.status, ExitFailed);
    EXPECT_EQ(dashed.err, "xxtea-workbench: cannot open '-k.bin': No such file or directory\n");
}

TEST_F(CommandLineTest, FailedJobsExitWithOneAndSayWhy) {
    // On common Linux file systems a name may have 255 bytes, so the input with 252 can be created
    // while its output, with 256, cannot.
    const std::string longName(252, 'n');  // + ".enc" is longer than a name may be
    Write(Path(longName), "abcd");
    const std::string missing = Path("missing.txt");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"encrypt", missing}, "cannot open '" + missing + "': No such file or directory"},
        {{"decrypt", folder.path().toStdString()},
         "'" + folder.path().toStdString() + "' is not a regular file"},
        {{"encrypt", Path(longName)},
         "cannot create '" + Path(longName) + ".enc': File name too long"},
        {{"encrypt", ""}, "no file named"},
    };
    for (const auto& [args, message] : cases) {
        // Each row gets a valid key, so that the failure seen is the file's and not that of an
        // absent key.
        std::vector<std::string> withKey = args;
        withKey.insert(withKey.end(), {"--key", Key});
        const Outcome outcome = Run({withKey});
        SCOPED_TRACE(message);
        EXPECT_EQ(outcome.status, ExitFailed);
        EXPECT_EQ(outcome.err, "xxtea-workbench: " + message + "\n");
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(CommandLineTest, AnInterruptStopsTheJob) {
    const Outcome outcome =
        Run({{"encrypt", "@", "--key", Key}, "", {}, false, [] { return true; }});
    EXPECT_EQ(outcome.status, ExitFailed);
    EXPECT_EQ(outcome.err, "xxtea-workbench: cancelled\n");
}

TEST_F(CommandLineTest, AProgressLineOnlyOnATerminalAndOnlyForLongFiles) {
    const std::string big = Path("big.bin");
    // Three MiB are 192 full chunks, and the 5 bytes after them are just enough to be encrypted.
    // With 1 to 4 bytes left over, the warning about the last piece would appear on stderr, which
    // the first run expects to be empty.
    Write(big, std::string(3 * 1024 * 1024 + 5, 'x'));

    const Outcome quiet = Run({{"encrypt", big, "--key", Key}});
    EXPECT_EQ(quiet.status, ExitSuccess);
    EXPECT_EQ(quiet.err, "");

    // A terminal alone is not enough: 40003 bytes are below the one MiB from which progress is
    // shown, however far the clock moves.
    const Outcome small = Run({{"encrypt", "@", "--key", Key}, "", {}, true});
    EXPECT_EQ(small.status, ExitSuccess);
    EXPECT_EQ(small.err, "");

    const Outcome shown = Run({{"encrypt", big, "--key", Key}, "", {}, true});
    EXPECT_EQ(shown.status, ExitSuccess);
    ASSERT_FALSE(shown.err.empty());
    EXPECT_EQ(shown.err.front(), '\r');
    EXPECT_GE(std::count(shown.err.begin(), shown.err.end(), '\r'), 3) << shown.err;
    // Each redraw begins with a carriage return, so what follows the last one is the final state
    // of the line. The 5 bytes beyond 3 MiB vanish in the rounding to one decimal.
    const size_t last = shown.err.rfind('\r');
    EXPECT_TRUE(shown.err.substr(last).starts_with("\r3.0 MiB of 3.0 MiB  100%  ")) << shown.err;
    EXPECT_TRUE(shown.err.ends_with(" MiB/s\n")) << shown.err;
    EXPECT_EQ(shown.out, "");
}

TEST(ProgressLine, ShowsBytesPercentageAndSpeed) {
    // An empty total counts as complete, and zero seconds leave out the speed.
    EXPECT_EQ(ProgressLine(0, 0, 0), "0.0 MiB of 0.0 MiB  100%");
    // 1 of 4 MiB is 25 %, padded by one blank to three places; 1 MiB in half a second is 2.0
    // MiB/s.
    EXPECT_EQ(ProgressLine(1 << 20, 4 << 20, 0.5), "1.0 MiB of 4.0 MiB   25%  2.0 MiB/s");
    // The 64-bit type is needed before the shift, since 3 << 30 is 3221225472 and does not fit a
    // 32-bit int. 3072 MiB in 2 seconds give 1536 MiB/s.
    EXPECT_EQ(ProgressLine(uint64_t{3} << 30, uint64_t{3} << 30, 2),
              "3072.0 MiB of 3072.0 MiB  100%  1536.0 MiB/s");
}

TEST_F(CommandLineTest, SelfTestPrintsOneVerdictPerVector) {
    const Outcome outcome = Run({{"self-test"}});
    EXPECT_EQ(outcome.status, ExitSuccess);
    EXPECT_EQ(outcome.err, "");
    std::istringstream lines(outcome.out);
    std::string line;
    for (const TestVectorStruct& row : TestVectors) {
        ASSERT_TRUE(std::getline(lines, line));
        // At least two blanks follow even the longest name, so this holds for each row whatever
        // the width of the column.
        EXPECT_TRUE(line.starts_with(std::string(row.Name) + "  ")) << line;
        EXPECT_TRUE(line.ends_with(" MATCH")) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "20 of 20 vectors match");
    // The summary has to be the last line.
    EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(CommandLineTest, HelpAndVersionGoToStdout) {
    const Outcome help = Run({{"--help"}});
    EXPECT_EQ(help.status, ExitSuccess);
    EXPECT_EQ(help.err, "");
    for (const char* part : {"Usage: xxtea-workbench", "encrypt FILE", "decrypt FILE", "self-test",
                             "--key K1,K2,K3,K4", "--key-stdin", "XXTEA_WORKBENCH_KEY",
                             "process list", "Exit status"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    // `encrypt` stands here without a file or a key, so the same output shows that neither was
    // asked for.
    EXPECT_EQ(Run({{"-h", "encrypt"}}).out, help.out) << "help wins over a command";

    const Outcome version = Run({{"--version"}});
    EXPECT_EQ(version.status, ExitSuccess);
    // XXTEA_VERSION is a string literal that the compiler joins with its neighbours into one text.
    EXPECT_EQ(version.out, "xxtea-workbench " XXTEA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(LaunchMode, OnlyQtsWindowOptionsOpenTheWindow) {
    const std::vector<std::pair<std::vector<const char*>, LaunchMode>> cases{
        {{}, LaunchMode::Window},
        {{"-platform", "offscreen"}, LaunchMode::Window},
        {{"--platform", "offscreen", "-reverse"}, LaunchMode::Window},
        {{"-style", "fusion", "-platform", "xcb"}, LaunchMode::Window},
        // A value is skipped even when it looks like a command.
        {{"-style", "self-test"}, LaunchMode::Window},
        {{"self-test"}, LaunchMode::Command},
        {{"--help"}, LaunchMode::Command},
        {{"-platform", "offscreen", "--version"}, LaunchMode::Command},
        {{"notes.txt"}, LaunchMode::Command},
        {{"--bogus"}, LaunchMode::Command},
        {{"-"}, LaunchMode::Command},
    };
    for (const auto& [args, mode] : cases) {
        // The program's name goes in front, as in a real argument vector, so the rows list just
        // what follows it.
        std::vector<const char*> argv{"xxtea-workbench"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(ChooseLaunchMode(static_cast<int>(argv.size()), argv.data()), mode)
            << (args.empty() ? "(none)" : args.front());
    }
    const std::vector<const char*> platform{"xxtea-workbench", "-platform", "offscreen"};
    EXPECT_TRUE(NamesPlatform(3, platform.data()));
    // Here `-platform` is the last argument and no value follows it, so it is not expected to
    // count as naming a platform.
    const std::vector<const char*> style{"xxtea-workbench", "-style", "fusion", "-platform"};
    EXPECT_FALSE(NamesPlatform(4, style.data()));
}

}  // namespace
