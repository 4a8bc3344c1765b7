// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file job on a system that misbehaves: reads and writes that fail or stop part-way,
// closes that fail, a temporary file that cannot be made, permission bits or an ACL that
// cannot be set, a sync, link or rename that fails, memory that cannot be had. Every way of
// running the job, with an unnamed or a named temporary file, must give the same result and
// report, leave the old output byte for byte and no stray file behind; and the output reaches
// the disk before its name does.
//
// The faults come from a seam linked into this executable only: the link wraps the calls
// below (-Wl,--wrap), so the statically linked cipher library calls these functions, which
// pass every call on until a test arms a fault. Shared libraries keep the real ones.
// __real_read and the others bind to the C library's names, which AddressSanitizer
// intercepts, so the seam and the sanitizer compose. The job calls them from several
// threads, so the seam's state is guarded; each direction is used by one thread at a time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cipher/file_job/file_batch.h"
#include "cipher/file_job/file_job.h"
#include "cipher/xxtea.h"
#include "tests/cipher/file_job/file_test_support.h"
#include "tests/test_random.h"

namespace fs = std::filesystem;

// --- The fault seam -----------------------------------------------------------------------

namespace {

// One direction's fault. Calls on descriptors 0 to 2 and calls while disarmed pass unchanged.
struct IoFault {
    size_t passBytes = SIZE_MAX;  // bytes that move before the fault strikes
    int error = 0;                // errno from then on; 0: calls move nothing and return 0
    size_t piece = SIZE_MAX;      // at most this many bytes per call (short reads or writes)
    bool interruptFirst = false;  // the first call fails with EINTR before moving anything
};

// A call that fails with `error` `times` times (0: never), after `passing` calls that pass.
struct CallFault {
    int error = 0;
    int times = 0;
    int passing = 0;
};

struct Faults {
    IoFault read;
    IoFault write;
    bool failCloseOfWriters = false;
    CallFault unnamed;  // openat with O_TMPFILE: the unnamed temporary file
    CallFault create;   // openat with O_CREAT: the named temporary file
    CallFault chmod;
    CallFault setAcl;  // fsetxattr
    CallFault dataSync;
    CallFault sync;  // fsync: the folder
    CallFault link;
    CallFault rename;
    CallFault renameNoReplace;  // renameat2: EINVAL where the file system takes no flags
    CallFault unlink;
    bool noMemory = false;  // aligned_alloc gives nothing
    // A signal that comes as the call of this name returns, as it would to a job that waits
    // in it: the cancel is set.
    std::string cancelAfter;
    std::atomic<bool>* cancel = nullptr;
    // The process is killed (SIGKILL, or `killSignal`) as the call of this name returns:
    // "reservation" is the exclusive create of the empty file that reserves the output name.
    std::string killAfter;
    int killSignal = SIGKILL;
    // Once synced, the output's file looks this many seconds old, as after a long sync.
    time_t dataAge = 0;
    CallFault removeAcl;  // fremovexattr
    // A file read in place of /proc/self/mountinfo: the mounts as the test gives them.
    std::string mountTable;
    // Run once the empty file that reserves the output's name (on a file system without links
    // or rename flags) is made and closed: what another process may do before the rename.
    std::function<void()> afterReservation;
};

// A file system without unnamed files, as the job sees it.
constexpr CallFault NoUnnamedFiles{EOPNOTSUPP, 1 << 30};

// Faults with one member set.
template <typename Member>
Faults With(Member Faults::*member, Member value) {
    Faults armed;
    armed.*member = value;
    return armed;
}

struct IoSeam {
    size_t moved = 0;
    int calls = 0;
};

std::mutex seamMutex;
std::atomic<bool> armed{false};
// Every write-back the job started while armed.
struct WriteBackCall {
    bool onAWriter;  // the descriptor was open for writing
    off64_t offset;
    off64_t count;
    unsigned int flags;
};
std::vector<WriteBackCall> writeBacks;
// Every allocation of the process, armed or not: operator new (replaced below) and
// aligned_alloc, the only ways the job takes memory.
std::atomic<long> allocations{0};
// The blocks of aligned_alloc not yet freed, kept without allocating: freeing takes the lock.
struct AlignedBlock {
    void* memory = nullptr;
    size_t size = 0;
};
std::mutex blocksMutex;
AlignedBlock alignedBlocks[64];
long alignedFrees = 0;
long unwipedFrees = 0;
Faults faults;
IoSeam readSeam;
IoSeam writeSeam;
int createCalls = 0;
int reservationFd = -1;  // the reservation's descriptor until it is closed
// The syncs, links, renames and removals that succeeded while armed, in order.
std::vector<std::string> commitCalls;

void Log(const char* call, int result, int syncedFd = -1) {
    if (!armed || result != 0) {
        return;
    }
    std::string entry = call;
    if (syncedFd >= 0) {  // what was synced
        struct stat info;
        entry += fstat(syncedFd, &info) == 0 && S_ISDIR(info.st_mode) ? " folder" : " file";
    }
    const std::lock_guard<std::mutex> lock(seamMutex);
    commitCalls.push_back(entry);
}

template <typename Transfer>
ssize_t Faulty(IoSeam& seam, const IoFault& fault, int fd, size_t size, Transfer transfer) {
    if (!armed || fd <= STDERR_FILENO) {
        return transfer(size);
    }
    {
        const std::lock_guard<std::mutex> lock(seamMutex);
        ++seam.calls;
        if (fault.interruptFirst && seam.calls == 1) {
            errno = EINTR;
            return -1;
        }
        if (seam.moved >= fault.passBytes) {
            if (fault.error == 0) {
                return 0;
            }
            errno = fault.error;
            return -1;
        }
        size = std::min({size, fault.piece, fault.passBytes - seam.moved});
    }
    const ssize_t result = transfer(size);
    if (result > 0) {
        const std::lock_guard<std::mutex> lock(seamMutex);
        seam.moved += static_cast<size_t>(result);
    }
    return result;
}

// True when this call is to fail; errno is then set.
bool Strikes(CallFault& fault) {
    if (!armed) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(seamMutex);
    if (fault.passing > 0) {
        --fault.passing;
        return false;
    }
    if (fault.times <= 0) {
        return false;
    }
    --fault.times;
    errno = fault.error;
    return true;
}

}  // namespace

extern "C" {
ssize_t __real_read(int fd, void* buffer, size_t size);
ssize_t __real_write(int fd, const void* buffer, size_t size);
ssize_t __real_pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t __real_pread64(int fd, void* buffer, size_t size, off64_t offset);
ssize_t __real_pwrite(int fd, const void* buffer, size_t size, off_t offset);
ssize_t __real_pwrite64(int fd, const void* buffer, size_t size, off64_t offset);
int __real_close(int fd);
int __real_openat(int folder, const char* name, int flags, ...);
int __real_openat64(int folder, const char* name, int flags, ...);
int __real_fchmod(int fd, mode_t mode);
int __real_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
int __real_fremovexattr(int fd, const char* name);
int __real_fdatasync(int fd);
int __real_fsync(int fd);
int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                     unsigned int flags);
int __real_unlinkat(int folder, const char* name, int flags);
void* __real_aligned_alloc(size_t alignment, size_t size);
void __real_free(void* memory);
int __real_sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags);

ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    return Faulty(readSeam, faults.read, fd, size,
                  [&](size_t n) { return __real_read(fd, buffer, n); });
}

ssize_t __wrap_write(int fd, const void* buffer, size_t size) {
    return Faulty(writeSeam, faults.write, fd, size,
                  [&](size_t n) { return __real_write(fd, buffer, n); });
}

