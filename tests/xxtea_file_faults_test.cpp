// The file job on a system that misbehaves: reads and writes that fail or stop part-way,
// closes that fail, a temporary file that cannot be made, permission bits that cannot be set,
// a rename that fails, memory that cannot be had. Every way of running the job must give the
// same result and report, leave the old output byte for byte and no stray file behind.
//
// The faults come from a seam linked into this executable only: the link wraps the calls
// below (-Wl,--wrap), so the statically linked cipher library calls these functions, which
// pass every call on until a test arms a fault. Shared libraries keep the real ones.
// __real_read and the others bind to the C library's names, which AddressSanitizer
// intercepts, so the seam and the sanitizer compose. The job calls them from several
// threads, so the seam's state is guarded; each direction is used by one thread at a time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/file_test_support.h"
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

// A call that fails with `error` the first `times` times (0: never).
struct CallFault {
    int error = 0;
    int times = 0;
};

struct Faults {
    IoFault read;
    IoFault write;
    bool failCloseOfWriters = false;
    CallFault create;  // openat with O_CREAT: the temporary file
    CallFault chmod;
    CallFault rename;
    CallFault unlink;
    bool noMemory = false;  // aligned_alloc gives nothing
};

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
// Every allocation of the process, armed or not: operator new (replaced below) and
// aligned_alloc, the only ways the job takes memory.
std::atomic<long> allocations{0};
Faults faults;
IoSeam readSeam;
IoSeam writeSeam;
int createCalls = 0;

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
int __real_close(int fd);
int __real_openat(int folder, const char* name, int flags, ...);
int __real_openat64(int folder, const char* name, int flags, ...);
int __real_fchmod(int fd, mode_t mode);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_unlinkat(int folder, const char* name, int flags);
void* __real_aligned_alloc(size_t alignment, size_t size);

ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    return Faulty(readSeam, faults.read, fd, size,
                  [&](size_t n) { return __real_read(fd, buffer, n); });
}

ssize_t __wrap_write(int fd, const void* buffer, size_t size) {
    return Faulty(writeSeam, faults.write, fd, size,
                  [&](size_t n) { return __real_write(fd, buffer, n); });
}

// As on Linux, the descriptor is released even when close reports an error.
int __wrap_close(int fd) {
    const bool failWriters = armed && fd > STDERR_FILENO && faults.failCloseOfWriters;
    const int flags = failWriters ? fcntl(fd, F_GETFL) : -1;
    const int result = __real_close(fd);
    if (result == 0 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EIO;
        return -1;
    }
    return result;
}

// Whether a create fails; counts it.
static bool CreateStrikes() {
    if (armed) {
        const std::lock_guard<std::mutex> lock(seamMutex);
        ++createCalls;
    }
    return Strikes(faults.create);
}

int __wrap_openat(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
        if (CreateStrikes()) {
            return -1;
        }
    }
    return __real_openat(folder, name, flags, mode);
}

// 32-bit builds, with their 64-bit file offsets, call openat by this name.
int __wrap_openat64(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
        if (CreateStrikes()) {
            return -1;
        }
    }
    return __real_openat64(folder, name, flags, mode);
}

int __wrap_fchmod(int fd, mode_t mode) {
    return Strikes(faults.chmod) ? -1 : __real_fchmod(fd, mode);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return Strikes(faults.rename) ? -1 : __real_renameat(fromFolder, from, toFolder, to);
}

int __wrap_unlinkat(int folder, const char* name, int flags) {
    return Strikes(faults.unlink) ? -1 : __real_unlinkat(folder, name, flags);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    ++allocations;
    if (armed && faults.noMemory) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_aligned_alloc(alignment, size);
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
};

using FileFaultTest = TempFolderTest;

// --- Faults of the seam, every way --------------------------------------------------------

