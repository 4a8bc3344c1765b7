// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The built command line asking for its key on a terminal: a pseudo-terminal of the test's own
// is the program's controlling terminal, and what the program shows on it is read back from
// the other end, so that an echoed key would be seen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/test_files.h"

namespace {

constexpr char Key[] = "1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809";
constexpr XxteaKey KeyWords{0x1A2B3C4D, 0x5E6F7081, 0x92A3B4C5, 0xD6E7F809};
constexpr char Prompt[] = "Key (K1,K2,K3,K4): ";
constexpr char Again[] = "Same key again: ";
constexpr auto Patience = std::chrono::seconds(20);

// Whether the terminal's transcript shows any word of the key, in either case.
bool ShowsTheKey(std::string transcript) {
    for (char& c : transcript) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* word : {"1A2B3C4D", "5E6F7081", "92A3B4C5", "D6E7F809", "1A2B"}) {
        if (transcript.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The program and `args` as execv takes them.
struct ProgramLine {
    explicit ProgramLine(const std::vector<std::string>& args)
        : Arguments{XXTEA_WORKBENCH_PROGRAM} {
        Arguments.insert(Arguments.end(), args.begin(), args.end());
        for (std::string& argument : Arguments) {
            Argv.push_back(argument.data());
        }
        Argv.push_back(nullptr);
    }
    ProgramLine(const ProgramLine&) = delete;
    ProgramLine& operator=(const ProgramLine&) = delete;

    std::vector<std::string> Arguments;
    std::vector<char*> Argv;  // into Arguments
};

class KeyPromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slaveName = ptsname(master);
        // Held open by the test, so that the settings can be read after the program ended.
        slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        scratch.emplace("xxtea-key-prompt", std::filesystem::temp_directory_path(),
                        std::filesystem::perms(0755));
        folder = scratch->Path().string();
        plain = std::string(40003, 'p');
        for (size_t i = 0; i < plain.size(); ++i) {
            plain[i] = static_cast<char>(i * 7 + i / 251);
        }
        Write(Path("notes.txt"), plain);
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(slave);
        close(master);
        scratch.reset();
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Starts the program in a session of its own. With `terminal`, the pseudo-terminal is its
    // controlling terminal; descriptors 0-2 are `fds`, -1 standing for the terminal. `user`:
    // the user it runs as, when the test is root.
    void Start(const std::vector<std::string>& args, bool terminal = true,
               std::array<int, 3> fds = {-1, -1, -1}, std::optional<uid_t> user = {}) {
        const ProgramLine line(args);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setsid();
            // A session leader without a terminal gets the first one it opens.
            const int own = terminal ? open(slaveName.c_str(), O_RDWR) : open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3; ++fd) {
                dup2(fds[static_cast<size_t>(fd)] >= 0 ? fds[static_cast<size_t>(fd)] : own, fd);
            }
            if (user && (setgid(*user) != 0 || setuid(*user) != 0)) {
                _exit(126);
            }
            execv(line.Argv[0], line.Argv.data());
            _exit(127);
        }
    }

    // Starts the program as a shell runs a job: a process of its own that leads the session
    // and has the terminal runs it in a process group of its own, in the foreground. When the
    // program stops, that process writes 'S' and whether the terminal echoes ('1', '0') to
    // `report`, and lets it go on. Its exit status is the program's.
    void StartAsAJob(const std::vector<std::string>& args, int report) {
        const ProgramLine line(args);
        child = fork();
        ASSERT_GE(child, 0);
        if (child != 0) {
            return;
        }
        setsid();
        const int terminal = open(slaveName.c_str(), O_RDWR);
        signal(SIGTTOU, SIG_IGN);  // handing the terminal on from outside the foreground
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            while (tcgetpgrp(terminal) != getpid()) {
                usleep(1000);
            }
            signal(SIGTTOU, SIG_DFL);
            for (int fd = 0; fd < 3; ++fd) {
                dup2(terminal, fd);
            }
            execv(line.Argv[0], line.Argv.data());
            _exit(127);
        }
        setpgid(job, job);
        tcsetpgrp(terminal, job);
        for (int status = 0; waitpid(job, &status, WUNTRACED) == job;) {
            if (WIFSTOPPED(status)) {
                struct termios now = {};
                tcgetattr(terminal, &now);
                const char stopped[] = {'S', (now.c_lflag & ECHO) != 0 ? '1' : '0'};
                (void)!write(report, stopped, sizeof stopped);
                kill(-job, SIGCONT);
                continue;
            }
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        _exit(126);
    }

