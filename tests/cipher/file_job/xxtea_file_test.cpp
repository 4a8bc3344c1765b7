// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file job's output and what it does to the folder when it succeeds, is cancelled or sees
// its input change: layout, round trip, names, what replaces an existing output, permission
// bits, progress, jobs at once in two processes and one after the other on two threads. Every way
// of running the job (one thread or a pipeline) must give the same bytes and results.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/cipher/file_job/file_test_support.h"
#include "tests/test_random.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t Piece = ChunkGroupSize * Chunk;  // what the one-thread way reads at once
constexpr size_t Slot = PipelineSlotBytes;        // what the pipeline reads at once
constexpr size_t Ring = PipelineRingSlots * Slot;

size_t RoundUpToWord(size_t n) {
    return (n + 3) / 4 * 4;
}

using XxteaFileTest = TempFolderTest;

// --- Layout -------------------------------------------------------------------------------

// Sizes on both sides of a word, of a chunk, of each way's read and of the pipeline's ring.
// A short last chunk after the ring went round lands where earlier slots held other bytes, so
// the zero padding is checked against stale bytes too.
TEST_F(XxteaFileTest, EveryWayWritesEachSliceTransformedAsOneBlock) {
    TestRandom random;
    const size_t sizes[] = {0,
                            1,
                            2,
                            3,
                            4,
                            5,
                            10,
                            Chunk - 1,
                            Chunk,
                            Chunk + 1,
                            3 * Chunk + 4095 * 4 + 3,
                            Piece - 1,
                            Piece,
                            Piece + 1,
                            Slot - 1,
                            Slot,
                            Slot + 3,
                            Ring + 5,
                            3 * Ring + Slot / 2 + Chunk + 1};
    for (const size_t size : sizes) {
        const Bytes input = RandomBytes(size, random.rng);
        WriteFile(Path("in"), input);
        for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            const Bytes expected = ExpectedFileOutput(input, TestKey, direction);
            ASSERT_EQ(expected.size(), RoundUpToWord(size));
            for (const JobWay& way : JobWays) {
                SCOPED_TRACE(std::string(way.name) + ", direction " + std::to_string(direction) +
                             ", size " + std::to_string(size));
                FileJobReport report;
                ASSERT_EQ(RunJob(Path("in"), direction, way, report), FileDone);
                EXPECT_EQ(report.Step, FileStep::None);
                EXPECT_EQ(report.InputBytes, size);
                EXPECT_EQ(report.OutputBytes, expected.size());
                // Contents are compared whole, not printed: they can be megabytes.
                EXPECT_TRUE(ReadFile(OutputOf(Path("in"), direction)) == expected)
                    << "the output is not each slice transformed alone";
            }
        }
    }
}

// Workers by need: one core of a SIMD path outruns the copy, so the reader transforms alone;
// slower paths get more, never more than the cores leave beside the reader and the writer.
// Small inputs, and a single core, keep the one-thread way.
TEST(FileJobWorkersTest, FollowThePathsNeedAndTheUsableCores) {
    constexpr uint64_t Large = uint64_t{1} << 40;
    struct Case {
        ChunkPath path;
        unsigned cores;
        uint64_t bytes;
        int32_t workers;
    };
    const Case cases[] = {
        {ChunkPath::Avx512, 15, Large, 1},
        {ChunkPath::Avx512, 2, PipelineMinBytes, 1},
        {ChunkPath::Avx512, 15, PipelineMinBytes - 1, 0},
        {ChunkPath::Avx512, 1, Large, 0},
        {ChunkPath::Avx2, 15, Large, 1},
        {ChunkPath::Sse2, 15, Large, 2},
        {ChunkPath::Sse2, 2, Large, 1},
        {ChunkPath::Plain, 15, Large, 7},
        {ChunkPath::Plain, 4, Large, 3},
        {ChunkPath::Plain, 2, Large, 1},
        {ChunkPath::Plain, 1, Large, 0},
        {ChunkPath::Plain, 15, 0, 0},
        {ChunkPath::Plain, 0, Large, 1},  // cores not known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.path)) + " path, " +
                     std::to_string(c.cores) + " cores, " + std::to_string(c.bytes) + " bytes");
        EXPECT_EQ(FileJobWorkersFor(c.path, c.cores, c.bytes), c.workers);
    }
}

