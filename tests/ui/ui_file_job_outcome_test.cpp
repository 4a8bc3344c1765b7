// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// What the window says of a file job, as text: the success box's sizes and the progress
// dialog's names.

#include <gtest/gtest.h>

#include <QString>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "cipher/xxtea.h"
#include "tests/ui/recording_dialogs.h"
#include "ui/file_job_outcome.h"

namespace {

// From a MiB on, the size is given in MiB too, with one decimal.
TEST(FileJobOutcomeTest, SizesFromAMiBOnAreAlsoShownInMiB) {
    const std::pair<uint64_t, QString> cases[] = {
        {1, "1 byte"},
        {(1 << 20) - 1, "1048575 bytes"},
        {1 << 20, "1.0 MiB (1048576 bytes)"},
        {3 << 20, "3.0 MiB (3145728 bytes)"},
        {(5 << 20) + (1 << 19), "5.5 MiB (5767168 bytes)"},
    };
    for (const auto& [bytes, size] : cases) {
        FileJobReport report;
        report.Result = FileDone;
        report.InputBytes = bytes;
        report.OutputBytes = bytes;
        report.Output.Assign("/data/in.dec");
        const FileJobOutcomeBox box = FileJobOutcome(report, "/data/in", DirectionDecrypt);
        EXPECT_EQ(box.Note, "Written to '/data/in.dec', " + size + ".");
    }
}

// The progress text names both files without their folder, whatever characters the names
// hold.
TEST(FileJobOutcomeTest, ProgressNamesTheFilesAndCountsMiB) {
    EXPECT_EQ(FileJobProgressText("/data/a.txt", DirectionEncrypt, 0, uint64_t{100} << 20),
              "Encrypting 'a.txt' into 'a.txt.enc'\n0.0 of 100.0 MiB");
    EXPECT_EQ(FileJobProgressText("50%1 off %2.enc", DirectionDecrypt, 3 << 19, 3 << 20),
              "Decrypting '50%1 off %2.enc' into '50%1 off %2.enc.dec'\n1.5 of 3.0 MiB");
}

// A name with a direction override would show itself, and the rest of the line, reversed: every
// message that names a file shows it as an escape.
TEST(FileJobOutcomeTest, NamesShowDirectionControlsAsEscapes) {
    FileJobReport report;
    report.Result = FileDone;
    report.Output.Assign("/data/a\u202Etxt.exe.enc");
    EXPECT_EQ(FileJobOutcome(report, "/data/a\u202Etxt.exe", DirectionEncrypt).Note,
              "Written to '/data/a\\u202Etxt.exe.enc', 0 bytes.");
    EXPECT_EQ(ReplaceQuestion(report), "'/data/a\\u202Etxt.exe.enc' already exists. Replace it?");
    EXPECT_EQ(FileJobProgressText("/data/a\u2067b", DirectionEncrypt, 0, 0),
              "Encrypting 'a\\u2067b' into 'a\\u2067b.enc'\n0.0 of 0.0 MiB");
    report.Result = FileIoFailed;
    report.Step = FileStep::CreateOutput;
    report.Error = EACCES;
    EXPECT_EQ(FileJobOutcome(report, "/data/a\u202Etxt.exe", DirectionEncrypt).Note,
              "Cannot create '/data/a\\u202Etxt.exe.enc': Permission denied.");
}

}  // namespace
