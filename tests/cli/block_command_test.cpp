// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The built program's block command, run as a script runs it: the block panel's table of
// cases, every known-answer row, the trace against a reference written here from the
// published algorithm, the key sources and the command line's refusals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "panels/messages.h"
#include "tests/block/block_cases.h"
#include "tests/test_files.h"
#include "text/characters.h"
#include "text/test_vectors.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string UsageError(const std::string& message) {
    return "xxtea-workbench: " + message + "\nTry 'xxtea-workbench --help' for more information.\n";
}

class BlockCommandTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }

    // The program with `args`, standard input from `input`, XXTEA_WORKBENCH_KEY set to `key`
    // if given, in a session of its own with no terminal to ask a key on.
    Outcome Run(const std::vector<std::string>& args, const std::string& input = "",
                const std::optional<std::string>& key = {}) {
        Write(Path("in"), input);
        std::vector<std::string> line{XXTEA_WORKBENCH_PROGRAM};
        line.insert(line.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& argument : line) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            const int in = open(Path("in").c_str(), O_RDONLY);
            const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(Path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            if (key) {
                setenv("XXTEA_WORKBENCH_KEY", key->c_str(), 1);
            } else {
                unsetenv("XXTEA_WORKBENCH_KEY");
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = -1;
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Contents(Path("out")),
                Contents(Path("err"))};
    }

    ScratchFolder folder{"xxtea-block-command"};
};

std::string KeyOption(const std::array<std::string_view, 4>& key) {
    return "--key=" + std::string(key[0]) + "," + std::string(key[1]) + "," + std::string(key[2]) +
           "," + std::string(key[3]);
}

// What the program says for a case of the table: the window's ciphertext, or its error box's
// text; a bad key word is the file commands' usage error, which names the word by its place.
Outcome Expected(const BlockCase& c) {
    if (c.error.empty()) {
        return {0, c.encrypted + "\n", ""};
    }
    if (c.atFault.Kind == Field::KeyWord) {
        return {2, "",
                UsageError("key word " + std::to_string(c.atFault.Index) +
                           " is not a hexadecimal number of at most 32 bits")};
    }
    return {1, "", "xxtea-workbench: " + ErrorBoxText(c.error) + "\n"};
}

void ExpectOutcome(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.status, want.status) << got.err;
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
}

TEST_F(BlockCommandTest, EveryCaseOfTheBlockPanelsTable) {
    size_t i = 0;
    for (const BlockCase& c : BlockCases()) {
        SCOPED_TRACE(c.block.substr(0, 80));
        const Outcome want = Expected(c);
        ExpectOutcome(Run({"block", "encrypt", KeyOption(c.key), c.block}), want);
        // From standard input, as - or with no TEXT at all, in turn.
        std::vector<std::string> fromStdin{"block", "encrypt", KeyOption(c.key)};
        if (++i % 2 == 0) {
            fromStdin.emplace_back("-");
        }
        ExpectOutcome(Run(fromStdin, c.block), want);
        if (c.error.empty()) {
            // Decrypting the ciphertext gives the block back, as the panel shows it.
            const std::string block = UpperCase(Trim(c.block)).substr(0, c.encrypted.size());
            ExpectOutcome(Run({"block", "decrypt", KeyOption(c.key), c.encrypted}),
                          {0, block + "\n", ""});
        }
    }
}

TEST_F(BlockCommandTest, EveryVectorMatches) {
    for (int p = 1; p <= TestVectorCount; ++p) {
        const TestVectorStruct& row = TestVectors[static_cast<size_t>(p - 1)];
        SCOPED_TRACE(row.Name);
        // The row's key is the key: the environment's is not read, not even when it is bad.
        ExpectOutcome(Run({"block", "encrypt", "--vector", std::to_string(p)}, "", "not a key"),
                      {0, UpperCase(row.CipherText) + "\nMATCH\n", ""});
    }
}

// An XXTEA written here from the published reference code (Wheeler and Needham's btea, the
// corrected mixing term), writing every round and step in the trace's documented form.
std::string Hex(uint32_t word) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", word);
    return text;
}