// The job counts the cores this process may run on: a container or taskset may allow fewer
// than the machine has.
TEST(FileJobWorkersTest, CountTheCoresOfTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            usable.push_back(cpu);
        }
    }
    // On a thread of its own: the affinity set here must not outlive the test.
    std::thread([&] {
        for (const size_t cores : {size_t{1}, size_t{2}, size_t{3}, size_t{9}}) {
            if (cores > usable.size()) {
                continue;
            }
            SCOPED_TRACE(std::to_string(cores) + " cores");
            cpu_set_t some;
            CPU_ZERO(&some);
            for (size_t i = 0; i < cores; ++i) {
                CPU_SET(usable[i], &some);
            }
            ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
            const auto expected = [&](uint64_t bytes) {
                return FileJobWorkersFor(BestChunkPath(), static_cast<unsigned>(cores), bytes);
            };
            EXPECT_EQ(FileJobWorkers(uint64_t{1} << 40), expected(uint64_t{1} << 40));
            EXPECT_EQ(FileJobWorkers(PipelineMinBytes - 1), 0);
        }
    }).join();
}

// The way a job takes by itself writes what every other way writes. The largest input takes
// the pipeline; the one-thread way, checked against the layout above, tells what it must
// write.
TEST_F(XxteaFileTest, TheDefaultWayWritesTheSameBytes) {
    TestRandom random;
    for (const size_t size :
         {size_t{10}, 2 * Slot + 1, Ring + Chunk + 7, size_t{PipelineMinBytes} + Chunk + 7}) {
        SCOPED_TRACE(size);
        WriteFile(Path("in"), RandomBytes(size, random.rng));
        ASSERT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0]), FileDone);
        const Bytes expected = ReadFile(Path("in.enc"));
        ASSERT_EQ(XxteaFile(Path("in").c_str(), TestKey, DirectionEncrypt), FileDone);
        EXPECT_TRUE(ReadFile(Path("in.enc")) == expected);
    }
}

// A last chunk of 1 to 4 bytes is a one-word block: it goes out as it came, plus zero bytes,
// and the report says how many bytes stayed as they were.
TEST_F(XxteaFileTest, OneWordLastChunkIsWrittenUntransformedAndReported) {
    TestRandom random;
    for (const size_t size : {size_t{1}, size_t{4}, size_t{5}, Chunk + 1, Chunk + 4, Chunk + 5}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const Bytes input = RandomBytes(size, random.rng);
        WriteFile(Path("in"), input);
        FileJobReport report;
        ASSERT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0], report), FileDone);
        const size_t last = size % Chunk;
        EXPECT_EQ(report.UntransformedBytes, last <= 4 ? last : 0);
        const Bytes output = ReadFile(Path("in.enc"));
        ASSERT_EQ(output.size(), RoundUpToWord(size));
        const Bytes tail(output.begin() + static_cast<std::ptrdiff_t>(size - last), output.end());
        Bytes inputTail(input.begin() + static_cast<std::ptrdiff_t>(size - last), input.end());
        inputTail.resize(RoundUpToWord(last), 0);
        EXPECT_EQ(tail == inputTail, last <= 4);
    }
}

// Chunks are independent blocks under one key, so equal chunks give equal output chunks.
TEST_F(XxteaFileTest, EqualChunksEncryptToEqualChunks) {
    TestRandom random;
    const Bytes chunk = RandomBytes(Chunk, random.rng);
    Bytes input;
    for (int i = 0; i < 3; ++i) {
        input.insert(input.end(), chunk.begin(), chunk.end());
    }
    WriteFile(Path("in"), input);
    ASSERT_EQ(XxteaFile(Path("in").c_str(), TestKey, DirectionEncrypt), FileDone);
    const Bytes output = ReadFile(Path("in.enc"));
    ASSERT_EQ(output.size(), 3 * Chunk);
    const Bytes first(output.begin(), output.begin() + Chunk);
    EXPECT_NE(first, chunk);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), output.begin() + Chunk));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), output.begin() + 2 * Chunk));
}

