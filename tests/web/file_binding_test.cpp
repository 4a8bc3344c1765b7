// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file panel's boxes as the page gets them: each way a job in the page ends, worded as the
// window's box, the system's reason found by its errno name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cipher/xxtea.h"
#include "web/file_binding.h"

namespace {

struct OutcomeCase {
    const char* Name;
    int32_t Result;
    const char* Step;
    const char* Error;
    const char* Input;
    double InputBytes;
    double OutputBytes;
    int32_t Direction;
    const char* Json;  // %s: the C library's words for the errno named
};

// The row's box with the system's reason as this C library words it.
std::string Expected(const OutcomeCase& row) {
    std::string json = row.Json;
    if (const size_t at = json.find("%s"); at != std::string::npos) {
        const std::string error = row.Error;
        const int number = error == "EIO" ? EIO : error == "ENOSPC" ? ENOSPC : ENOENT;
        json.replace(at, 2, std::strerror(number));
    }
    return json;
}

const OutcomeCase OutcomeCases[] = {
    {"done, below a MiB", FileDone, "None", "", "a.txt", 16390, 16392, DirectionEncrypt,
     R"({"text":"Success!","note":"Written to 'a.txt.enc', 16392 bytes."})"},
    {"done, in MiB", FileDone, "None", "", "a.enc", 1048576, 1048576, DirectionDecrypt,
     R"({"text":"Success!","note":"Written to 'a.enc.dec', 1.0 MiB (1048576 bytes)."})"},
    // A file of 1 to 4 bytes is written as it is, and the note says so on a line of its own.
    {"done, untransformed", FileDone, "None", "", "b", 3, 4, DirectionEncrypt,
     R"({"text":"Success!","note":"Written to 'b.enc', 4 bytes.\u000aThe file is not encrypted: )"
     R"(a file of 1 to 4 bytes is written as it is."})"},
    {"no file chosen", FileOpenFailed, "OpenInput", "", "", 0, 0, DirectionEncrypt,
     R"({"text":"Failure!","note":"No file named."})"},
    {"a name typed that is no file", FileOpenFailed, "OpenInput", "ENOENT", "x", 0, 0,
     DirectionEncrypt, R"({"text":"Failure!","note":"Cannot open 'x': %s."})"},
    {"a read failed", FileIoFailed, "Read", "EIO", "a.txt", 9, 0, DirectionEncrypt,
     R"({"text":"Failure!","note":"Cannot read 'a.txt': %s."})"},
    {"the file changed", FileIoFailed, "InputChanged", "", "a.txt", 9, 0, DirectionEncrypt,
     R"({"text":"Failure!","note":"'a.txt' changed while it was read; try again."})"},
    {"the disk is full", FileIoFailed, "Write", "ENOSPC", "a.txt", 9, 0, DirectionEncrypt,
     R"({"text":"Failure!","note":"Cannot write 'a.txt.enc': %s."})"},
    {"cancelled", FileCancelled, "Cancelled", "", "a.txt", 9, 0, DirectionDecrypt,
     R"({"text":"Cancelled.","note":""})"},
};

TEST(WebFileBindingTest, EachEndIsWordedAsTheWindowsBox) {
    for (const OutcomeCase& row : OutcomeCases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(xw_file_outcome(row.Result, row.Step, row.Error, row.Input, row.InputBytes,
                                  row.OutputBytes, row.Direction),
                  Expected(row));
    }
}

TEST(WebFileBindingTest, ProgressAndTheLimitFromDisk) {
    EXPECT_EQ(std::string(xw_file_progress("a.txt", DirectionEncrypt, 3 << 20, 10 << 20)),
              "Encrypting 'a.txt' into 'a.txt.enc'\n3.0 of 10.0 MiB");
    EXPECT_EQ(std::string(xw_file_too_large_from_disk("big", 480 << 20)),
              R"({"text":"Failure!","note":"'big' is larger than 480.0 MiB, the most a page )"
              R"(opened from disk can save. Open the page from a server (http://127.0.0.1 will )"
              R"(do) to save larger files."})");
}

}  // namespace