// The reads and writes at an offset go through the same faults; with 64-bit file offsets the
// calls bind to the names ending in 64. Workers call them at once, each at its own offset:
// one call at a time, so the bytes that pass before a fault are exactly those it was given.
// A read in /proc passes unchanged: the names of temporary files take this boot's id from
// there, once a process, and a fault in it would change every later name.
std::mutex positionalMutex;

bool InProc(int fd) {
    struct statfs where;
    return fstatfs(fd, &where) == 0 && where.f_type == PROC_SUPER_MAGIC;
}

ssize_t __wrap_pread(int fd, void* buffer, size_t size, off_t offset) {
    if (InProc(fd)) {
        return __real_pread(fd, buffer, size, offset);
    }
    const std::lock_guard<std::mutex> oneAtATime(positionalMutex);
    return Faulty(readSeam, faults.read, fd, size,
                  [&](size_t n) { return __real_pread(fd, buffer, n, offset); });
}

ssize_t __wrap_pread64(int fd, void* buffer, size_t size, off64_t offset) {
    if (InProc(fd)) {
        return __real_pread64(fd, buffer, size, offset);
    }
    const std::lock_guard<std::mutex> oneAtATime(positionalMutex);
    return Faulty(readSeam, faults.read, fd, size,
                  [&](size_t n) { return __real_pread64(fd, buffer, n, offset); });
}

ssize_t __wrap_pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    const std::lock_guard<std::mutex> oneAtATime(positionalMutex);
    return Faulty(writeSeam, faults.write, fd, size,
                  [&](size_t n) { return __real_pwrite(fd, buffer, n, offset); });
}

ssize_t __wrap_pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    const std::lock_guard<std::mutex> oneAtATime(positionalMutex);
    return Faulty(writeSeam, faults.write, fd, size,
                  [&](size_t n) { return __real_pwrite64(fd, buffer, n, offset); });
}

// As on Linux, the descriptor is released even when close reports an error.
int __wrap_close(int fd) {
    const bool failWriters = armed && fd > STDERR_FILENO && faults.failCloseOfWriters;
    const int flags = failWriters ? fcntl(fd, F_GETFL) : -1;
    const int result = __real_close(fd);
    if (armed && fd == reservationFd) {
        reservationFd = -1;
        faults.afterReservation();
    }
    if (result == 0 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EIO;
        return -1;
    }
    return result;
}

// Sets the cancel when the call `name` is the one a test waits for.
void SignalAfter(const char* name) {
    if (armed && faults.cancel != nullptr && faults.cancelAfter == name) {
        *faults.cancel = true;
    }
    if (armed && faults.killAfter == name) {
        raise(faults.killSignal);
    }
}

// Whether a create (of a named or an unnamed file) fails; counts it.
static bool CreateStrikes(bool unnamed) {
    if (armed) {
        const std::lock_guard<std::mutex> lock(seamMutex);
        ++createCalls;
    }
    return Strikes(unnamed ? faults.unnamed : faults.create);
}

// Both names of openat: a call that creates a file takes its mode from the variadic argument,
// and the create fault strikes before the real call.
int OpenThroughSeam(int (*real)(int, const char*, int, ...), int folder, const char* name,
                    int flags, va_list arguments) {
    mode_t mode = 0;
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (armed && !faults.mountTable.empty() && std::strcmp(name, "/proc/self/mountinfo") == 0) {
        name = faults.mountTable.c_str();
    }
    if (unnamed || (flags & O_CREAT) != 0) {
        mode = static_cast<mode_t>(va_arg(arguments, int));
        if (CreateStrikes(unnamed)) {
            return -1;
        }
    }
    const int fd = real(folder, name, flags, mode);
    const bool reservation =
        fd >= 0 && !unnamed && (flags & O_CREAT) != 0 && std::strncmp(name, ".xxtea-", 7) != 0;
    if (armed && reservation && faults.afterReservation) {
        reservationFd = fd;
    }
    if (reservation) {
        SignalAfter("reservation");
    }
    return fd;
}

int __wrap_openat(int folder, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenThroughSeam(__real_openat, folder, name, flags, arguments);
    va_end(arguments);
    return fd;
}

// 32-bit builds, with their 64-bit file offsets, call openat by this name.
int __wrap_openat64(int folder, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenThroughSeam(__real_openat64, folder, name, flags, arguments);
    va_end(arguments);
    return fd;
}

int __wrap_fchmod(int fd, mode_t mode) {
    return Strikes(faults.chmod) ? -1 : __real_fchmod(fd, mode);
}

int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return Strikes(faults.setAcl) ? -1 : __real_fsetxattr(fd, name, value, size, flags);
}

int __wrap_fremovexattr(int fd, const char* name) {
    return Strikes(faults.removeAcl) ? -1 : __real_fremovexattr(fd, name);
}

int __wrap_fdatasync(int fd) {
    const int result = Strikes(faults.dataSync) ? -1 : __real_fdatasync(fd);
    if (armed && faults.dataAge != 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - faults.dataAge, 0}};
        futimens(fd, times);
    }
    Log("fdatasync", result, fd);
    SignalAfter("fdatasync");
    return result;
}

int __wrap_fsync(int fd) {
    const int result = Strikes(faults.sync) ? -1 : __real_fsync(fd);
    Log("fsync", result, fd);
    return result;
}

int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    const int result =
        Strikes(faults.link) ? -1 : __real_linkat(fromFolder, from, toFolder, to, flags);
    Log("linkat", result);
    SignalAfter("linkat");
    return result;
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    const int result =
        Strikes(faults.rename) ? -1 : __real_renameat(fromFolder, from, toFolder, to);
    Log("renameat", result);
    SignalAfter("renameat");
    return result;
}

int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                     unsigned int flags) {
    const int result = Strikes(faults.renameNoReplace)
                           ? -1
                           : __real_renameat2(fromFolder, from, toFolder, to, flags);
    Log("renameat2", result);
    return result;
}

int __wrap_unlinkat(int folder, const char* name, int flags) {
    const int result = Strikes(faults.unlink) ? -1 : __real_unlinkat(folder, name, flags);
    Log("unlinkat", result);
    return result;
}

int __wrap_sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    if (armed) {
        const bool onAWriter = (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
        const std::lock_guard<std::mutex> lock(seamMutex);
        writeBacks.push_back({onAWriter, offset, count, flags});
    }
    return __real_sync_file_range(fd, offset, count, flags);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    ++allocations;
    if (armed && faults.noMemory) {
        errno = ENOMEM;
        return nullptr;
    }
    void* memory = __real_aligned_alloc(alignment, size);
    if (memory != nullptr) {
        const std::lock_guard<std::mutex> lock(blocksMutex);
        for (AlignedBlock& block : alignedBlocks) {
            if (block.memory == nullptr) {
                block = {memory, size};
                break;
            }
        }
    }
    return memory;
}

// The job's buffers hold plaintext: each block aligned_alloc gave must be zero when freed.
void __wrap_free(void* memory) {
    if (memory != nullptr) {
        const std::lock_guard<std::mutex> lock(blocksMutex);
        for (AlignedBlock& block : alignedBlocks) {
            if (block.memory == memory) {
                const auto* bytes = static_cast<const unsigned char*>(memory);
                ++alignedFrees;
                if (std::any_of(bytes, bytes + block.size,
                                [](unsigned char b) { return b != 0; })) {
                    ++unwipedFrees;
                }
                block = {};
                break;
            }
        }
    }
    __real_free(memory);
}
}

// Counted, and otherwise as the library's own; kept out of line, so the compiler does not
// take a delete that ends in free for a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace {

// Arms the seam for one scope.
class ArmedFaults {
  public:
    explicit ArmedFaults(const Faults& armedFaults) {
        const std::lock_guard<std::mutex> lock(seamMutex);
        faults = armedFaults;
        readSeam = {};
        writeSeam = {};
        createCalls = 0;
        reservationFd = -1;
        commitCalls.clear();
        writeBacks.clear();
        armed = true;
    }
    ~ArmedFaults() { armed = false; }
    ArmedFaults(const ArmedFaults&) = delete;
    ArmedFaults& operator=(const ArmedFaults&) = delete;