// --- Names and round trip -----------------------------------------------------------------

TEST_F(XxteaFileTest, EncryptThenDecryptGivesOriginalPlusPadding) {
    TestRandom random;
    const Bytes original = RandomBytes(2 * Chunk + 10, random.rng);
    WriteFile(Path("a.txt"), original);
    ASSERT_EQ(XxteaFile(Path("a.txt").c_str(), TestKey, DirectionEncrypt), FileDone);
    Bytes padded = original;
    padded.resize(RoundUpToWord(original.size()), 0);
    // Every direction other than 1 decrypts.
    for (const int32_t direction : {DirectionDecrypt, 2, -1}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        ASSERT_EQ(XxteaFile(Path("a.txt.enc").c_str(), TestKey, direction), FileDone);
        EXPECT_EQ(ReadFile(Path("a.txt.enc.dec")), padded);
    }
    EXPECT_EQ(Take().size(), 3u) << "a.txt, a.txt.enc, a.txt.enc.dec and nothing else";
}

// Nothing records the key, so a wrong key is not an error: it gives other bytes.
TEST_F(XxteaFileTest, DecryptingWithAnotherKeySucceeds) {
    const Bytes input(100, 0x42);
    WriteFile(Path("a"), input);
    ASSERT_EQ(XxteaFile(Path("a").c_str(), TestKey, DirectionEncrypt), FileDone);
    const XxteaKey other{1, 2, 3, 4};
    ASSERT_EQ(XxteaFile(Path("a.enc").c_str(), other, DirectionDecrypt), FileDone);
    const Bytes decrypted = ReadFile(Path("a.enc.dec"));
    EXPECT_EQ(decrypted, ExpectedFileOutput(ReadFile(Path("a.enc")), other, DirectionDecrypt));
    EXPECT_NE(decrypted, input);
}

// Names are bytes: blanks, letters of any script, bytes that are no UTF-8 at all, control
// characters and shell patterns all go through as they are, the suffix appended; the
// temporary file beside the output is gone afterwards.
TEST_F(XxteaFileTest, NamesAreUsedByteForByte) {
    const std::string names[] = {
        "with space",
        " leading and trailing ",
        "na\xc3\xafve caf\xc3\xa9.txt",  // UTF-8 letters
        "\xe6\x97\xa5\xe6\x9c\xac",      // CJK
        "\xf0\x9f\x94\x91 key",          // an emoji
        "\xe2\x80\x8frtl",               // a right-to-left mark
        "\xff\xfe latin-1 \xe9",         // not UTF-8
        "cut \xc3",                      // a UTF-8 sequence cut short
        "line\nbreak",
        "tab\tand\x01\x7f",
        "-starts-with-dash",
        "*?[a]",
        "already.enc",
        std::string(NAME_MAX - 4, 'n'),  // the output's name is as long as a name may be
    };
    const Bytes input{'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't'};
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        MakeFile(name, input);
        for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            const std::string output = name + (direction == DirectionEncrypt ? ".enc" : ".dec");
            const Snapshot before = Take();
            EXPECT_EQ(XxteaFile(Path(name).c_str(), TestKey, direction), FileDone);
            EXPECT_EQ(ReadFile(Path(output)), ExpectedFileOutput(input, TestKey, direction));
            ExpectOnlyChanged(before, output);
        }
    }
}

// --- What had the output name before ------------------------------------------------------

