// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file path: a file of 0 to 112 KiB encrypts into a ".enc" file whose layout is the
// reference XXTEA of each 16 KiB chunk (a short last chunk padded with zero bytes to whole
// words, one of 1 to 4 bytes left as it was), and decrypting that gives the input back
// followed by its 0 to 3 padding bytes. Each job reports result 1 and the sizes it wrote, a
// stale longer output is replaced, and the scratch folder holds exactly the input and the
// outputs named after it. Every way of running a job (one thread, or a pipeline of any
// number of workers, forced even on inputs this small) gives those same bytes.
//
// Input: 16 key bytes; a mode byte (bit 0: encrypt through XxteaFileJob, else XxteaFile;
// bit 1 the same for decrypting; bit 2: a stale output longer than the new one is there
// first; bits 3-4: the way XxteaFileJob runs, see Ways); a byte whose value % 7 is the count of
// whole chunks; two bytes for the length of the rest (% 16384); then the start of the file's bytes,
// the rest generated from the input.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cipher/file_job/file_job.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_xxtea.h"

namespace {

constexpr size_t MaxWholeChunks = 6;
constexpr int32_t Ways[] = {FileJobAutoWorkers, FileJobOneThread, 1, 3};

// One folder for the whole run, made on first use and removed at exit; every input leaves it
// empty. A plain array, as a std::string could be destroyed before the removal runs.
char FolderPath[4096];

const char* Folder() {
    if (FolderPath[0] == '\0') {
        const char* tmp = std::getenv("TMPDIR");
        const int written =
            std::snprintf(FolderPath, sizeof FolderPath, "%s/xxtea_file_fuzz-XXXXXX",
                          tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
        if (written <= 0 || static_cast<size_t>(written) >= sizeof FolderPath ||
            mkdtemp(FolderPath) == nullptr) {
            FUZZ_FAIL("cannot make the scratch folder");
        }
        std::atexit([] { rmdir(FolderPath); });
    }
    return FolderPath;
}

std::set<std::string> Names() {
    std::set<std::string> names;
    DIR* dir = opendir(Folder());
    FUZZ_CHECK(dir != nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.insert(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    FUZZ_CHECK(close(fd) == 0);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    FUZZ_CHECK(fd >= 0);
    uint8_t buffer[16384];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
        FUZZ_CHECK(got > 0);
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    return bytes;
}

// What encrypting `plain` must write: the layout rule, with the reference cipher.
FUZZ_UNINSTRUMENTED std::vector<uint8_t> ExpectedCipherText(const std::vector<uint8_t>& plain,
                                                            const XxteaKey& key) {
    std::vector<uint8_t> out(plain);
    out.resize((plain.size() + 3) / 4 * 4, 0);
    std::vector<uint32_t> words(FileChunkWords);
    for (size_t at = 0; at < out.size(); at += FileChunkSize) {
        const size_t bytes = std::min(out.size() - at, size_t{FileChunkSize});
        // Little-endian words, as the files hold them, whatever the host's byte order.
        const uint8_t* b = out.data() + at;
        for (size_t i = 0; i < bytes / 4; ++i) {
            words[i] = uint32_t{b[4 * i]} | uint32_t{b[4 * i + 1]} << 8 |
                       uint32_t{b[4 * i + 2]} << 16 | uint32_t{b[4 * i + 3]} << 24;
        }
        ReferenceXxtea(words.data(), bytes / 4, key, true);
        for (size_t i = 0; i < bytes; ++i) {
            out[at + i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
        }
    }
    return out;
}

// Runs one job through the entry and the way the mode picks and checks what it reports.
void RunJob(bool throughJob, int32_t workers, const std::string& path, const XxteaKey& key,
            int32_t direction, uint64_t inputBytes) {
    if (!throughJob) {
        FUZZ_CHECK(XxteaFile(path.c_str(), key, direction) == FileDone);
        return;
    }
    FileJobReport report;
    uint64_t lastDone = 0;
    const FileProgress progress = [&](uint64_t done, uint64_t total) {
        FUZZ_CHECK(total == inputBytes && done >= lastDone && done <= total);
        lastDone = done;
        return true;
    };
    FUZZ_CHECK(XxteaFileJobTuned(path.c_str(), key, direction, progress, {}, report, {workers}) ==
               FileDone);
    FUZZ_CHECK(report.Result == FileDone && report.Step == FileStep::None);
    FUZZ_CHECK(report.InputBytes == inputBytes);
    FUZZ_CHECK(report.OutputBytes == (inputBytes + 3) / 4 * 4);
    const uint64_t last = inputBytes % FileChunkSize;
    FUZZ_CHECK(report.UntransformedBytes == (last >= 1 && last <= 4 ? last : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const XxteaKey key = {in.U32(), in.U32(), in.U32(), in.U32()};
    const uint8_t mode = in.Byte();
    const int32_t workers = Ways[(mode >> 3) % std::size(Ways)];
    const size_t whole = in.Byte() % (MaxWholeChunks + 1);
    const size_t length = whole * FileChunkSize + in.U16() % FileChunkSize;

    std::vector<uint8_t> plain(length);
    const std::string_view given = in.TakeRest();
    const size_t copied = std::min(length, given.size());
    std::copy_n(given.data(), copied, plain.begin());
    Stretch stretch(given);
    for (size_t i = copied; i < length; ++i) {
        plain[i] = static_cast<uint8_t>(stretch.Next());
    }

    const std::string input = std::string(Folder()) + "/f";
    const std::string encrypted = XxteaOutputName(input, DirectionEncrypt);
    const std::string decrypted = XxteaOutputName(encrypted, DirectionDecrypt);
    FUZZ_CHECK(encrypted == input + ".enc" && decrypted == input + ".enc.dec");
    WriteFile(input, plain);
    if (mode & 4) {
        WriteFile(encrypted, std::vector<uint8_t>(length + 9, 0xEE));
    }

    RunJob(mode & 1, workers, input, key, DirectionEncrypt, length);
    FUZZ_CHECK(Names() == std::set<std::string>({"f", "f.enc"}));
    const std::vector<uint8_t> cipherText = ReadFile(encrypted);
    FUZZ_CHECK(cipherText == ExpectedCipherText(plain, key));

    RunJob(mode & 2, workers, encrypted, key, DirectionDecrypt, cipherText.size());
    FUZZ_CHECK(Names() == std::set<std::string>({"f", "f.enc", "f.enc.dec"}));
    std::vector<uint8_t> padded(plain);
    padded.resize(cipherText.size(), 0);
    FUZZ_CHECK(ReadFile(decrypted) == padded);
    FUZZ_CHECK(ReadFile(input) == plain);

    for (const std::string& path : {input, encrypted, decrypted}) {
        FUZZ_CHECK(unlink(path.c_str()) == 0);
    }
    return 0;
}