    // Adds what the terminal shows within `milliseconds` to `shown`; false when nothing came.
    bool ReadShown(int milliseconds) {
        struct pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) != 1) {
            return false;
        }
        char bytes[512];
        const ssize_t got = read(master, bytes, sizeof bytes);
        if (got <= 0) {
            return false;
        }
        shown.append(bytes, static_cast<size_t>(got));
        return true;
    }

    // Reads what the terminal shows until `text` was shown, or the wait ran out.
    bool Await(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + Patience;
        while (shown.find(text, seen) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            ReadShown(100);
        }
        seen = shown.find(text, seen) + text.size();
        return true;
    }

    void Type(const std::string& text) const {
        ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The program's wait status; what the terminal shows meanwhile is read on.
    int Finish() {
        int status = -1;
        const auto end = std::chrono::steady_clock::now() + Patience;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the program did not end; the terminal shows: " << shown;
                return -1;
            }
            ReadShown(10);
        }
        child = 0;
        while (ReadShown(0)) {
        }
        return status;
    }

    bool EchoOn() const {
        struct termios now = {};
        return tcgetattr(slave, &now) == 0 && (now.c_lflag & ECHO) != 0;
    }

    // What the core writes for plain under KeyWords.
    std::string Expected(int32_t direction, const std::string& bytes) {
        Write(Path("reference"), bytes);
        EXPECT_EQ(XxteaFile(Path("reference").c_str(), KeyWords, direction), FileDone);
        return Contents(XxteaOutputName(Path("reference"), direction));
    }

    int master = -1;
    int slave = -1;
    std::string slaveName;
    struct termios before = {};
    pid_t child = 0;
    std::string shown;
    size_t seen = 0;
    std::optional<ScratchFolder> scratch;
    std::string folder;
    std::string plain;
};

constexpr int Exited(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(KeyPromptTest, EncryptAsksTwiceWithoutEchoAndDecryptOnce) {
    const std::string encrypted = Expected(DirectionEncrypt, plain);
    Start({"encrypt", Path("notes.txt")});
    ASSERT_TRUE(Await(Prompt)) << shown;
    EXPECT_FALSE(EchoOn()) << "the terminal echoes while the key is typed";
    Type(std::string(Key) + "\r");
    ASSERT_TRUE(Await(Again)) << shown;
    Type(std::string(Key) + "\r");
    EXPECT_EQ(Exited(Finish()), 0) << shown;
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_TRUE(Contents(Path("notes.txt.enc")) == encrypted);
    EXPECT_TRUE(EchoOn());

    // -q silences warnings and the progress line, never the question.
    shown.clear();
    seen = 0;
    Start({"decrypt", "-q", Path("notes.txt.enc")});
    ASSERT_TRUE(Await(Prompt)) << shown;
    Type(std::string(Key) + "\n");
    EXPECT_EQ(Exited(Finish()), 0) << shown;
    EXPECT_EQ(Count(shown, "Key ("), 1U) << shown;
    EXPECT_EQ(Count(shown, Again), 0U) << shown;
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_TRUE(Contents(Path("notes.txt.enc.dec")).substr(0, plain.size()) == plain);
}

// The block command writes no file, so a typo loses nothing: the key is asked for once, even
// when encrypting.
TEST_F(KeyPromptTest, BlockAsksForTheKeyOnce) {
    uint32_t words[2] = {0, 0};
    XxteaBlock(words, KeyWords, 2, DirectionEncrypt);
    char expected[19];
    std::snprintf(expected, sizeof expected, "%08X%08X\n", __builtin_bswap32(words[0]),
                  __builtin_bswap32(words[1]));
    const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Start({"block", "encrypt", "0000000000000000"}, true, {-1, out, -1});
    close(out);
    ASSERT_TRUE(Await(Prompt)) << shown;
    EXPECT_FALSE(EchoOn()) << "the terminal echoes while the key is typed";
    Type(std::string(Key) + "\r");
    EXPECT_EQ(Exited(Finish()), 0) << shown;
    EXPECT_EQ(Count(shown, "Key ("), 1U) << shown;
    EXPECT_EQ(Count(shown, Again), 0U) << shown;
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_EQ(Contents(Path("out")), expected);
    EXPECT_TRUE(EchoOn());
}

TEST_F(KeyPromptTest, TwoKeysThatDifferWriteNothing) {
    Start({"encrypt", Path("notes.txt")});
    ASSERT_TRUE(Await(Prompt)) << shown;
    Type(std::string(Key) + "\r");
    ASSERT_TRUE(Await(Again)) << shown;
    Type("1A2B3C4D,5E6F7081,92A3B4C5,D6E7F808\r");
    EXPECT_EQ(Exited(Finish()), 1) << shown;
    EXPECT_NE(shown.find("the two keys differ; nothing was written"), std::string::npos) << shown;
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_FALSE(std::filesystem::exists(Path("notes.txt.enc")));
    EXPECT_TRUE(EchoOn());
}

TEST_F(KeyPromptTest, CtrlCAtThePromptPutsTheTerminalBackAndEndsByTheSignal) {
    Start({"encrypt", Path("notes.txt")});
    ASSERT_TRUE(Await(Prompt)) << shown;
    Type("1A2B");  // half a key, then Ctrl+C
    Type("\x03");
    const int status = Finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    struct termios after = {};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "notes.txt");
}