    int ReadCalls() const {
        const std::lock_guard<std::mutex> lock(seamMutex);
        return readSeam.calls;
    }
    int CreateCalls() const {
        const std::lock_guard<std::mutex> lock(seamMutex);
        return createCalls;
    }
    std::vector<std::string> CommitCalls() const {
        const std::lock_guard<std::mutex> lock(seamMutex);
        return commitCalls;
    }
    std::vector<WriteBackCall> WriteBacks() const {
        const std::lock_guard<std::mutex> lock(seamMutex);
        return writeBacks;
    }
};

using FileFaultTest = TempFolderTest;

// --- Faults of the seam, every way --------------------------------------------------------

// The input needs several slots of the pipeline and goes round its ring, so faults land in
// the first and in later rounds, on and off chunk and slot boundaries. Each fault strikes with
// an unnamed temporary file and, where the file system has none, with a named one.
TEST_F(FileFaultTest, EveryFaultGivesItsCodeAndLeavesTheFolderAsItWas) {
    constexpr size_t Slot = PipelineSlotBytes;
    constexpr size_t Ring = PipelineRingSlots * Slot;
    const size_t size = Ring + 3 * Slot + 10;
    enum Temporary { Either, UnnamedOnly, NamedOnly };
    struct Case {
        const char* name;
        Faults faults;
        int32_t result;
        FileStep step;
        int error;
        Temporary temporary = Either;
    };
    const auto read = [](IoFault f) { return With(&Faults::read, f); };
    const auto write = [](IoFault f) { return With(&Faults::write, f); };
    const Case cases[] = {
        {"read fails at once", read({0, EIO}), FileIoFailed, FileStep::Read, EIO},
        {"read fails inside chunk 2", read({Chunk + Chunk / 2, EIO}), FileIoFailed, FileStep::Read,
         EIO},
        {"read fails inside slot 3", read({2 * Slot + 5 * Chunk + 5, EIO}), FileIoFailed,
         FileStep::Read, EIO},
        {"read fails when the ring goes round", read({Ring, EIO}), FileIoFailed, FileStep::Read,
         EIO},
        {"read fails before the last byte", read({size - 1, EIO}), FileIoFailed, FileStep::Read,
         EIO},
        {"no space at once", write({0, ENOSPC}), FileIoFailed, FileStep::Write, ENOSPC},
        {"no space after chunk 1", write({Chunk, ENOSPC}), FileIoFailed, FileStep::Write, ENOSPC},
        {"no space in slot 6", write({5 * Slot + 6, ENOSPC}), FileIoFailed, FileStep::Write,
         ENOSPC},
        {"no space for the last bytes", write({size - 2, ENOSPC}), FileIoFailed, FileStep::Write,
         ENOSPC},
        {"write makes no progress", write({Chunk + 1, 0}), FileIoFailed, FileStep::Write, EIO},
        {"closing the output fails", With(&Faults::failCloseOfWriters, true), FileIoFailed,
         FileStep::Commit, EIO},
        {"the unnamed file cannot be made", With(&Faults::unnamed, CallFault{EACCES, 1}),
         FileOpenFailed, FileStep::CreateInFolder, EACCES, UnnamedOnly},
        {"the temporary file cannot be made", With(&Faults::create, CallFault{EACCES, 1}),
         FileOpenFailed, FileStep::CreateInFolder, EACCES, NamedOnly},
        {"every temporary name is taken", With(&Faults::create, CallFault{EEXIST, 1000}),
         FileOpenFailed, FileStep::CreateInFolder, EEXIST, NamedOnly},
        {"permission bits cannot be set", With(&Faults::chmod, CallFault{EIO, 1}), FileOpenFailed,
         FileStep::CreateOutput, EIO},
        {"the output cannot be synced", With(&Faults::dataSync, CallFault{EIO, 1}), FileIoFailed,
         FileStep::Commit, EIO},
        {"the output cannot be linked", With(&Faults::link, CallFault{EIO, 1000}), FileIoFailed,
         FileStep::Commit, EIO, UnnamedOnly},
        {"the rename fails", With(&Faults::rename, CallFault{EIO, 1}), FileIoFailed,
         FileStep::Commit, EIO},
        // No faults: the chunks stay 16 KiB slices and the job succeeds.
        {"short reads", read({SIZE_MAX, 0, 4093}), FileDone, FileStep::None, 0},
        {"short writes", write({SIZE_MAX, 0, 4093}), FileDone, FileStep::None, 0},
        {"interrupted read", read({SIZE_MAX, 0, SIZE_MAX, true}), FileDone, FileStep::None, 0},
        {"interrupted write", write({SIZE_MAX, 0, SIZE_MAX, true}), FileDone, FileStep::None, 0},
        {"a temporary name is taken", With(&Faults::create, CallFault{EEXIST, 3}), FileDone,
         FileStep::None, 0, NamedOnly},
        {"a temporary name for the link is taken", With(&Faults::link, CallFault{EEXIST, 3}),
         FileDone, FileStep::None, 0, UnnamedOnly},
        {"a file system without permission bits", With(&Faults::chmod, CallFault{EPERM, 1}),
         FileDone, FileStep::None, 0},
        {"a file system that cannot sync", With(&Faults::dataSync, CallFault{EINVAL, 1}), FileDone,
         FileStep::None, 0},
        {"no memory for the pipeline", With(&Faults::noMemory, true), FileDone, FileStep::None, 0},
    };
    TestRandom random;
    const Bytes input = RandomBytes(size, random.rng);
    const Bytes expected = ExpectedFileOutput(input, TestKey, DirectionEncrypt);
    MakeFile("in", input);
    for (const Case& c : cases) {
        for (const bool named : {false, true}) {
            if (c.temporary == (named ? UnnamedOnly : NamedOnly)) {
                continue;
            }
            Faults faults = c.faults;
            if (named) {
                faults.unnamed = NoUnnamedFiles;
            }
            for (const JobWay& way : JobWays) {
                if (named && &way != &JobWays[0]) {
                    continue;  // the ways share the commit; one is enough for the named file
                }
                SCOPED_TRACE(std::string(c.name) + ", " + way.name +
                             (named ? ", named temporary file" : ""));
                MakeFile("in.enc", Bytes(3, 0xEE));  // an earlier output, kept by every failure
                const Snapshot before = Take();
                FileJobReport report;
                int32_t result = 0;
                {
                    const ArmedFaults armedFaults(faults);
                    result = RunJob(Path("in"), DirectionEncrypt, way, report);
                    if (c.step != FileStep::CreateOutput && c.step != FileStep::CreateInFolder) {
                        ASSERT_GT(armedFaults.ReadCalls(), 0) << "the seam did not see the reads";
                    }
                    ASSERT_GT(armedFaults.CreateCalls(), 0) << "the seam did not see the create";
                }
                EXPECT_EQ(result, c.result);
                EXPECT_EQ(report.Step, c.step);
                EXPECT_EQ(report.Error, c.error) << std::strerror(report.Error);
                if (c.result == FileDone) {
                    EXPECT_TRUE(ReadFile(Path("in.enc")) == expected) << "not the correct output";
                    ExpectOnlyChanged(before, "in.enc");
                } else {
                    ExpectOnlyChanged(before);
                }
            }
        }
    }
}