// Whatever has the output name is replaced as a whole by a new file: a link is never written
// through, a hard link's other name keeps its bytes, a FIFO's reader gets nothing.
TEST_F(XxteaFileTest, WhateverHasTheOutputNameIsReplacedAsAWhole) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MakeFile("in", input);
    MakeFile("other", Bytes(3 * Chunk, 0x5A));
    fs::create_directory(Path("folder"));
    struct Case {
        const char* name;
        void (*make)(const fs::path& output, const fs::path& dir);
        bool fifo = false;
    };
    const Case cases[] = {
        {"a longer file", [](const fs::path& o, const fs::path&) { WriteFile(o, Bytes(99, 7)); }},
        {"a link to another file",
         [](const fs::path& o, const fs::path&) { fs::create_symlink("other", o); }},
        {"a hard link to another file",
         [](const fs::path& o, const fs::path& d) { fs::create_hard_link(d / "other", o); }},
        {"a link to a folder",
         [](const fs::path& o, const fs::path&) { fs::create_symlink("folder", o); }},
        {"a dangling link",
         [](const fs::path& o, const fs::path&) { fs::create_symlink("missing/x", o); }},
        {"a FIFO",
         [](const fs::path& o, const fs::path&) { ASSERT_EQ(mkfifo(o.c_str(), 0600), 0); }, true},
    };
    const Bytes expected = ExpectedFileOutput(input, TestKey, DirectionEncrypt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("in.enc"));
        c.make(Path("in.enc"), dir_);
        // A reader of the FIFO, opened first so that it would see anything written to it.
        const int reader =
            c.fifo ? open(Path("in.enc").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        const Snapshot before = Take();
        EXPECT_EQ(XxteaFile(Path("in").c_str(), TestKey, DirectionEncrypt), FileDone);
        EXPECT_EQ(Describe(Path("in.enc")).substr(0, 5), "file ");
        EXPECT_EQ(ReadFile(Path("in.enc")), expected);
        ExpectOnlyChanged(before, "in.enc");  // "other" and "folder" untouched
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0) << "the old entry was written through";
            close(reader);
        }
    }
}

// The output gets the input's permission bits, whatever the umask: a private secret does not
// become readable by others when it is decrypted. It never gets the setuid, setgid or sticky
// bit: an encrypted program must not become one that runs as its owner.
TEST_F(XxteaFileTest, OutputHasTheInputsPermissionBits) {
    const std::pair<mode_t, mode_t> cases[] = {
        {0600, 0600},  {0644, 0644},  {0400, 0400},  {0755, 0755},
        {04755, 0755}, {02755, 0755}, {01644, 0644}, {07777, 0777},
    };
    const mode_t saved = umask(0);
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        umask(mask);
        for (const auto& [mode, expected] : cases) {
            SCOPED_TRACE("umask " + std::to_string(mask) + ", mode " + std::to_string(mode));
            WriteFile(Path("in"), Bytes(40, 3));
            ASSERT_EQ(chmod(Path("in").c_str(), mode), 0);
            struct stat info;
            ASSERT_EQ(stat(Path("in").c_str(), &info), 0);
            ASSERT_EQ(info.st_mode & 07777, mode) << "the input did not get its bits";
            fs::remove(Path("in.dec"));
            WriteFile(Path("in.dec"), {1});
            ASSERT_EQ(chmod(Path("in.dec").c_str(), 0666), 0);
            ASSERT_EQ(XxteaFile(Path("in").c_str(), TestKey, DirectionDecrypt), FileDone);
            ASSERT_EQ(stat(Path("in.dec").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, expected);
            fs::remove(Path("in"));
        }
    }
    umask(saved);
}

// --- Observer: progress, cancel, an input that changes --------------------------------------

// The observer is called on the calling thread only, whichever way runs, with the bytes read
// so far of the input's size: first 0, never backwards, never beyond the size, and not more
// often than once per 512 KiB read.
TEST_F(XxteaFileTest, ObserverSeesBytesReadOnTheCallingThread) {
    const size_t size = Ring + 2 * Slot + 123;
    WriteFile(Path("in"), Bytes(size, 0x33));
    for (const JobWay& way : JobWays) {
        SCOPED_TRACE(way.name);
        std::vector<uint64_t> seen;
        bool otherThread = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto observe = [&](uint64_t done, uint64_t total) {
            otherThread |= std::this_thread::get_id() != caller;
            EXPECT_EQ(total, size);
            seen.push_back(done);
            return true;
        };
        ASSERT_EQ(RunJob(Path("in"), DirectionEncrypt, way, observe), FileDone);
        EXPECT_FALSE(otherThread);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_LE(seen.back(), size);
        EXPECT_LE(seen.size(), size / Piece + 2);
        EXPECT_GE(seen.size(), size / Slot);
    }
}

