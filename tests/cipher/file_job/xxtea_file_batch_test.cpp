// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The batch: the outputs of several jobs synced together, named after, reported in order; a
// bound on what it holds open; a cancel that keeps what was named and leaves the rest.
// Whether the data is on the disk before the name is for the power-cut check
// (check_power_cut.sh).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "cipher/file_job/file_batch.h"
#include "tests/cipher/file_job/file_test_support.h"

namespace {

struct BatchWay {
    const char* name;
    FileBatchTuning tuning;
};
const BatchWay BatchWays[] = {
    {"syncfs", {FileBatchSync::FileSystem}},
    {"fdatasync threads", {FileBatchSync::Threads}},
    {"fdatasync in turn", {FileBatchSync::InTurn}},
    {"syncfs, 3 open", {FileBatchSync::FileSystem, 3}},
    {"threads, 1 open", {FileBatchSync::Threads, 1}},
};

class FileBatchTest : public TempFolderTest {};

TEST_F(FileBatchTest, EveryWayWritesEachOutputAndReportsInOrder) {
    std::mt19937 rng(30);
    const std::vector<size_t> sizes = {0, 3, 4, 5, Chunk - 1, Chunk + 5, 3 * Chunk + 2, 40000};
    for (const BatchWay& way : BatchWays) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        std::filesystem::create_directory(Path("sub"));
        std::vector<std::string> inputs;
        std::vector<Bytes> contents;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Two folders, so that each is synced once per group.
            inputs.push_back(
                Path((i % 2 == 0 ? "" : "sub/") + std::string("f") + std::to_string(i)).string());
            contents.push_back(RandomBytes(sizes[i], rng));
            WriteFile(inputs.back(), contents.back());
        }
        MakeFile("kept.enc", {1, 2, 3});
        MakeFile("kept", {4, 5, 6, 7, 8});
        const int stream = open(Path("stream.out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(stream, 0);

        std::vector<size_t> order;
        std::vector<FileJobReport> reports(sizes.size() + 3);
        {
            FileBatch batch(way.tuning);
            const auto add = [&](size_t index, const FileJobEnds& ends,
                                 const FileJobOptions& options) {
                batch.Add(ends, TestKey, DirectionEncrypt, {}, options,
                          [&, index](const FileJobReport& report) {
                              order.push_back(index);
                              reports[index] = report;
                          });
            };
            for (size_t i = 0; i < inputs.size(); ++i) {
                add(i, {inputs[i]}, {});
                if (i == 2) {
                    add(sizes.size(), {Path("missing").string()}, {});
                    FileJobOptions keep;
                    keep.Replace = false;
                    add(sizes.size() + 1, {Path("kept").string()}, keep);
                    add(sizes.size() + 2, {inputs[0], -1, stream}, {});
                }
            }
            batch.Finish();
            EXPECT_EQ(order.size(), reports.size()) << "Finish reports every job";
        }
        close(stream);

        std::vector<size_t> expectedOrder;
        for (size_t i = 0; i < inputs.size(); ++i) {
            expectedOrder.push_back(i);
            if (i == 2) {
                expectedOrder.insert(expectedOrder.end(),
                                     {sizes.size(), sizes.size() + 1, sizes.size() + 2});
            }
        }
        EXPECT_EQ(order, expectedOrder);
        for (size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(reports[i].Result, FileDone) << inputs[i];
            EXPECT_EQ(reports[i].InputBytes, sizes[i]);
            EXPECT_EQ(ReadFile(inputs[i] + ".enc"),
                      ExpectedFileOutput(contents[i], TestKey, DirectionEncrypt))
                << inputs[i];
        }
        EXPECT_EQ(reports[sizes.size()].Step, FileStep::OpenInput);
        EXPECT_EQ(reports[sizes.size() + 1].Step, FileStep::OutputExists);
        EXPECT_EQ(ReadFile(Path("kept.enc")), (Bytes{1, 2, 3}));
        EXPECT_EQ(reports[sizes.size() + 2].Result, FileDone);
        EXPECT_EQ(ReadFile(Path("stream.out")),
                  ExpectedFileOutput(contents[0], TestKey, DirectionEncrypt));
        // Nothing else: no temporary left in either folder.
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::recursive_directory_iterator(dir_)) {
            ++entries;
        }
        EXPECT_EQ(entries, 2 * inputs.size() + 1 + 3);  // the folder sub, kept, kept.enc, stream
    }
}