// A temporary file that cannot be removed after a failure stays (nothing else can be done),
// but the job still reports the failure that ended it, and the old output stays.
TEST_F(FileFaultTest, AFailedRemovalKeepsTheReportOfTheFailure) {
    MakeFile("in", Bytes(100, 1));
    MakeFile("in.enc", Bytes(3, 0xEE));
    FileJobReport report;
    {
        Faults both = With(&Faults::rename, CallFault{ENOSPC, 1});
        both.unlink = {EIO, 1};
        const ArmedFaults armedFaults(both);
        EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0], report), FileIoFailed);
    }
    EXPECT_EQ(report.Step, FileStep::Commit);
    EXPECT_EQ(report.Error, ENOSPC);
    EXPECT_EQ(ReadFile(Path("in.enc")), Bytes(3, 0xEE));
    EXPECT_EQ(Take().size(), 3u) << "in, in.enc and the temporary file";
}

// --- The commit -------------------------------------------------------------------------

// The output reaches the disk before its name does, and its name before the job says it is
// done: the sync of the file, then the link or rename, then the sync of the folder. Without
// Sync, neither sync.
TEST_F(FileFaultTest, TheOutputIsSyncedBeforeItIsNamedAndTheFolderAfter) {
    struct Case {
        const char* name;
        bool outputExists;
        bool replace;
        bool named;
        bool sync;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a new output", false, true, false, true, {"fdatasync file", "linkat", "fsync folder"}},
        {"over an earlier output",
         true,
         true,
         false,
         true,
         {"fdatasync file", "linkat", "renameat", "fsync folder"}},
        {"without replacing",
         false,
         false,
         false,
         true,
         {"fdatasync file", "linkat", "fsync folder"}},
        {"named temporary, over an earlier output",
         true,
         true,
         true,
         true,
         {"fdatasync file", "renameat", "fsync folder"}},
        {"named temporary, without replacing",
         false,
         false,
         true,
         true,
         {"fdatasync file", "linkat", "unlinkat", "fsync folder"}},
        {"without sync", true, true, false, false, {"linkat", "renameat"}},
        {"named temporary, without sync", true, true, true, false, {"renameat"}},
    };
    const Bytes input(3 * Chunk + 5, 0x21);
    MakeFile("in", input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("in.enc"));
        if (c.outputExists) {
            MakeFile("in.enc", Bytes(3, 0xEE));
        }
        FileJobOptions options;
        options.Replace = c.replace;
        options.Sync = c.sync;
        FileJobReport report;
        std::vector<std::string> calls;
        {
            const ArmedFaults armedFaults(c.named ? With(&Faults::unnamed, NoUnnamedFiles)
                                                  : Faults{});
            EXPECT_EQ(
                XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options, report),
                FileDone);
            calls = armedFaults.CommitCalls();
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(ReadFile(Path("in.enc")), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
        EXPECT_EQ(Take().size(), 2u) << "in, in.enc and no temporary file";
    }
}

// A signal during the commit: until the output has its name, the job stops and leaves the
// folder as it was; once it is named, the job is done and the output stays.
TEST_F(FileFaultTest, ASignalDuringTheCommitLeavesNothingUntilTheOutputIsNamed) {
    struct Case {
        const char* name;
        const char* signalAfter;
        bool outputExists;
        int32_t result;
    };
    const Case cases[] = {
        {"while the output is synced", "fdatasync", true, FileCancelled},
        {"once the replacing output has a temporary name", "linkat", true, FileCancelled},
        {"once a new output has its name", "linkat", false, FileDone},
    };
    const Bytes input(2 * Chunk + 3, 0x44);
    MakeFile("in", input);
    for (const Case& c : cases) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named temporary" : ""));
            if (named && std::string(c.signalAfter) == "linkat") {
                continue;  // a named temporary is renamed, never linked, when it replaces
            }
            fs::remove(Path("in.enc"));
            if (c.outputExists) {
                MakeFile("in.enc", Bytes(3, 0xEE));
            }
            std::atomic<bool> cancel{false};
            Faults armedFaults = named ? With(&Faults::unnamed, NoUnnamedFiles) : Faults{};
            armedFaults.cancelAfter = c.signalAfter;
            armedFaults.cancel = &cancel;
            FileJobOptions options;
            options.Cancel = &cancel;
            FileJobReport report;
            {
                const ArmedFaults armed(armedFaults);
                EXPECT_EQ(XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options,
                                       report),
                          c.result);
            }
            EXPECT_TRUE(cancel);
            EXPECT_EQ(ReadFile(Path("in.enc")),
                      c.result == FileDone ? ExpectedFileOutput(input, TestKey, DirectionEncrypt)
                                           : Bytes(3, 0xEE));
            EXPECT_EQ(Take().size(), 2u) << "in, in.enc and no temporary file";
        }
    }
}

// Without hard links (exFAT, FAT) a new output is renamed onto its name without replacing one:
// with RENAME_NOREPLACE, else onto an empty file made exclusively just before, once the
// temporary was renamed to say so. Where that last rename fails, the empty file goes as well as
// the temporary; where the temporary cannot be renamed, no empty file is made.
TEST_F(FileFaultTest, WithoutHardLinksANewOutputIsRenamedWithoutReplacing) {
    struct Case {
        const char* name;
        Faults faults;
        int32_t result;
        std::vector<std::string> calls;
    };
    Faults noLinks = With(&Faults::unnamed, NoUnnamedFiles);
    noLinks.link = {EPERM, 1 << 30};
    Faults noFlags = noLinks;
    noFlags.renameNoReplace = {EINVAL, 1 << 30};
    Faults renameFails = noFlags;
    renameFails.rename = {EIO, 1, 1};  // the temporary says it is reserving, then the rename
    Faults sayingFails = noFlags;
    sayingFails.rename = {EIO, 1};
    const Case cases[] = {
        {"rename flags", noLinks, FileDone, {"fdatasync file", "renameat2", "fsync folder"}},
        {"no rename flags",
         noFlags,
         FileDone,
         {"fdatasync file", "renameat", "renameat", "fsync folder"}},
        {"no rename flags, the rename fails",
         renameFails,
         FileIoFailed,
         {"fdatasync file", "renameat", "unlinkat", "unlinkat"}},
        {"no rename flags, the temporary cannot say it is reserving",
         sayingFails,
         FileIoFailed,
         {"fdatasync file", "unlinkat"}},
    };
    const Bytes input(2 * Chunk + 7, 0x52);
    MakeFile("in", input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("in.enc"));
        const Snapshot before = Take();
        FileJobOptions options;
        options.Replace = false;
        FileJobReport report;
        std::vector<std::string> calls;
        {
            const ArmedFaults armedFaults(c.faults);
            EXPECT_EQ(
                XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options, report),
                c.result);
            calls = armedFaults.CommitCalls();
        }
        EXPECT_EQ(calls, c.calls);
        if (c.result == FileDone) {
            EXPECT_EQ(ReadFile(Path("in.enc")),
                      ExpectedFileOutput(input, TestKey, DirectionEncrypt));
            ExpectOnlyChanged(before, "in.enc");
        } else {
            EXPECT_EQ(report.Step, FileStep::Commit);
            EXPECT_EQ(report.Error, EIO);
            ExpectOnlyChanged(before);
        }
    }
}

