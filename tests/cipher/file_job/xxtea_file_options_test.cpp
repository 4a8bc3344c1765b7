// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The job's options: where the output goes, whether it may replace a file, a cancel that a
// signal sets; and the job between two descriptors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/cipher/file_job/file_test_support.h"
#include "tests/test_random.h"

namespace {

class FileOptionsTest : public TempFolderTest {};

TEST_F(FileOptionsTest, AnOutputNameIsWhereTheOutputGoes) {
    TestRandom random;
    const Bytes input = RandomBytes(3 * Chunk + 7, random.rng);
    MakeFile("in", input);
    FileJobOptions options;
    const std::string output = Path("other.bin").string();
    options.OutputName = output;
    FileJobReport report;
    EXPECT_EQ(XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options, report),
              FileDone);
    EXPECT_EQ(ReadFile(output), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
    EXPECT_FALSE(std::filesystem::exists(OutputOf(Path("in"), DirectionEncrypt)));
}

TEST_F(FileOptionsTest, ANameHoldingANulIsRefused) {
    MakeFile("in", Bytes(8, 1));
    const std::string name = Path("in").string() + std::string(1, '\0') + "x";
    const Snapshot before = Take();
    FileJobReport report;
    EXPECT_EQ(XxteaFileJob(name, TestKey, DirectionEncrypt, {}, {}, report), FileOpenFailed);
    EXPECT_EQ(report.Step, FileStep::OpenInput);
    ExpectOnlyChanged(before);
}

// Without Replace, a file of the output's name is never replaced: one there at the start
// stops the job before any work, one that appears while it runs stops its commit.
TEST_F(FileOptionsTest, WithoutReplaceAnExistingOutputStays) {
    MakeFile("in", Bytes(5 * Chunk, 3));
    for (const bool appearsMeanwhile : {false, true}) {
        SCOPED_TRACE(appearsMeanwhile ? "appears while the job runs" : "there at the start");
        const std::filesystem::path output = OutputOf(Path("in"), DirectionEncrypt);
        std::filesystem::remove(output);
        if (!appearsMeanwhile) {
            MakeFile(output.filename().string(), Bytes(3, 9));
        }
        bool made = false;
        const FileProgress progress = [&](uint64_t, uint64_t) {
            if (appearsMeanwhile && !made) {
                MakeFile(output.filename().string(), Bytes(3, 9));
                made = true;
            }
            return true;
        };
        const Snapshot before = appearsMeanwhile ? Snapshot{} : Take();
        FileJobOptions options;
        options.Replace = false;
        FileJobReport report;
        EXPECT_EQ(
            XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, progress, options, report),
            FileOpenFailed);
        EXPECT_EQ(report.Step, FileStep::OutputExists);
        EXPECT_EQ(ReadFile(output), Bytes(3, 9));
        EXPECT_EQ(FileJobFailureText(report, "in", "in.enc"), "'in.enc' already exists");
        if (!appearsMeanwhile) {
            ExpectOnlyChanged(before);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
    }
}

// A cancel that a handler of SIGUSR1 sets (without SA_RESTART, as the programs install theirs),
// and that signal sent to this thread 100 ms after the start.
class CancelBySignalSoon {
  public:
    CancelBySignalSoon() {
        cancel_ = false;
        struct sigaction action = {};
        action.sa_handler = [](int) { cancel_ = true; };
        sigaction(SIGUSR1, &action, &old_);
        signaller_ = std::thread([job = pthread_self()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            pthread_kill(job, SIGUSR1);
        });
    }
    ~CancelBySignalSoon() {
        signaller_.join();
        sigaction(SIGUSR1, &old_, nullptr);
    }
    CancelBySignalSoon(const CancelBySignalSoon&) = delete;
    CancelBySignalSoon& operator=(const CancelBySignalSoon&) = delete;
    const std::atomic<bool>* Cancel() const { return &cancel_; }