std::string ReferenceTrace(std::vector<uint32_t> v, const uint32_t key[4], bool encrypt,
                           bool steps) {
    const uint32_t delta = 0x9e3779b9;
    const auto n = static_cast<uint32_t>(v.size());
    uint32_t rounds = 6 + 52 / n;
    std::ostringstream out;
    out << "n=" << n << " q=" << rounds << " delta=" << Hex(delta) << " key=" << Hex(key[0]) << ' '
        << Hex(key[1]) << ' ' << Hex(key[2]) << ' ' << Hex(key[3]) << '\n';
    uint32_t sum = encrypt ? 0 : rounds * delta;
    uint32_t y = v[0];
    uint32_t z = v[n - 1];
    for (uint32_t r = 1; r <= rounds; ++r) {
        if (encrypt) {
            sum += delta;
        }
        const uint32_t e = (sum >> 2) & 3;
        out << "round " << r << " sum=" << Hex(sum) << " e=" << e << '\n';
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t p = encrypt ? i : n - 1 - i;
            if (encrypt) {
                y = v[(p + 1) % n];
            } else {
                z = v[(p + n - 1) % n];
            }
            const uint32_t mx =
                (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)));
            v[p] = encrypt ? v[p] + mx : v[p] - mx;
            if (steps) {
                out << "  p=" << p << " k=" << ((p & 3) ^ e) << " z=" << Hex(z) << " y=" << Hex(y)
                    << " mx=" << Hex(mx) << " v=" << Hex(v[p]) << '\n';
            }
            (encrypt ? z : y) = v[p];
        }
        if (!encrypt) {
            sum -= delta;
        }
        for (uint32_t i = 0; i < n; ++i) {
            out << (i % 8 == 0 ? "  " : " ") << Hex(v[i]) << (i % 8 == 7 || i == n - 1 ? "\n" : "");
        }
    }
    return out.str();
}

// A hexadecimal block text's words, little-endian.
std::vector<uint32_t> Words(std::string_view text) {
    std::vector<uint32_t> words(text.size() / 8);
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t b = 0; b < 4; ++b) {
            const auto byte = std::stoul(std::string(text.substr(8 * i + 2 * b, 2)), nullptr, 16);
            words[i] |= static_cast<uint32_t>(byte) << (8 * b);
        }
    }
    return words;
}

TEST_F(BlockCommandTest, TheTraceIsThePublishedAlgorithmsRounds) {
    // Rows of 2, 5 and 8 words (8 words fill a line), and the 53-word block (7 lines).
    for (const int p : {1, 9, 12}) {
        const TestVectorStruct& row = TestVectors[static_cast<size_t>(p - 1)];
        SCOPED_TRACE(row.Name);
        const std::string cipher = UpperCase(row.CipherText);
        const std::string encrypted =
            ReferenceTrace(Words(row.PlainText), row.Key.data(), true, false) + cipher +
            "\nMATCH\n";
        ExpectOutcome(Run({"block", "encrypt", "--vector", std::to_string(p), "--trace"}),
                      {0, encrypted, ""});
        const std::string key = "--key=" + Hex(row.Key[0]) + "," + Hex(row.Key[1]) + "," +
                                Hex(row.Key[2]) + "," + Hex(row.Key[3]);
        const std::string decrypted =
            ReferenceTrace(Words(row.CipherText), row.Key.data(), false, true) +
            UpperCase(row.PlainText) + "\n";
        ExpectOutcome(Run({"block", "decrypt", key, "--trace=steps", cipher}), {0, decrypted, ""});
    }
    const uint32_t row2[4] = {0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0x5cedc834};
    const std::string block = CountingBlock(53);
    ExpectOutcome(
        Run({"block", "encrypt", KeyOption(Row2KeyTexts), "--trace=rounds", block}),
        {0, ReferenceTrace(Words(block), row2, true, false) + std::string(CountingCipher53) + "\n",
         ""});
}

TEST_F(BlockCommandTest, StepsOfTwoWordsAreThirtyTwoRoundsOfTwo) {
    const Outcome outcome = Run({"block", "encrypt", "--vector=1", "--trace=steps"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    int steps = 0;
    int rounds = 0;
    for (std::string line; std::getline(lines, line);) {
        steps += line.starts_with("  p=") ? 1 : 0;
        rounds += line.starts_with("round ") ? 1 : 0;
    }
    EXPECT_EQ(rounds, 32);
    EXPECT_EQ(steps, 32 * 2);
    // Fewer than two words run no round.
    ExpectOutcome(
        Run({"block", "decrypt", "--key=1,2,3,4", "--trace", "0123456789"}),
        {0, "n=1 q=0 delta=9E3779B9 key=00000001 00000002 00000003 00000004\n0123456789\n", ""});
}

// The key comes from the file commands' sources, one at a time; asking on the terminal is
// key_prompt_test's.
TEST_F(BlockCommandTest, TheKeySourcesOfTheFileCommands) {
    const std::string key = "9e3779b9,7f4a7c15,f39cc060,5cedc834";
    const std::string zeros = "0000000000000000";
    const Outcome right{0, "31E1DD346F27E1EC\n", ""};
    Write(Path("key.txt"), key + "\n");
    ASSERT_EQ(chmod(Path("key.txt").c_str(), 0600), 0);
    ExpectOutcome(Run({"block", "encrypt", "--key-file", Path("key.txt"), zeros}), right);
    ExpectOutcome(Run({"block", "encrypt", "--key-stdin", zeros}, key + "\n"), right);
    ExpectOutcome(Run({"block", "encrypt", zeros}, "", key), right);
    // An option wins over the environment.
    ExpectOutcome(Run({"block", "encrypt", "--key=" + key, zeros}, "", "not a key"), right);
    ExpectOutcome(Run({"block", "encrypt", zeros}, "", "1,2,3"),
                  {2, "",
                   UsageError("the key must be four hexadecimal words separated by commas "
                              "(K1,K2,K3,K4)")});
    ExpectOutcome(Run({"block", "encrypt", zeros}),
                  {2, "",
                   UsageError("no key given: use --key, --key-file, --key-stdin or "
                              "XXTEA_WORKBENCH_KEY")});
    // The key and the block cannot both come from standard input.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"block", "encrypt", "--key-stdin"},
          std::vector<std::string>{"block", "decrypt", "--key-stdin", "-"}}) {
        ExpectOutcome(Run(args, key + "\n" + zeros),
                      {2, "",
                       UsageError("--key-stdin cannot be used with - (standard input holds the "
                                  "data)")});
    }
    ExpectOutcome(Run({"block", "encrypt", "--key=" + key, "--key-file=key.txt", zeros}),
                  {2, "", UsageError("--key and --key-file cannot be used together")});
}