// A job killed (SIGKILL) while its output has a temporary name leaves that file, and the next
// job in the folder removes it: between naming a replacing output and the rename, and, on a
// file system without unnamed files, part-way through the writing. The old output stays.
TEST_F(FileFaultTest, WhatAKilledJobLeftIsGoneOnceAnotherJobRanInTheFolder) {
    struct Case {
        const char* name;
        bool named;
        const char* killAfter;  // empty: killed part-way, by its observer
    };
    const Case cases[] = {
        {"between naming the replacing output and the rename", false, "linkat"},
        {"part-way, named temporary", true, ""},
        {"part-way, unnamed temporary", false, ""},
    };
    const Bytes input(2 * Mib + 5, 0x17);
    MakeFile("in", input);
    MakeFile("other", Bytes(100, 0x18));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("other.enc"));
        MakeFile("in.enc", Bytes(3, 0xEE));
        const Snapshot before = Take();
        Faults faults = c.named ? With(&Faults::unnamed, NoUnnamedFiles) : Faults{};
        faults.killAfter = c.killAfter;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const ArmedFaults armedFaults(faults);
            const bool partWay = faults.killAfter.empty();
            FileJobReport report;
            RunJob(Path("in"), DirectionEncrypt, JobWays[0], report,
                   [partWay](uint64_t done, uint64_t) {
                       if (partWay && done > 0) {
                           raise(SIGKILL);
                       }
                       return true;
                   });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        const Snapshot left = Take();
        EXPECT_EQ(left.size(), before.size() + (c.named || *c.killAfter != '\0' ? 1 : 0))
            << "the killed job's temporary file";
        EXPECT_EQ(RunJob(Path("other"), DirectionEncrypt, JobWays[0]), FileDone);
        ExpectOnlyChanged(before, "other.enc");
    }
}

// A folder that cannot be synced comes after the rename: the new output is in place, but the
// job cannot say it is on disk.
TEST_F(FileFaultTest, AFolderThatCannotBeSyncedFailsTheJob) {
    const Bytes input(Chunk + 9, 0x31);
    MakeFile("in", input);
    MakeFile("in.enc", Bytes(3, 0xEE));
    FileJobReport report;
    {
        const ArmedFaults armedFaults(With(&Faults::sync, CallFault{EIO, 1}));
        EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0], report), FileIoFailed);
    }
    EXPECT_EQ(report.Step, FileStep::Commit);
    EXPECT_EQ(report.Error, EIO);
    EXPECT_EQ(ReadFile(Path("in.enc")), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
    EXPECT_EQ(Take().size(), 2u);
}

// In a batch, a failed sync is reported for each output it concerns, with the system's reason:
// a failed data sync for that output alone, which then gets no name; a failed sync of the
// folder for every output in it, although they were named. The others are written.
TEST_F(FileFaultTest, ABatchReportsEachFailedSyncWithItsReason) {
    const Bytes input(Chunk + 9, 0x31);
    const std::vector<std::string> names = {"a", "b", "c"};
    for (const std::string& name : names) {
        MakeFile(name, input);
    }
    struct Case {
        const char* what;
        Faults faults;
        size_t failed;  // of the three outputs
        int error;
        bool named;  // whether the failed outputs have their names
    };
    const Case cases[] = {
        {"a data sync, EIO", With(&Faults::dataSync, CallFault{EIO, 1}), 1, EIO, false},
        {"a data sync, ENOSPC", With(&Faults::dataSync, CallFault{ENOSPC, 1}), 1, ENOSPC, false},
        {"the folder's sync", With(&Faults::sync, CallFault{EIO, 1}), 3, EIO, true},
    };
    for (const Case& c : cases) {
        for (const FileBatchSync way : {FileBatchSync::InTurn, FileBatchSync::Threads}) {
            SCOPED_TRACE(std::string(c.what) +
                         (way == FileBatchSync::InTurn ? ", in turn" : ", from threads"));
            for (const std::string& name : names) {
                fs::remove(Path(name + ".enc"));
            }
            std::vector<FileJobReport> reports;
            {
                const ArmedFaults armedFaults(c.faults);
                FileBatchTuning tuning;
                tuning.Sync = way;
                FileBatch batch(tuning);
                for (const std::string& name : names) {
                    batch.Add({Path(name).string()}, TestKey, DirectionEncrypt, {}, {},
                              [&](const FileJobReport& report) { reports.push_back(report); });
                }
                batch.Finish();
            }
            ASSERT_EQ(reports.size(), names.size());
            size_t failed = 0;
            for (size_t i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i]);
                const bool done = reports[i].Result == FileDone;
                if (!done) {
                    ++failed;
                    EXPECT_EQ(reports[i].Result, FileIoFailed);
                    EXPECT_EQ(reports[i].Step, FileStep::Commit);
                    EXPECT_EQ(reports[i].Error, c.error) << std::strerror(reports[i].Error);
                }
                EXPECT_EQ(fs::exists(Path(names[i] + ".enc")), done || c.named);
            }
            EXPECT_EQ(failed, c.failed);
        }
    }
}

// On a file system that keeps no ACL, an input's ACL becomes permission bits no wider than it:
// each class gets no more than the least of the entries that fall into it.
TEST_F(FileFaultTest, AnAclTheOutputCannotKeepBecomesNarrowerBits) {
    struct Case {
        const char* name;
        std::vector<TestAclEntry> acl;
        mode_t bits;
    };
    const Case cases[] = {
        {"a named reader, the group shut out",
         {{ACL_USER_OBJ, 6}, {ACL_USER, 4, 1}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}},
         0600},
        {"the mask narrows the group",
         {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 6}, {ACL_MASK, 4}, {ACL_OTHER, 0}},
         0640},
        {"a named group shut out while others read",
         {{ACL_USER_OBJ, 6},
          {ACL_GROUP_OBJ, 4},
          {ACL_GROUP, 0, 60010},
          {ACL_MASK, 4},
          {ACL_OTHER, 4}},
         0640},
        {"a named user shut out while the group and others read",
         {{ACL_USER_OBJ, 6},
          {ACL_USER, 0, 60003},
          {ACL_GROUP_OBJ, 4},
          {ACL_MASK, 4},
          {ACL_OTHER, 4}},
         0600},
    };
    const Bytes input(100, 0x41);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile("in", input);
        fs::remove(Path("in.enc"));
        if (const int error = SetAcl(Path("in"), c.acl); error != 0) {
            GTEST_SKIP() << "the test folder's file system keeps no ACL: " << std::strerror(error);
        }
        // exfat-fuse says EPERM where others say EOPNOTSUPP.
        for (const int error : {EOPNOTSUPP, EPERM}) {
            SCOPED_TRACE(std::strerror(error));
            fs::remove(Path("in.enc"));
            FileJobReport report;
            {
                const ArmedFaults armedFaults(With(&Faults::setAcl, CallFault{error, 1}));
                EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0], report), FileDone);
            }
            struct stat info;
            ASSERT_EQ(stat(Path("in.enc").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.bits);
            EXPECT_FALSE(GetAcl(Path("in.enc")).has_value()) << "an ACL the seam refused";
        }
    }
}

// Removing the new output's ACL where the file system cannot (EPERM from FUSE file systems such
// as exfat-fuse): no failure while the output has none, a failure while one stays on it.
TEST_F(FileFaultTest, AnAclThatCannotBeRemovedFailsOnlyWhereThereIsOne) {
    MakeFile("in", Bytes(100, 0x41));
    ASSERT_EQ(chmod(Path("in").c_str(), 0600), 0);
    FileJobReport report;
    {
        const ArmedFaults armedFaults(With(&Faults::removeAcl, CallFault{EPERM, 1}));
        EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, JobWays[0], report), FileDone)
            << FileJobFailureText(report, "in", "in.enc");
    }
    // A folder's default ACL gives the new file one: that one cannot be left in place.
    fs::create_directory(Path("acl"));
    const TestAcl inherited = {
        {ACL_USER_OBJ, 7}, {ACL_USER, 7, 60001}, {ACL_GROUP_OBJ, 7}, {ACL_MASK, 7}, {ACL_OTHER, 7}};
    if (const int error = SetAcl(Path("acl"), inherited, "system.posix_acl_default"); error != 0) {
        GTEST_SKIP() << "the test folder's file system keeps no ACL: " << std::strerror(error);
    }
    const Snapshot before = Take();
    FileJobOptions options;
    const std::string output = Path("acl/out").string();
    options.OutputName = output;
    {
        const ArmedFaults armedFaults(With(&Faults::removeAcl, CallFault{EPERM, 1}));
        EXPECT_EQ(XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options, report),
                  FileOpenFailed);
    }
    EXPECT_EQ(report.Step, FileStep::CreateOutput);
    EXPECT_EQ(report.Error, EPERM);
    ExpectOnlyChanged(before);
}