// Cancel at the first call, part-way and at the last call: result -2, and the folder is as
// it was, the earlier output included.
TEST_F(XxteaFileTest, CancelLeavesTheFolderAsItWas) {
    const size_t size = Ring + 3 * Slot + 5;
    MakeFile("in", Bytes(size, 0x44));
    MakeFile("in.enc", Bytes(1000, 0xEE));
    const Snapshot before = Take();
    for (const JobWay& way : JobWays) {
        int calls = 0;
        ASSERT_EQ(RunJob(Path("in"), DirectionEncrypt, way,
                         [&](uint64_t, uint64_t) {
                             ++calls;
                             return true;
                         }),
                  FileDone);
        ASSERT_GT(calls, 3);
        MakeFile("in.enc", Bytes(1000, 0xEE));
        for (const int stopAt : {1, 2, calls / 2, calls}) {
            SCOPED_TRACE(std::string(way.name) + ", stop at call " + std::to_string(stopAt));
            int call = 0;
            FileJobReport report;
            EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, way, report,
                             [&](uint64_t, uint64_t) { return ++call < stopAt; }),
                      FileCancelled);
            EXPECT_EQ(call, stopAt) << "called again after it said stop";
            EXPECT_EQ(report.Step, FileStep::Cancelled);
            ExpectOnlyChanged(before);
        }
    }
}

// The one-thread way's buffer outlives every job and held its plaintext: it is wiped however
// the job ended, a short last chunk and a cancel included.
TEST_F(XxteaFileTest, TheOneThreadBufferHoldsNothingAfterAJob) {
    TestRandom random;
    MakeFile("in", RandomBytes(Piece + Chunk * 8 + 3, random.rng));  // more than one piece
    ASSERT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0]), FileDone);
    EXPECT_TRUE(OneThreadBuffersAreZero());
    ASSERT_EQ(RunJob(Path("in"), DirectionDecrypt, JobWays[0],
                     [](uint64_t done, uint64_t) { return done == 0; }),
              FileCancelled);
    EXPECT_TRUE(OneThreadBuffersAreZero());
}

// An input that grows, shrinks, is rewritten or replaced while it is read gives 0 and commits
// nothing. A rewrite whose modification time was put back still moves the change time, and so
// does a change of permissions or links: that fails the job too, and trying again helps.
TEST_F(XxteaFileTest, InputThatChangesDuringTheJobGivesZero) {
    const size_t size = Ring + 3 * Slot + 5;
    struct Case {
        const char* name;
        void (*change)(const fs::path& input);
    };
    const Case cases[] = {
        {"appended to",
         [](const fs::path& in) { std::ofstream(in, std::ios::binary | std::ios::app) << "x"; }},
        {"cut short", [](const fs::path& in) { fs::resize_file(in, Chunk + 3); }},
        {"rewritten in place",
         [](const fs::path& in) {
             std::fstream(in, std::ios::binary | std::ios::in | std::ios::out) << "y";
         }},
        {"rewritten in place, its modification time put back",
         [](const fs::path& in) {
             struct stat info;
             ASSERT_EQ(stat(in.c_str(), &info), 0);
             const int fd = open(in.c_str(), O_WRONLY | O_CLOEXEC);  // as dd conv=notrunc
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, "y", 1, 0), 1);
             const timespec times[2] = {info.st_atim, info.st_mtim};
             ASSERT_EQ(futimens(fd, times), 0);
             close(fd);
         }},
        {"its permissions changed", [](const fs::path& in) { chmod(in.c_str(), 0640); }},
        {"linked to another name",
         [](const fs::path& in) {
             fs::create_hard_link(in, in.string() + ".link");
             fs::remove(in.string() + ".link");
         }},
        {"replaced by another file",
         [](const fs::path& in) {
             fs::copy_file(in, in.string() + ".new");
             fs::rename(in.string() + ".new", in);
         }},
    };
    for (const JobWay& way : JobWays) {
        for (const Case& c : cases) {
            for (const int changeAt : {1, 3}) {
                SCOPED_TRACE(std::string(way.name) + ", " + c.name + " at call " +
                             std::to_string(changeAt));
                MakeFile("in", Bytes(size, 0x55));
                MakeFile("in.enc", Bytes(1000, 0xEE));
                const Snapshot before = Take();
                int call = 0;
                FileJobReport report;
                EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, way, report,
                                 [&](uint64_t, uint64_t) {
                                     if (++call == changeAt) {
                                         c.change(Path("in"));
                                     }
                                     return true;
                                 }),
                          FileIoFailed);
                EXPECT_EQ(report.Step, FileStep::InputChanged);
                ExpectOnlyChanged(before, "in");
            }
        }
    }
}

