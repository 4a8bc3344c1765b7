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

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"
#include "cipher/xxtea_chunks.h"

namespace {

constexpr int32_t ChunkWords = FileChunkSize / 4;
constexpr char EncryptSuffix[] = ".enc";
constexpr char DecryptSuffix[] = ".dec";
constexpr size_t SuffixLength = sizeof(EncryptSuffix) - 1;
static_assert(sizeof(DecryptSuffix) == sizeof(EncryptSuffix));

// 32 chunks, 512 KiB: reads and writes this large cost little more than copying the bytes
// (64 or 128 chunks are no faster), and it is exactly one group of the widest SIMD path;
// 8 or 16 chunks would leave most of its lanes idle.
constexpr int32_t BufferChunks = 32;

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

int32_t XxteaFile(const char* fileName, const Key& key, int32_t direction) {
    CipherContext.Direction = direction;
    if (fileName == nullptr || *fileName == '\0') {
        return FileOpenFailed;
    }
    struct stat inputInfo;
    const int input = OpenInput(fileName, inputInfo);
    if (input < 0) {
        return FileOpenFailed;
    }
    CipherContext.Key = &key;
    if (!BuildOutputName(fileName, direction) || OutputIsInput(inputInfo)) {
        close(input);
        return FileOpenFailed;
    }
    const int output = OpenOutput();
    if (output < 0) {
        close(input);
        return FileOpenFailed;
    }

    for (;;) {
        const ReadOutcome got = ReadFull(input, ChunkBuffer, sizeof(ChunkBuffer));
        if (got.failed) {
            // The output ends as if the file had been read chunk by chunk: the whole chunks
            // that arrived before the failure are written, the chunk it cut short is not.
            const size_t whole = got.bytes / FileChunkSize * FileChunkSize;
            TransformAndWrite(output, whole);
            return CloseBoth(input, output, FileIoFailed);
        }
        if (got.bytes == 0) {
            return CloseBoth(input, output, FileDone);
        }
        if (!TransformAndWrite(output, got.bytes)) {
            return CloseBoth(input, output, FileIoFailed);
        }
    }
}