// The mounts as the job reads them (/proc/self/mountinfo), with the test folder's mount given
// the type and options of a row: the kernel's own folders get no new names, with or without
// replacing; a FUSE mount that lets every user in without checking modes takes no plaintext
// unless allowed. Never a real devtmpfs: it has one instance, the machine's /dev.
TEST_F(FileFaultTest, TheFolderMountsTypeDecidesWhatMayBeWrittenThere) {
    struct statx folder;
    ASSERT_EQ(statx(AT_FDCWD, dir_.c_str(), 0, STATX_MNT_ID, &folder), 0);
    const Bytes plain(Chunk + 3, 0x33);
    MakeFile("in", plain);
    MakeFile("in.enc", ExpectedFileOutput(plain, TestKey, DirectionEncrypt));
    ASSERT_EQ(chmod(Path("in").c_str(), 0600), 0);
    ASSERT_EQ(chmod(Path("in.enc").c_str(), 0600), 0);
    const struct {
        const char* type;
        const char* superOptions;
        int32_t direction;
        bool allowWider;
        FileStep step;
        // The table holds no line of the folder's mount id (as under an emulator that gives
        // none), only one of its device.
        bool otherId = false;
    } rows[] = {
        {"devtmpfs", "rw,size=1024k,mode=755", DirectionEncrypt, true, FileStep::KernelFolder},
        {"proc", "rw", DirectionDecrypt, true, FileStep::KernelFolder},
        {"sysfs", "rw", DirectionEncrypt, false, FileStep::KernelFolder},
        {"tmpfs", "rw", DirectionDecrypt, false, FileStep::None},
        {"fuse.exfat", "rw,user_id=0,group_id=0,allow_other", DirectionDecrypt, false,
         FileStep::OutputOpenToEveryone},
        {"fuseblk", "rw,user_id=0,group_id=0,allow_other", DirectionDecrypt, false,
         FileStep::OutputOpenToEveryone},
        {"fuse.exfat", "rw,user_id=0,group_id=0,allow_other", DirectionDecrypt, true,
         FileStep::None},
        {"fuse.exfat", "rw,user_id=0,group_id=0,allow_other", DirectionEncrypt, false,
         FileStep::None},
        {"fuse.fusefat", "rw,user_id=0,group_id=0,default_permissions,allow_other",
         DirectionDecrypt, false, FileStep::None},
        {"fuse.fusefat", "rw,user_id=0,group_id=0", DirectionDecrypt, false, FileStep::None},
        {"proc", "rw", DirectionDecrypt, true, FileStep::KernelFolder, true},
        {"fuse.fusefat", "rw,user_id=0,group_id=0,allow_other", DirectionDecrypt, false,
         FileStep::OutputOpenToEveryone, true},
    };
    const std::string table =
        (dir_.parent_path() / (dir_.filename().string() + ".mounts")).string();
    for (const auto& row : rows) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(row.type) + " " + row.superOptions +
                         (existing ? ", an existing output" : "") +
                         (row.otherId ? ", by its device" : ""));
            {
                std::ofstream mounts(table);
                mounts << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       << folder.stx_mnt_id + (row.otherId ? 100000 : 0) << " 1 "
                       << folder.stx_dev_major << ':' << folder.stx_dev_minor << " / "
                       << dir_.string() << " rw,relatime - " << row.type << " xxtea-test "
                       << row.superOptions << "\n";
            }
            const char* input = row.direction == DirectionEncrypt ? "in" : "in.enc";
            const std::string output = Path("out").string();
            fs::remove(Path("out"));
            if (existing) {
                MakeFile("out", Bytes(3, 0xEE));
            }
            const Snapshot before = Take();
            FileJobOptions options;
            options.OutputName = output;
            options.Replace = true;
            options.AllowWiderAccess = row.allowWider;
            Faults faults;
            faults.mountTable = table;
            FileJobReport report;
            int32_t result = 0;
            {
                const ArmedFaults armedFaults(faults);
                result =
                    XxteaFileJob(Path(input).string(), TestKey, row.direction, {}, options, report);
            }
            EXPECT_EQ(report.Step, row.step) << FileJobFailureText(report, input, output);
            if (row.step == FileStep::None) {
                EXPECT_EQ(result, FileDone);
                ExpectOnlyChanged(before, "out");
            } else {
                EXPECT_EQ(result, FileOpenFailed);
                ExpectOnlyChanged(before);
            }
            if (row.step == FileStep::KernelFolder) {
                EXPECT_EQ(FileJobFailureText(report, input, output),
                          "cannot create '" + output + "': the program makes no files in '" +
                              dir_.string() + "'");
            }
        }
    }
    fs::remove(table);
}

// Without links or rename flags the job reserves the output's name with an empty, marked file
// and renames over it; a name that no longer holds that very reservation when the job comes
// to rename (another file there, data written into it, its mark gone, the name removed) is
// left as it is: the job refuses and removes its temporary.
TEST_F(FileFaultTest, AReservationThatChangedBeforeTheRenameIsNotReplaced) {
    Faults noFlags = With(&Faults::unnamed, NoUnnamedFiles);
    noFlags.link = {EPERM, 1 << 30};
    noFlags.renameNoReplace = {EINVAL, 1 << 30};
    const std::string name = Path("in.enc").string();
    const Bytes theirs(7, 0x7E);
    const struct {
        const char* what;
        std::function<void()> change;
        bool stays;  // something remains under the name
    } rows[] = {
        {"another file took the name",
         [&] {
             fs::remove(name);
             WriteFile(name, theirs);
         },
         true},
        {"written into", [&] { WriteFile(name, theirs); }, true},
        {"its mark gone", [&] { ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), nullptr, 0), 0); },
         true},
        {"removed", [&] { fs::remove(name); }, false},
    };
    MakeFile("in", Bytes(2 * Chunk + 7, 0x52));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(name);
        const Snapshot before = Take();
        Faults faults = noFlags;
        faults.afterReservation = row.change;
        FileJobOptions options;
        options.Replace = false;
        FileJobReport report;
        {
            const ArmedFaults armedFaults(faults);
            EXPECT_EQ(
                XxteaFileJob(Path("in").string(), TestKey, DirectionEncrypt, {}, options, report),
                FileOpenFailed);
        }
        EXPECT_EQ(report.Step, FileStep::OutputAppeared);
        EXPECT_EQ(FileJobFailureText(report, "in", name),
                  "'" + name + "' appeared while the job ran");
        EXPECT_EQ(fs::exists(name), row.stays);
        if (row.stays && std::string(row.what) != "its mark gone") {
            EXPECT_EQ(ReadFile(name), theirs);
        }
        ExpectOnlyChanged(before, "in.enc");
        EXPECT_EQ(Take().size(), before.size() + (row.stays ? 1 : 0)) << "a temporary was left";
    }
}