// --- Jobs at once -------------------------------------------------------------------------

// Two processes write the same output under different keys, again and again: each time the
// output is one job's output whole, never chunks of both.
TEST_F(XxteaFileTest, TwoJobsOnOneOutputAtOnceLeaveOneWholeOutput) {
    TestRandom random;
    const Bytes input = RandomBytes(Ring + 5 * Chunk + 9, random.rng);
    WriteFile(Path("in"), input);
    const XxteaKey keys[2] = {TestKey, {1, 2, 3, 4}};
    const Bytes outputs[2] = {ExpectedFileOutput(input, keys[0], DirectionEncrypt),
                              ExpectedFileOutput(input, keys[1], DirectionEncrypt)};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                FileJobReport report;
                const int32_t result =
                    XxteaFileJobTuned(Path("in").c_str(), keys[k], DirectionEncrypt, {}, {}, report,
                                      JobWays[static_cast<size_t>(round) % 3].tuning);
                _exit(result == FileDone ? 0 : 1);
            }
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const Bytes output = ReadFile(Path("in.enc"));
        EXPECT_TRUE(output == outputs[0] || output == outputs[1]) << "chunks of both jobs";
        EXPECT_EQ(Take().size(), 2u) << "in, in.enc and no temporary file";
    }
}

// A process runs one file job at a time, from whichever thread: two jobs, each on a thread of
// its own, the second started once the first is joined, each with its own key, direction and
// way, write each its own output. Under ThreadSanitizer (the tsan preset) nothing they share
// races, CipherContext included.
TEST_F(XxteaFileTest, JobsOnTwoThreadsOneAfterTheOtherEachWriteTheirOwn) {
    TestRandom random;
    const Bytes inputs[2] = {RandomBytes(Ring + 3 * Chunk + 5, random.rng),
                             RandomBytes(2 * Chunk + 6, random.rng)};
    MakeFile("first", inputs[0]);
    MakeFile("second", inputs[1]);
    const XxteaKey otherKey{5, 6, 7, 8};
    int32_t results[2] = {FileOpenFailed, FileOpenFailed};
    std::thread first([&] {
        FileJobReport report;
        results[0] = XxteaFileJobTuned(Path("first").c_str(), TestKey, DirectionEncrypt, {}, {},
                                       report, JobWays[2].tuning);
    });
    first.join();
    std::thread second(
        [&] { results[1] = XxteaFile(Path("second").c_str(), otherKey, DirectionDecrypt); });
    second.join();
    EXPECT_EQ(results[0], FileDone);
    EXPECT_EQ(results[1], FileDone);
    EXPECT_TRUE(ReadFile(Path("first.enc")) ==
                ExpectedFileOutput(inputs[0], TestKey, DirectionEncrypt));
    EXPECT_TRUE(ReadFile(Path("second.dec")) ==
                ExpectedFileOutput(inputs[1], otherKey, DirectionDecrypt));
}

}  // namespace