// The input needs several slots of the pipeline and goes round its ring, so faults land in
// the first and in later rounds, on and off chunk and slot boundaries.
TEST_F(FileFaultTest, EveryFaultGivesItsCodeAndLeavesTheFolderAsItWas) {
    constexpr size_t Slot = PipelineSlotBytes;
    constexpr size_t Ring = PipelineRingSlots * Slot;
    const size_t size = Ring + 3 * Slot + 10;
    struct Case {
        const char* name;
        Faults faults;
        int32_t result;
        FileStep step;
        int error;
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
        {"the temporary file cannot be made", With(&Faults::create, CallFault{EACCES, 1}),
         FileOpenFailed, FileStep::CreateOutput, EACCES},
        {"every temporary name is taken", With(&Faults::create, CallFault{EEXIST, 1000}),
         FileOpenFailed, FileStep::CreateOutput, EEXIST},
        {"permission bits cannot be set", With(&Faults::chmod, CallFault{EIO, 1}), FileOpenFailed,
         FileStep::CreateOutput, EIO},
        {"the rename fails", With(&Faults::rename, CallFault{EIO, 1}), FileIoFailed,
         FileStep::Commit, EIO},
        // No faults: the chunks stay 16 KiB slices and the job succeeds.
        {"short reads", read({SIZE_MAX, 0, 4093}), FileDone, FileStep::None, 0},
        {"short writes", write({SIZE_MAX, 0, 4093}), FileDone, FileStep::None, 0},
        {"interrupted read", read({SIZE_MAX, 0, SIZE_MAX, true}), FileDone, FileStep::None, 0},
        {"interrupted write", write({SIZE_MAX, 0, SIZE_MAX, true}), FileDone, FileStep::None, 0},
        {"a temporary name is taken", With(&Faults::create, CallFault{EEXIST, 3}), FileDone,
         FileStep::None, 0},
        {"a file system without permission bits", With(&Faults::chmod, CallFault{EPERM, 1}),
         FileDone, FileStep::None, 0},
        {"no memory for the pipeline", With(&Faults::noMemory, true), FileDone, FileStep::None, 0},
    };
    TestRandom random;
    const Bytes input = RandomBytes(size, random.rng);
    const Bytes expected = ExpectedFileOutput(input, TestKey, DirectionEncrypt);
    MakeFile("in", input);
    for (const Case& c : cases) {
        for (const JobWay& way : JobWays) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            MakeFile("in.enc", Bytes(3, 0xEE));  // an earlier output, kept by every failure
            const Snapshot before = Take();
            FileJobReport report;
            int32_t result = 0;
            {
                const ArmedFaults armedFaults(c.faults);
                result = RunJob(Path("in"), DirectionEncrypt, way, report);
                if (c.step != FileStep::CreateOutput) {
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

// --- Faults of the real file system -------------------------------------------------------

// Limits the size of files this process may write (root included) for one scope; a write
// across the limit is cut short, the next one fails with EFBIG instead of a signal.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit limit{bytes, saved_.rlim_max};
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        previous_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return active_; }

  private:
    rlimit saved_{};
    bool active_ = false;
    void (*previous_)(int) = SIG_DFL;
};

// A write cut short by the limit must be retried (and then fail), not taken as written; the
// half-written temporary file goes, the old output stays.
TEST_F(FileFaultTest, FileTooLargeForTheLimitGivesZero) {
    TestRandom random;
    MakeFile("in", RandomBytes(3 * PipelineSlotBytes + 5, random.rng));
    MakeFile("in.enc", Bytes(3, 0xEE));
    const Snapshot before = Take();
    for (const JobWay& way : JobWays) {
        SCOPED_TRACE(way.name);
        FileJobReport report;
        int32_t result = 0;
        {
            const FileSizeLimit guard(PipelineSlotBytes + 100);
            ASSERT_TRUE(guard.Active());
            result = RunJob(Path("in"), DirectionEncrypt, way, report);
        }
        EXPECT_EQ(result, FileIoFailed);
        EXPECT_EQ(report.Step, FileStep::Write);
        EXPECT_EQ(report.Error, EFBIG);
        ExpectOnlyChanged(before);
    }
}

// /proc/self/mem is a regular file whose read at offset 0 fails (nothing is mapped there), so
// it makes a read failure for root too; the link puts the output into our folder.
TEST_F(FileFaultTest, FailedReadOfARealFileGivesZero) {
    fs::create_symlink("/proc/self/mem", Path("mem"));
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
        allocationsOf("small", way);  // whatever a first job sets up once
        const long small = allocationsOf("small", way);
        EXPECT_EQ(allocationsOf("large", way), small);
        EXPECT_LT(small, 40);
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