// Without links or rename flags, a job killed (or stopped) at `point` while it writes in.enc
// without replacing: "marked" once its reservation is marked, else as the seam's call of that
// name returns ("reservation": made, not yet marked; "renameat": its temporary says it is
// reserving, nothing is made yet; "": part-way through the writing). Returns the child.
pid_t KillWhileReserving(const fs::path& input, const std::string& point, int signal = SIGKILL,
                         time_t dataAge = 0) {
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    Faults faults = With(&Faults::unnamed, NoUnnamedFiles);
    faults.link = {EPERM, 1 << 30};
    faults.renameNoReplace = {EINVAL, 1 << 30};
    faults.dataAge = dataAge;
    if (point == "marked") {
        faults.afterReservation = [signal] { raise(signal); };
    } else {
        faults.killAfter = point;
        faults.killSignal = signal;
    }
    const ArmedFaults armedFaults(faults);
    FileJobOptions options;
    options.Replace = false;
    FileJobReport report;
    const bool partWay = point.empty();
    XxteaFileJob(
        input.string(), TestKey, DirectionEncrypt,
        [partWay](uint64_t done, uint64_t) {
            if (partWay && done > 0) {
                raise(SIGKILL);
            }
            return true;
        },
        options, report);
    _exit(0);
}

int32_t EncryptWithoutReplacing(const fs::path& input) {
    FileJobOptions options;
    options.Replace = false;
    FileJobReport report;
    return XxteaFileJob(input.string(), TestKey, DirectionEncrypt, {}, options, report);
}

// A job killed while it reserves its output's name leaves its temporary, which says from
// before its reservation's making on that it was reserving that name (stamped then, however
// long its data took), and the empty file under the name, marked or not yet: the next job in the
// folder, for that name or another, removes both, and one for that name then writes it. An empty
// file that is not such a reservation is someone's own and stays: beside a temporary that was not
// reserving, made well before the temporary said so or long after, or under another name.
TEST_F(FileFaultTest, AReservationLeftByAKilledJobGoesWithItsTemporary) {
    const Bytes input(2 * Mib + 5, 0x52);  // long enough to report progress part-way
    MakeFile("in", input);
    MakeFile("other", Bytes(10, 0x18));
    const auto emptyAt = [this](const char* name, int shift) {
        return [this, name, shift] {
            WriteFile(Path(name), {});
            const struct timespec now = {time(nullptr) + shift, 0};
            const struct timespec times[2] = {now, now};
            ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
        };
    };
    const int hour = 3600;
    const struct {
        const char* what;
        const char* point;
        const char* next;              // the next job's input
        std::function<void()> theirs;  // what the user does before the next job
        const char* stays;             // the user's file, which must stay
        time_t dataAge = 0;            // as Faults::dataAge
    } rows[] = {
        {"marked, the next job writes the same name", "marked", "in", {}, nullptr},
        {"marked, the next job writes another name", "marked", "other", {}, nullptr},
        {"not yet marked, the next job writes the same name", "reservation", "in", {}, nullptr},
        {"not yet marked, the next job writes another name", "reservation", "other", {}, nullptr},
        {"not yet marked, after a sync of an hour", "reservation", "other", {}, nullptr, hour},
        {"beside a temporary that was not reserving", "", "other", emptyAt("in.enc", 0), "in.enc"},
        {"made well before it said it was reserving", "renameat", "other", emptyAt("in.enc", -hour),
         "in.enc"},
        {"made long after", "renameat", "other", emptyAt("in.enc", hour), "in.enc"},
        {"under a name that begins with the reserved one", "reservation", "other",
         emptyAt("in.enc2", 0), "in.enc2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const char* name : {"in.enc", "other.enc", "in.enc2"}) {
            fs::remove(Path(name));
        }
        const Snapshot before = Take();
        const pid_t child = KillWhileReserving(Path("in"), row.point, SIGKILL, row.dataAge);
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        const std::string point = row.point;
        const bool reserved = point == "marked" || point == "reservation";
        ASSERT_EQ(Take().size(), before.size() + (reserved ? 2 : 1))
            << "the temporary, and the reservation once made";
        if (row.theirs) {
            row.theirs();
        }
        EXPECT_EQ(EncryptWithoutReplacing(Path(row.next)), FileDone);
        Snapshot after = Take();
        EXPECT_EQ(after.erase(std::string(row.next) + ".enc"), 1u);
        if (row.stays != nullptr) {
            EXPECT_EQ(after.erase(row.stays), 1u) << "the user's empty file was removed";
        }
        EXPECT_EQ(after, before) << "something of the killed job stayed";
        if (std::string(row.next) == "in") {
            EXPECT_EQ(ReadFile(Path("in.enc")),
                      ExpectedFileOutput(input, TestKey, DirectionEncrypt));
        }
    }
}

// A job stopped right after making its reservation is alive: another job in the folder leaves
// its temporary and the empty file alone. Once it is killed, the next job removes both.
TEST_F(FileFaultTest, AReservationOfARunningJobStays) {
    MakeFile("in", Bytes(2 * Chunk + 7, 0x52));
    MakeFile("other", Bytes(10, 0x18));
    const Snapshot before = Take();
    const pid_t child = KillWhileReserving(Path("in"), "reservation", SIGSTOP);
    ASSERT_GE(child, 0);
    // However the test ends, the stopped job does not stay; once reaped, its pid is no longer
    // this test's to signal.
    pid_t running = child;
    const std::unique_ptr<pid_t, void (*)(pid_t*)> reaper(&running, [](pid_t* pid) {
        if (*pid > 0) {
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
        }
    });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (!WIFSTOPPED(status)) {
        running = -1;  // it ended, and is reaped
    }
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    const Snapshot stopped = Take();
    EXPECT_EQ(stopped.size(), before.size() + 2) << "the temporary and the reservation";
    EXPECT_EQ(EncryptWithoutReplacing(Path("other")), FileDone);
    Snapshot after = Take();
    EXPECT_EQ(after.erase("other.enc"), 1u);
    EXPECT_EQ(after, stopped);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    running = -1;
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    fs::remove(Path("other.enc"));
    EXPECT_EQ(EncryptWithoutReplacing(Path("other")), FileDone);
    after = Take();
    EXPECT_EQ(after.erase("other.enc"), 1u);
    EXPECT_EQ(after, before);
}

// --- Faults of the real file system -------------------------------------------------------

// A file-size limit (ulimit -f) with SIGXFSZ ignored, as the programs ignore it: a write
// across the limit is cut short, the next one fails with EFBIG. That is an ordinary write
// failure, retried and not taken as written; nothing is left, the old output stays. In a
// child, so the limit ends with it.
TEST_F(FileFaultTest, AFileSizeLimitIsAnOrdinaryWriteFailure) {
    TestRandom random;
    MakeFile("in", RandomBytes(3 * PipelineSlotBytes + 5, random.rng));
    MakeFile("in.enc", Bytes(3, 0xEE));
    const Snapshot before = Take();
    for (const JobWay& way : JobWays) {
        SCOPED_TRACE(way.name);
        const ChildOutcome<FileJobReport> job = InChild<FileJobReport>(
            [] {
                const rlimit limit{PipelineSlotBytes + 100, PipelineSlotBytes + 100};
                return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
            },
            [&] {
                FileJobReport report;
                RunJob(Path("in"), DirectionEncrypt, way, report);
                return report;
            });
        ASSERT_TRUE(job.reported) << "child status " << job.status;
        EXPECT_EQ(job.result.Result, FileIoFailed);
        EXPECT_EQ(job.result.Step, FileStep::Write);
        EXPECT_EQ(FileJobFailureText(job.result, "in", "in.enc"),
                  "cannot write 'in.enc': File too large");
        ExpectOnlyChanged(before);
    }
}

// A child that stays dumpable and waits to be killed: its /proc/PID/mem is a regular file whose
// read at offset 0 fails (nothing is mapped there). The test's own /proc/self/mem would do for
// root, but a process holding a key is not dumpable, and its memory file then opens for root
// only; the child's opens for its parent's user too.
class DumpableChild {
  public:
    DumpableChild() {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
            const char byte = 1;
            (void)!write(ready[1], &byte, 1);
            for (;;) {
                pause();
            }
        }
        close(ready[1]);
        char byte = 0;
        started_ = pid_ > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~DumpableChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    DumpableChild(const DumpableChild&) = delete;
    DumpableChild& operator=(const DumpableChild&) = delete;