  private:
    static inline std::atomic<bool> cancel_{false};
    struct sigaction old_ = {};
    std::thread signaller_;
};

// A signal that sets the cancel ends a read that waits on a pipe for ever.
TEST_F(FileOptionsTest, ACancelFromASignalEndsABlockedRead) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(pipeFds[1], "abcdefgh", 8), 8);
    const CancelBySignalSoon signal;
    FileJobOptions options;
    options.Cancel = signal.Cancel();
    FileJobReport report;
    EXPECT_EQ(XxteaStreamJob(pipeFds[0], out, TestKey, DirectionEncrypt, {}, options, report),
              FileCancelled);
    EXPECT_EQ(report.Step, FileStep::Cancelled);
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(out);
}

// A write to a full pipe that a signal cuts short returns the bytes it moved, not EINTR: the
// rest must not be waited for once the cancel is set.
TEST_F(FileOptionsTest, ACancelFromASignalEndsAWriteCutShort) {
    MakeFile("in", Bytes(Mib, 7));
    const int in = open(Path("in").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);  // read by no one: the job's first write fills it
    const CancelBySignalSoon signal;
    FileJobOptions options;
    options.Cancel = signal.Cancel();
    FileJobReport report;
    EXPECT_EQ(XxteaStreamJob(in, pipeFds[1], TestKey, DirectionEncrypt, {}, options, report),
              FileCancelled);
    close(in);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A FIFO named as the output waits for its reader, as a shell's redirection does; a signal
// that sets the cancel ends that wait, and the job with it. The signal comes again and again
// until the job ends, so that one sent before the job waits does not leave it waiting; a job
// that goes back to waiting after the cancel is let go by a reader at last, and fails the test.
TEST_F(FileOptionsTest, ACancelFromASignalEndsTheWaitForAFifosReader) {
    MakeFile("in", Bytes(100, 7));
    const std::string fifo = Path("fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    static std::atomic<bool> cancel;
    cancel = false;
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = [](int) { cancel = true; };
    ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
    std::atomic<bool> ended{false};
    FileJobReport report;
    int32_t result = FileDone;
    std::thread job([&] {
        FileJobOptions options;
        options.OutputName = fifo;
        options.Cancel = &cancel;
        result = XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options, report);
        ended = true;
    });
    for (int sent = 0; !ended && sent < 1000; ++sent) {
        pthread_kill(job.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool endedByTheCancel = ended;
    const int reader =
        endedByTheCancel ? -1 : open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    job.join();
    if (reader >= 0) {
        close(reader);
    }
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_TRUE(endedByTheCancel) << "the job went on waiting for a reader after the cancel";
    EXPECT_EQ(result, FileCancelled);
    EXPECT_EQ(report.Step, FileStep::Cancelled);
    EXPECT_EQ(Describe(fifo), "fifo");
}

// Between descriptors, the bytes are the file job's, whatever the input is.
TEST_F(FileOptionsTest, AStreamWritesWhatTheFileJobWrites) {
    TestRandom random;
    for (const size_t size : {size_t{0}, size_t{3}, Chunk + 1, 5 * Mib + 13}) {
        SCOPED_TRACE(size);
        const Bytes input = RandomBytes(size, random.rng);
        MakeFile("in", input);
        for (const bool throughPipe : {false, true}) {
            SCOPED_TRACE(throughPipe ? "pipe" : "file");
            const int out =
                open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(out, 0);
            int in = open(Path("in").c_str(), O_RDONLY | O_CLOEXEC);
            std::thread feeder;
            int pipeFds[2] = {-1, -1};
            if (throughPipe) {
                ASSERT_EQ(pipe(pipeFds), 0);
                feeder = std::thread([&input, fd = pipeFds[1]] {
                    size_t done = 0;
                    while (done < input.size()) {
                        const ssize_t put = write(fd, input.data() + done, input.size() - done);
                        if (put <= 0) {
                            break;
                        }
                        done += static_cast<size_t>(put);
                    }
                    close(fd);
                });
                close(in);
                in = pipeFds[0];
            }
            FileJobReport report;
            EXPECT_EQ(XxteaStreamJob(in, out, TestKey, DirectionEncrypt, {}, {}, report), FileDone);
            if (feeder.joinable()) {
                feeder.join();
            }
            close(in);
            close(out);
            EXPECT_EQ(report.InputBytes, size);
            EXPECT_EQ(report.UntransformedBytes,
                      size % Chunk >= 1 && size % Chunk <= 4 ? size % Chunk : 0);
            EXPECT_EQ(ReadFile(Path("out")), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
        }
    }
}

}  // namespace
