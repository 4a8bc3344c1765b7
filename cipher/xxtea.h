// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// XXTEA, the corrected Block TEA: a block of 32-bit words is encrypted or decrypted in
// place under a 128-bit key. XxteaTransform and the entries that set it up take the key and
// the direction through one module-level record, so only one of them runs at a time;
// XxteaTransformWith reads no shared state and may run on any number of threads.

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Four key words, k[0] first.
using XxteaKey = std::array<uint32_t, 4>;

inline constexpr uint32_t XxteaDelta = 0x9E3779B9;
inline constexpr int32_t DirectionEncrypt = 1;  // any other direction decrypts
inline constexpr int32_t DirectionDecrypt = 0;

struct CipherContextRecord {
    const XxteaKey* Key;  // the caller's key, read during the rounds; never copied
    int32_t Direction;    // 1 encrypts, anything else decrypts
};

// The engine's state: zero at start, keeps the last values an entry set.
extern CipherContextRecord CipherContext;

// Rounds for a block of n >= 1 words: 6 + 52 / n.
constexpr int32_t XxteaRounds(int32_t n) {
    return 6 + 52 / n;
}

// Transforms words[0..n-1] in place with CipherContext's key and direction.
// Blocks of fewer than two words are left unchanged; words past n are never touched.
void XxteaTransform(uint32_t* words, int32_t n);

// Sets CipherContext to (key, direction), then runs XxteaTransform on data[0..n-1].
void XxteaBlock(uint32_t* data, const XxteaKey& key, int32_t n, int32_t direction);

// XxteaTransform with the key and direction passed in: reads no shared state, so any number
// may run at once.
void XxteaTransformWith(uint32_t* words, int32_t n, const XxteaKey& key, int32_t direction);

// Files are cut into independent chunks of this many bytes, each one XXTEA block.
inline constexpr int32_t FileChunkSize = 16384;
inline constexpr int32_t FileChunkWords = FileChunkSize / 4;

// The bytes a file of `inputBytes` bytes keeps as they are: a last chunk of 1 to 4 bytes is one
// word, which XXTEA leaves unchanged; 0 otherwise.
constexpr uint64_t UntransformedTailBytes(uint64_t inputBytes) {
    const uint64_t last = inputBytes % FileChunkSize;
    return last >= 1 && last <= 4 ? last : 0;
}

// XxteaFile's result codes.
inline constexpr int32_t FileDone = 1;         // the whole input was read, transformed, written
inline constexpr int32_t FileIoFailed = 0;     // a read or a write failed, the input changed
                                               // meanwhile, or the output could not be put in
                                               // place; nothing was written
inline constexpr int32_t FileOpenFailed = -1;  // the input could not be opened, or the output
                                               // could not be created (or named)
inline constexpr int32_t FileCancelled = -2;   // a job's observer or cancel asked to stop

// Encrypts (direction 1) or decrypts the file at the native path `fileName` into a file named
// fileName + ".enc" (encrypting) or ".dec": the input's 16 KiB chunks transformed in turn, a
// short last chunk padded with zero bytes to whole words. What a job promises about the output
// (named only once whole and synced, replaced as a whole, never readable by more users than
// the input) is written out in full in xxtea-workbench(1), HOW AN OUTPUT IS WRITTEN. Not
// reentrant: each file job (this entry, XxteaFileJob, the engine's own in
// cipher/file_job/file_job.h) sets CipherContext, so a process runs one file job at a time,
// from any thread, and none beside another user of CipherContext. The window and the command
// line never run two at once.
int32_t XxteaFile(const char* fileName, const XxteaKey& key, int32_t direction);

// --- File jobs: progress, cancel and the reason of a failure ------------------------------

// Where a file job stopped short.
enum class FileStep {
    None,                 // it did not: the job succeeded
    OpenInput,            // the input is missing, unreadable or not a regular file
    CreateOutput,         // the output name is too long or unusable, or the output cannot get
                          // the input's access
    OutputIsInput,        // the output name leads back to the input (a link, for instance)
    Read,                 // reading the input failed part-way
    Write,                // writing the output failed (a full disk, for instance)
    InputChanged,         // the input's size, modification or change time moved while it was
                          // read (a rewrite, a chmod, a new link): trying again may succeed
    Commit,               // the finished output could not be closed, synced or put in place
    Cancelled,            // the observer asked to stop
    OutputExists,         // a file of the output's name exists and the job may not replace it
    CreateInFolder,       // no file can be created in the output's folder (its permissions,
                          // a read-only or full file system)
    OutputOfAnotherUser,  // the output name is another user's file in a sticky folder, which
                          // only its owner may replace
    AppendOnlyFolder,     // the output's folder lets names be added, none replaced
    OutputNotWritable,    // the output named is a block device or a socket
    OthersOutputInSharedFolder,  // the output named is another user's FIFO or device in a
                                 // sticky or world-writable folder: perhaps planted there
    OutputOpenToEveryone,   // a decrypt's output would be readable by users the input was closed
                            // to, since its file system keeps no permission bits (exFAT, FAT)
                            // or shows bits it does not enforce (FUSE with allow_other)
    DescriptorNotWritable,  // the output names a descriptor of the program (/dev/stdout,
                            // /dev/fd/N) that is not open for writing
    KernelFolder,           // the output's folder belongs to the kernel (devtmpfs, procfs,
                            // sysfs): no file is created, replaced or renamed there
    OutputAppeared,         // on a file system without links or rename flags, the name the job had
                            // reserved was taken by another file before the rename
};

