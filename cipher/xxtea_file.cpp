// The file entry: the input's 16 KiB chunks, each one independent XXTEA block, written in
// turn to a file beside it. Files encrypted earlier must keep decrypting, so the layout never
// changes: no header, a short last chunk padded with zero bytes to whole words.
// Many chunks go through the buffer at once: large reads and writes cost far less per byte
// than 16 KiB ones, and whole chunks side by side are what the SIMD lanes transform.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"
#include "cipher/xxtea_chunks.h"

namespace {

constexpr int32_t ChunkWords = FileChunkWords;
constexpr char EncryptSuffix[] = ".enc";
constexpr char DecryptSuffix[] = ".dec";
constexpr size_t SuffixLength = sizeof(EncryptSuffix) - 1;
static_assert(sizeof(DecryptSuffix) == sizeof(EncryptSuffix));

// 32 chunks, 512 KiB: reads and writes this large cost little more than copying the bytes
// (64 or 128 chunks are no faster), and it is exactly one group of the widest SIMD path;
// 8 or 16 chunks would leave most of its lanes idle.
constexpr int32_t BufferChunks = ChunkGroupSize;

// Module-level so that no call allocates; they are why XxteaFile is not reentrant.
alignas(64) uint32_t ChunkBuffer[BufferChunks * ChunkWords];
char OutputNameBuffer[PATH_MAX];

struct ReadOutcome {
    size_t bytes;  // arrived in the buffer, also when a read then failed
    bool failed;
};

// Reads until `size` bytes arrived or the file ended, so that chunk boundaries stay at
// multiples of FileChunkSize however read() splits the data.
ReadOutcome ReadFull(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {done, true};
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return {done, false};
}

bool WriteFull(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            return false;  // no progress: retrying would spin
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// A regular file only: a directory, FIFO or device is refused. O_NONBLOCK keeps the open of
// a FIFO from waiting for a writer; on the regular files accepted it has no effect.
int OpenInput(const char* fileName, struct stat& info) {
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Input path + suffix into OutputNameBuffer; false when that would not fit with its zero.
bool BuildOutputName(const char* fileName, int32_t direction) {
    const size_t length = strnlen(fileName, sizeof(OutputNameBuffer));
    if (length + SuffixLength >= sizeof(OutputNameBuffer)) {
        return false;
    }
    std::memset(OutputNameBuffer, 0, sizeof(OutputNameBuffer));
    std::memcpy(OutputNameBuffer, fileName, length);
    std::memcpy(OutputNameBuffer + length,
                direction == DirectionEncrypt ? EncryptSuffix : DecryptSuffix, SuffixLength);
    return true;
}

// Truncating the output must never destroy the input: a link such as "a.enc" -> "a" (or a
// hard link) is refused before the output is opened.
bool OutputIsInput(const struct stat& input) {
    struct stat output;
    return stat(OutputNameBuffer, &output) == 0 && output.st_dev == input.st_dev &&
           output.st_ino == input.st_ino;
}

// Transforms the first `count` bytes of ChunkBuffer, whole chunks first and then at most one
// short last chunk, and writes them out.
bool TransformAndWrite(int output, size_t count) {
    // Only the last chunk can be short. Its word is completed with zero bytes, never with
    // what the buffer held from the chunk (or the file) before.
    const size_t padding = (4 - count % 4) % 4;
    std::memset(reinterpret_cast<unsigned char*>(ChunkBuffer) + count, 0, padding);
    count += padding;

    const auto wholeChunks = static_cast<int32_t>(count / FileChunkSize);
    uint32_t* const lastChunk = ChunkBuffer + static_cast<size_t>(wholeChunks) * ChunkWords;
    const auto lastWords = static_cast<int32_t>(count % FileChunkSize / 4);
    SwapLittleEndianInPlace(ChunkBuffer, count / 4);
    XxteaTransformChunks(ChunkBuffer, wholeChunks);
    XxteaTransform(lastChunk, lastWords);
    SwapLittleEndianInPlace(ChunkBuffer, count / 4);

    return WriteFull(output, ChunkBuffer, count);
}

// Created anew, or an existing file replaced. O_NONBLOCK makes the open of a FIFO that nobody
// reads fail instead of waiting for a reader forever; writes block again as usual.
int OpenOutput() {
    const int fd =
        open(OutputNameBuffer, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A failed close of the output may mean lost data; the input was only read, so its close
// cannot cost anything.
int32_t CloseBoth(int input, int output, int32_t result) {
    const bool outputClosed = close(output) == 0;
    close(input);
    return outputClosed ? result : FileIoFailed;
}

}  // namespace

std::string XxteaOutputName(std::string_view fileName, int32_t direction) {
    std::string name(fileName);
    name += direction == DirectionEncrypt ? EncryptSuffix : DecryptSuffix;
    return name;
}

int32_t XxteaFile(const char* fileName, const XxteaKey& key, int32_t direction) {
    FileJobReport report;
    return XxteaFileJob(fileName, key, direction, {}, report);
}

int32_t XxteaFileJob(const char* fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, FileJobReport& report) {
    report = {};
    const auto fail = [&report](int32_t result, FileStep step, int error) {
        report.Result = result;
        report.Step = step;
        report.Error = error;
        return result;
    };
    CipherContext.Direction = direction;
    if (fileName == nullptr || *fileName == '\0') {
        return fail(FileOpenFailed, FileStep::OpenInput, ENOENT);
    }
    struct stat inputInfo;
    const int input = OpenInput(fileName, inputInfo);
    if (input < 0) {
        return fail(FileOpenFailed, FileStep::OpenInput, errno);
    }
    report.InputBytes = static_cast<uint64_t>(inputInfo.st_size);
    CipherContext.Key = &key;
    if (!BuildOutputName(fileName, direction)) {
        close(input);
        return fail(FileOpenFailed, FileStep::CreateOutput, ENAMETOOLONG);
    }
    if (OutputIsInput(inputInfo)) {
        close(input);
        return fail(FileOpenFailed, FileStep::OutputIsInput, 0);
    }
    const int output = OpenOutput();
    if (output < 0) {
        const int error = errno;
        close(input);
        return fail(FileOpenFailed, FileStep::CreateOutput, error);
    }

    uint64_t done = 0;
    for (;;) {
        if (progress && !progress(done, report.InputBytes)) {
            CloseBoth(input, output, FileCancelled);
            return fail(FileCancelled, FileStep::Cancelled, 0);
        }
        const ReadOutcome got = ReadFull(input, ChunkBuffer, sizeof(ChunkBuffer));
        if (got.failed) {
            const int error = errno;
            // The output ends as if the file had been read chunk by chunk: the whole chunks
            // that arrived before the failure are written, the chunk it cut short is not.
            const size_t whole = got.bytes / FileChunkSize * FileChunkSize;
            TransformAndWrite(output, whole);
            CloseBoth(input, output, FileIoFailed);
            return fail(FileIoFailed, FileStep::Read, error);
        }
        if (got.bytes == 0) {
            if (CloseBoth(input, output, FileDone) != FileDone) {
                return fail(FileIoFailed, FileStep::Commit, errno);
            }
            report.OutputBytes = (done + 3) / 4 * 4;
            const uint64_t last = done % FileChunkSize;
            report.UntransformedBytes = last >= 1 && last <= 4 ? last : 0;
            return fail(FileDone, FileStep::None, 0);
        }
        if (!TransformAndWrite(output, got.bytes)) {
            const int error = errno;
            CloseBoth(input, output, FileIoFailed);
            return fail(FileIoFailed, FileStep::Write, error);
        }
        done += got.bytes;
    }
}