TEST_F(BlockCommandTest, CommandLinesThatAreWrong) {
    const std::string key = "--key=9e3779b9,7f4a7c15,f39cc060,5cedc834";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"block"}, "block needs encrypt or decrypt"},
        {{"block", "sign", "00"}, "block encrypts or decrypts, not 'sign'"},
        {{"block", "encrypt", key, "0000", "0000"},
         "block takes one TEXT; put a block with blanks in quotes"},
        {{"block", "encrypt", key, "-o", "x", "0000"},
         "block writes no file: -o is for encrypt and decrypt"},
        {{"block", "encrypt", key, "--trace=words", "0000"},
         "--trace shows rounds or steps, not 'words'"},
        {{"block", "decrypt", "--vector=1"},
         "--vector goes with block encrypt only: the row's plaintext is encrypted"},
        {{"block", "encrypt", "--vector=1", "0000"},
         "--vector takes no TEXT: the row's plaintext is the block"},
        {{"block", "encrypt", "--vector=1", "-"},
         "--vector takes no TEXT: the row's plaintext is the block"},
        {{"block", "encrypt", "--vector=1", key}, "--vector takes no key: the row's key is used"},
        {{"block", "encrypt", "--vector=1", "--key-stdin"},
         "--vector takes no key: the row's key is used"},
        {{"block", "encrypt", "--vector=1", "--key-file=k"},
         "--vector takes no key: the row's key is used"},
        {{"block", "encrypt", "--vector=0"},
         "--vector takes a known-answer row from 1 to 20, not '0'"},
        {{"block", "encrypt", "--vector=21"},
         "--vector takes a known-answer row from 1 to 20, not '21'"},
        {{"block", "encrypt", "--vector=-1"},
         "--vector takes a known-answer row from 1 to 20, not '-1'"},
        {{"block", "encrypt", "--vector=1x"},
         "--vector takes a known-answer row from 1 to 20, not '1x'"},
        {{"block", "encrypt", "--vector="},
         "--vector takes a known-answer row from 1 to 20, not ''"},
        {{"block", "encrypt", "--vector=1", "--vector=2"}, "--vector given more than once"},
        {{"block", "encrypt", "--vector"}, "option '--vector' needs a value"},
        {{"encrypt", "--trace", key, "file"}, "--trace is for the block command, not encrypt"},
        {{"self-test", "--vector=1"}, "--vector is for the block command, not self-test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectOutcome(Run(c.args, "0000000000000000"), {2, "", UsageError(c.message)});
    }
}

// Standard input is read up to a bound: blanks around the block fit in it, more is refused as
// the window refuses too long a block.
TEST_F(BlockCommandTest, StandardInputIsBounded) {
    const std::string key = "--key=9e3779b9,7f4a7c15,f39cc060,5cedc834";
    const std::string blanks(30000, ' ');
    ExpectOutcome(Run({"block", "encrypt", key}, blanks + "0000000000000000\n" + blanks),
                  {0, "31E1DD346F27E1EC\n", ""});
    ExpectOutcome(Run({"block", "encrypt", key}, std::string(1 << 20, '\n')),
                  {1, "", "xxtea-workbench: Block is longer than 4096 hexadecimal digits.\n"});
}

// The example of docs/command-line.md is the program's own output: the lines after its
// command, indented by four blanks.
TEST_F(BlockCommandTest, TheDocumentsTraceExampleIsTheProgramsOutput) {
    std::ifstream document(XXTEA_COMMAND_LINE_DOCUMENT);
    ASSERT_TRUE(document.good()) << XXTEA_COMMAND_LINE_DOCUMENT;
    const std::string command = "    $ xxtea-workbench block encrypt --vector 1 --trace";
    std::string line;
    while (std::getline(document, line) && line != command) {
    }
    ASSERT_EQ(line, command) << "the example is not in the document";
    std::string shown;
    while (std::getline(document, line) && line.starts_with("    ")) {
        shown += line.substr(4) + "\n";
    }
    ExpectOutcome(Run({"block", "encrypt", "--vector", "1", "--trace"}), {0, shown, ""});
}

}  // namespace