    bool Started() const { return started_; }
    std::string Memory() const { return "/proc/" + std::to_string(pid_) + "/mem"; }

  private:
    pid_t pid_ = -1;
    bool started_ = false;
};

// The link puts the output into our folder.
TEST_F(FileFaultTest, FailedReadOfARealFileGivesZero) {
    const DumpableChild child;
    ASSERT_TRUE(child.Started());
    if (const int fd = open(child.Memory().c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        close(fd);
    } else {
        // Yama's ptrace_scope 2 or 3 keeps another process's memory from all but root.
        GTEST_SKIP() << "cannot open " << child.Memory() << ": " << std::strerror(errno)
                     << " (kernel.yama.ptrace_scope keeps it from this user)";
    }
    fs::create_symlink(child.Memory(), Path("mem"));
    const Snapshot before = Take();
    for (const JobWay& way : JobWays) {
        SCOPED_TRACE(way.name);
        FileJobReport report;
        EXPECT_EQ(RunJob(Path("mem"), DirectionEncrypt, way, report), FileIoFailed);
        EXPECT_EQ(report.Step, FileStep::Read);
        EXPECT_EQ(report.Error, EIO);
        ExpectOnlyChanged(before);
    }
}

// --- Write-back ---------------------------------------------------------------------------

// A job that syncs its output starts the write-back of each few MiB of it as it goes, in
// order and only on the output, so the sync finds little left; a job that does not sync, and
// a stream, leave the page cache to the system.
TEST_F(FileFaultTest, WriteBackIsStartedAsTheOutputGrowsOnlyWhenItIsSynced) {
    const uint64_t size = 3 * OutputWriteBackBytes + PipelineSlotBytes + 5;
    MakeFile("in", Bytes(size, 4));
    for (const JobWay& way : JobWays) {
        for (const bool sync : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (sync ? ", synced" : ", not synced"));
            FileJobOptions options;
            options.Sync = sync;
            FileJobReport report;
            std::vector<WriteBackCall> calls;
            {
                const ArmedFaults armedFaults({});
                ASSERT_EQ(XxteaFileJobTuned(Path("in").c_str(), TestKey, DirectionEncrypt, {},
                                            options, report, way.tuning),
                          FileDone);
                calls = armedFaults.WriteBacks();
            }
            if (!sync) {
                EXPECT_TRUE(calls.empty());
                continue;
            }
            ASSERT_EQ(calls.size(), 3u);
            off64_t next = 0;
            for (const WriteBackCall& call : calls) {
                EXPECT_TRUE(call.onAWriter);
                EXPECT_EQ(call.flags, unsigned{SYNC_FILE_RANGE_WRITE}) << "it must not wait";
                EXPECT_EQ(call.offset, next);
                EXPECT_GE(call.count, static_cast<off64_t>(OutputWriteBackBytes));
                next = call.offset + call.count;
            }
            EXPECT_LE(static_cast<uint64_t>(next), size);
        }
    }
    const int input = open(Path("in").c_str(), O_RDONLY | O_CLOEXEC);
    const int output = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    FileJobReport report;
    {
        const ArmedFaults armedFaults({});
        EXPECT_EQ(XxteaStreamJob(input, output, TestKey, DirectionEncrypt, {}, {}, report),
                  FileDone);
        EXPECT_TRUE(armedFaults.WriteBacks().empty()) << "a stream";
    }
    close(input);
    close(output);
}

// --- Memory and threads -------------------------------------------------------------------

// Memory is taken once per job, never per chunk or slot: a job on ten times the input makes
// exactly as many allocations, every way.
TEST_F(FileFaultTest, AllocationsDoNotGrowWithTheInput) {
    constexpr size_t Slot = PipelineSlotBytes;
    WriteFile(Path("small"), Bytes(3 * Slot + 5, 1));
    WriteFile(Path("large"), Bytes(30 * Slot + 5, 2));
    const auto allocationsOf = [this](const char* name, const JobWay& way) {
        const long before = allocations;
        EXPECT_EQ(RunJob(Path(name), DirectionEncrypt, way), FileDone);
        return allocations - before;
    };
    for (const JobWay& way : JobWays) {
        SCOPED_TRACE(way.name);
        // Whatever a first job sets up once, and an earlier output for each (replacing one
        // takes a temporary name).
        allocationsOf("small", way);
        allocationsOf("large", way);
        const long small = allocationsOf("small", way);
        EXPECT_EQ(allocationsOf("large", way), small);
        EXPECT_LT(small, 40);
    }
}

// The pipeline's ring and scratch hold plaintext and the key's work: they go back to the
// allocator wiped, however the job ended.
TEST_F(FileFaultTest, ThePipelinesBuffersAreWipedBeforeTheyAreFreed) {
    TestRandom random;
    WriteFile(Path("in"), RandomBytes(3 * PipelineSlotBytes + 5, random.rng));
    for (const JobWay& way : JobWays) {
        SCOPED_TRACE(way.name);
        // Read under the lock, checked outside it: a failure's message is freed through the
        // seam too.
        const auto counts = [] {
            const std::lock_guard<std::mutex> lock(blocksMutex);
            return std::pair{alignedFrees, unwipedFrees};
        };
        const auto [freesBefore, unwipedBefore] = counts();
        EXPECT_EQ(RunJob(Path("in"), DirectionEncrypt, way), FileDone);
        const auto [freesAfter, unwipedAfter] = counts();
        EXPECT_EQ(unwipedAfter - unwipedBefore, 0);
        if (way.tuning.Workers > 0) {
            EXPECT_GE(freesAfter - freesBefore, 1);
        }
    }
}

// The address space in use: the first field of /proc/self/statm, in pages.
[[maybe_unused]] size_t AddressSpaceBytes() {  // unused under AddressSanitizer
    size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// When the pipeline's buffers can be had but its threads cannot (an address space with room
// for the ring but not for a thread's stack), the job runs on one thread: the same output.
TEST_F(FileFaultTest, NoThreadsForThePipelineMeansOneThread) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    TestRandom random;
    const Bytes input = RandomBytes(3 * PipelineSlotBytes + 7, random.rng);
    MakeFile("in", input);
    const Snapshot before = Take();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a child, so the limit ends with it. Exit codes: 0 done, 1 the job failed,
        // 2 threads could still be started, 3 the pipeline took no buffers, 4 no limit.
        // The C library keeps the stacks of ended threads for new ones: threads that never
        // end hold them all, so a new thread needs a new stack.
        std::promise<void> never;
        const std::shared_future<void> forever = never.get_future().share();
        for (int i = 0; i < 16; ++i) {
            std::thread([forever] { forever.wait(); }).detach();
        }
        // Room for the ring and the workers' scratch (taken here for a moment, so that the
        // room is measured with them in it) and a little more, but not for a thread's stack.
        void* buffers =
            std::malloc(PipelineRingSlots * PipelineSlotBytes + 4 * ChunkScratchWords * 4);
        const size_t room = AddressSpaceBytes() + Mib;
        const rlimit limit{room, room};
        if (buffers == nullptr || setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(4);
        }
        try {
            std::thread([] {}).join();
            _exit(2);
        } catch (const std::system_error&) {
        }
        std::free(buffers);
        const long counted = allocations;
        FileJobReport report;
        const int32_t result = RunJob(Path("in"), DirectionEncrypt, JobWays[2], report);
        if (allocations - counted < 2) {
            _exit(3);
        }
        _exit(result == FileDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ReadFile(Path("in.enc")) == ExpectedFileOutput(input, TestKey, DirectionEncrypt));
    ExpectOnlyChanged(before, "in.enc");
#endif
}

}  // namespace