// One file on a system, by device and inode, and its change time: an inode number freed is
// soon given to a new file, which has a change time of its own.
struct FileIdentity {
    bool Set = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Changed = 0;  // nanoseconds since the epoch

    bool operator==(const FileIdentity&) const = default;
};

// A path as a job reports it, kept in the report itself so that a report stays a plain record.
struct FileJobPath {
    char Bytes[PATH_MAX] = {};
    uint32_t Size = 0;
    std::string_view View() const { return {Bytes, Size}; }
    // Takes `path`, cut to fit only when it is longer than any path a job accepts.
    void Assign(std::string_view path);
};

struct FileJobReport {
    int32_t Result = FileOpenFailed;  // the job's result code
    FileStep Step = FileStep::None;
    int Error = 0;                    // errno of the call that failed; 0 when none applies
    uint64_t InputBytes = 0;          // the input's size when the job started
    uint64_t OutputBytes = 0;         // the finished output's size
    uint64_t UntransformedBytes = 0;  // a last chunk of 1 to 4 bytes, written as it was
    FileJobPath Output;  // the output's path, its default worked out; empty for a descriptor
    // With OutputExists: the file that has the output's name, for FileJobOptions::ReplaceOnly.
    FileIdentity Existing;
};

// Called on the thread that called the job, never on another, with the bytes read so far and
// the input's size: before the first read, then at most once per 512 KiB read. Returning
// false cancels the job; the threads it runs stop within 1 MiB.
using FileProgress = std::function<bool(uint64_t done, uint64_t total)>;

// XxteaFile with an observer (may be empty) and a report of how the job ended: the same
// output, the same result codes, and FileCancelled when the observer stopped it (nothing is
// written then either).
int32_t XxteaFileJob(const char* fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, FileJobReport& report);

// How a job names, replaces and keeps its output. The defaults are XxteaFile's own.
struct FileJobOptions {
    // The output's path; empty: XxteaOutputName's. A name given here may be an existing FIFO
    // or character device, which is then written as it comes, as a shell's redirection
    // would, with no commit; or a descriptor of the program (/dev/stdout, /dev/stderr,
    // /dev/fd/N, /proc/self/fd/N, or a link that leads to one), written through as the
    // descriptor itself is; a default name never is either.
    std::string_view OutputName = {};
    bool Replace = true;  // false: a file of the output's name, even one that appears while the
                          // job runs, is never replaced: the job ends with OutputExists
    // Set (with Replace): only this file may be replaced; any other at the output's name,
    // one that appears while the job runs included, ends the job with OutputExists, reporting
    // that file (FileJobReport::Existing), so that the user can be asked about it.
    FileIdentity ReplaceOnly;
    bool Sync = true;  // false: the output is named without waiting for it to reach the disk
    // true: a decrypt goes on where the output's file system gives it wider access than the
    // input had (exFAT and FAT let every user read every file); false: it ends with
    // OutputOpenToEveryone before a byte is written. An encrypt always goes on.
    bool AllowWiderAccess = false;
    // May be set from a signal handler: the job then stops as if its observer said so, and a
    // read or write that a signal interrupted is not tried again. Up to the moment the output
    // is named; a job that named it is done.
    const std::atomic<bool>* Cancel = nullptr;

    // Whether Cancel is set and says stop.
    bool Cancelled() const { return Cancel != nullptr && Cancel->load(); }
};

// XxteaFileJob with options, the name given with its length: a name holding a NUL is refused
// (it would name another file than the one given).
int32_t XxteaFileJob(std::string_view fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, const FileJobOptions& options,
                     FileJobReport& report);

// The name XxteaFile writes for an input: fileName + ".enc" (encrypting) or ".dec".
std::string XxteaOutputName(std::string_view fileName, int32_t direction);

// True when `fileName` ends in ".enc", the name encrypting writes: the program's own output,
// which is decrypted rather than encrypted again.
bool IsEncryptedName(std::string_view fileName);

// Why a job failed, in a few words that name the file concerned and give the system's reason,
// as a terminal tool says it: "cannot create 'a.txt.enc': Permission denied". Empty for a job
// that succeeded. An empty name stands for a descriptor: "standard input" or "standard
// output". `quote` shows each name; the default puts it in single quotes as it is.
using NameQuoting = std::string (*)(std::string_view name);
std::string FileJobFailureText(const FileJobReport& report, std::string_view inputName,
                               std::string_view outputName, NameQuoting quote = nullptr);