// Each job's observer sees how many descriptors are open as it starts: the outputs waiting
// for their sync (two each), the folders of those named but not yet synced, the job's own.
TEST_F(FileBatchTest, HoldsAtMostTheBoundOpen) {
    const struct {
        int32_t maxOpen;
        size_t files;
    } cases[] = {{4, 30}, {FileBatchMaxOpen, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxOpen);
        const int atStart = OpenDescriptorCount();
        int most = 0;
        FileBatchTuning tuning;
        tuning.MaxOpen = c.maxOpen;
        size_t done = 0;
        {
            FileBatch batch(tuning);
            for (size_t i = 0; i < c.files; ++i) {
                const std::string input = Path("g" + std::to_string(i)).string();
                WriteFile(input, {1, 2, 3, 4, 5, 6, 7, 8});
                batch.Add(
                    {input}, TestKey, DirectionEncrypt,
                    [&](uint64_t, uint64_t) {
                        most = std::max(most, OpenDescriptorCount() - atStart);
                        return true;
                    },
                    {}, [&](const FileJobReport& report) { done += report.Result == FileDone; });
            }
        }
        EXPECT_EQ(done, c.files);
        EXPECT_LE(most, 2 * c.maxOpen + c.maxOpen / 2 + 3);
        EXPECT_GE(most, c.maxOpen) << "the batch never held a group: it did not batch";
    }
}

// Under a low limit of open files (a shell's ulimit -n 256) the batch holds fewer outputs open
// at once, and no job of many fails for want of a descriptor.
TEST_F(FileBatchTest, ALowLimitOfOpenFilesFailsNoJob) {
    constexpr int Files = 400;
    for (int i = 0; i < Files; ++i) {
        WriteFile(Path("l" + std::to_string(i)), {1, 2, 3, 4, 5});
    }
    struct Failures {
        int count;
        int firstError;
    };
    const auto outcome = InChild<Failures>(
        [] {
            const struct rlimit limit = {256, 256};
            return setrlimit(RLIMIT_NOFILE, &limit) == 0;
        },
        [&] {
            Failures failures{0, 0};
            FileBatch batch;
            for (int i = 0; i < Files; ++i) {
                batch.Add({Path("l" + std::to_string(i)).string()}, TestKey, DirectionEncrypt, {},
                          {}, [&](const FileJobReport& report) {
                              if (report.Result != FileDone && failures.count++ == 0) {
                                  failures.firstError = report.Error;
                              }
                          });
            }
            batch.Finish();
            return failures;
        });
    ASSERT_TRUE(outcome.reported) << "the child ended with status " << outcome.status;
    EXPECT_EQ(outcome.result.count, 0) << "the first: " << std::strerror(outcome.result.firstError);
}

// A signal during the batch: outputs already named stay, every other output name keeps what
// it had, whether its job was still running or its output waited for the sync.
TEST_F(FileBatchTest, ACancelKeepsWhatWasNamedAndLeavesTheRest) {
    const struct {
        const char* name;
        int32_t maxOpen;
        size_t named;  // the jobs whose outputs were named before the cancel came
    } cases[] = {{"all waiting", FileBatchMaxOpen, 0}, {"one at a time", 1, 3}};
    constexpr size_t Files = 6;
    constexpr size_t CancelIn = 3;  // the job whose observer sees the signal
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cancel{false};
        FileJobOptions options;
        options.Cancel = &cancel;
        FileBatchTuning tuning;
        tuning.MaxOpen = c.maxOpen;
        const Bytes old = {9, 9, 9};
        std::vector<FileJobReport> reports(Files);
        {
            FileBatch batch(tuning);
            for (size_t i = 0; i < Files && !cancel.load(); ++i) {
                const std::string input = Path("c" + std::to_string(i)).string();
                WriteFile(input, Bytes(100 + i, 7));
                MakeFile("c" + std::to_string(i) + ".enc", old);
                batch.Add(
                    {input}, TestKey, DirectionEncrypt,
                    [&cancel, i](uint64_t, uint64_t) {
                        if (i == CancelIn) {
                            cancel = true;
                        }
                        return true;
                    },
                    options, [&reports, i](const FileJobReport& report) { reports[i] = report; });
            }
            batch.Finish();
        }
        for (size_t i = 0; i <= CancelIn; ++i) {
            const Bytes output = ReadFile(Path("c" + std::to_string(i) + ".enc"));
            if (i < c.named) {
                EXPECT_EQ(reports[i].Result, FileDone) << i;
                EXPECT_EQ(output, ExpectedFileOutput(Bytes(100 + i, 7), TestKey, DirectionEncrypt))
                    << i;
            } else {
                EXPECT_EQ(reports[i].Step, FileStep::Cancelled) << i;
                EXPECT_EQ(output, old) << i;
            }
        }
        EXPECT_EQ(reports[CancelIn].Step, FileStep::Cancelled);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }
}

}  // namespace