// Ctrl+Z while the key is typed waits until the terminal's settings are back: stopped with
// the echo off, the program would leave it off for the shell, and on for the key after `fg`.
TEST_F(KeyPromptTest, CtrlZAtThePromptStopsTheProgramOnlyOnceTheEchoIsBack) {
    const std::string encrypted = Expected(DirectionEncrypt, plain);
    Write(Path("notes.txt.enc"), encrypted);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    StartAsAJob({"decrypt", Path("notes.txt.enc")}, report[1]);
    close(report[1]);
    ASSERT_TRUE(Await(Prompt)) << shown;
    // The terminal drops what was typed on the line when Ctrl+Z comes; the key is typed again.
    Type("1A2B3C4D,5E6F");
    Type("\x1a");
    Type(std::string(Key) + "\r");
    EXPECT_EQ(Exited(Finish()), 0) << shown;
    std::string stops(8, '\0');
    const ssize_t got = read(report[0], stops.data(), stops.size());
    close(report[0]);
    stops.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
    EXPECT_EQ(stops, "S1") << "each stop, and whether the terminal echoed then";
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_TRUE(Contents(Path("notes.txt.enc.dec")).substr(0, plain.size()) == plain);
}

TEST_F(KeyPromptTest, DataFromStandardInputAndTheKeyFromTheTerminal) {
    const std::string encrypted = Expected(DirectionEncrypt, plain);
    int data[2];
    ASSERT_EQ(pipe(data), 0);
    ASSERT_EQ(write(data[1], plain.data(), plain.size()), static_cast<ssize_t>(plain.size()));
    close(data[1]);
    const int out = open(Path("out.enc").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Start({"encrypt", "-"}, true, {data[0], out, -1});
    close(data[0]);
    close(out);
    ASSERT_TRUE(Await(Prompt)) << shown;
    Type(std::string(Key) + "\r");
    ASSERT_TRUE(Await(Again)) << shown;
    Type(std::string(Key) + "\r");
    EXPECT_EQ(Exited(Finish()), 0) << shown;
    EXPECT_TRUE(Contents(Path("out.enc")) == encrypted);
}

TEST_F(KeyPromptTest, KeyStdinAtATerminalDoesNotEcho) {
    const std::string encrypted = Expected(DirectionEncrypt, plain);
    Start({"encrypt", Path("notes.txt"), "--key-stdin"});
    // Nothing is asked: the echo going off says the key is read.
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (EchoOn() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(EchoOn());
    Type(std::string(Key) + "\r");
    EXPECT_EQ(Exited(Finish()), 0) << shown;
    EXPECT_FALSE(ShowsTheKey(shown)) << shown;
    EXPECT_TRUE(Contents(Path("notes.txt.enc")) == encrypted);
    EXPECT_TRUE(EchoOn());
}

TEST_F(KeyPromptTest, WithoutATerminalNoKeyIsAUsageError) {
    const int err = open(Path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Start({"encrypt", Path("notes.txt")}, false, {-1, -1, err});
    close(err);
    EXPECT_EQ(Exited(Finish()), 2);
    EXPECT_EQ(Contents(Path("err")),
              "xxtea-workbench: no key given: use --key, --key-file, --key-stdin or "
              "XXTEA_WORKBENCH_KEY\nTry 'xxtea-workbench --help' for more information.\n");
}

// While the program holds a key it is not dumpable: its /proc files belong to root, so no
// other process of its user can read its memory.
TEST_F(KeyPromptTest, WhileTheKeyIsAskedForTheProcessIsNotDumpable) {
    const std::optional<uid_t> nobody =
        geteuid() == 0 ? std::optional<uid_t>(65534) : std::optional<uid_t>();
    int data[2];
    ASSERT_EQ(pipe(data), 0);
    Start({"decrypt", "-"}, true, {data[0], -1, -1}, nobody);
    close(data[0]);
    const bool asked = Await(Prompt);
    if (!asked && nobody) {
        close(data[1]);
        GTEST_SKIP() << "user 65534 cannot run " << XXTEA_WORKBENCH_PROGRAM;
    }
    ASSERT_TRUE(asked) << shown;
    struct stat owner = {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(child) + "/mem").c_str(), &owner), 0);
    EXPECT_EQ(owner.st_uid, 0U);
    Type("\x03");
    close(data[1]);
    const int status = Finish();
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
}

}  // namespace
