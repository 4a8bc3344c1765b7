// The file transform on a file system that misbehaves: reads and writes that fail or stop
// part-way, inputs that are not regular files, odd and long names, and output names that lead
// back to the input. Every case checks the result code, that no descriptor is left open, and
// that nothing in the folder changed apart from the named output (the input keeps its bytes
// and its modification time).
//
// The faults come from a seam linked into this executable only: the link wraps read, write
// and close (-Wl,--wrap), so the statically linked cipher library calls the functions below,
// which pass every call on until a test arms a fault. Shared libraries keep the real ones.
// __real_read and the others bind to the C library's names, which AddressSanitizer
// intercepts, so the seam and the sanitizer compose.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"
#include "tests/file_test_support.h"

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

struct SeamState {
    bool armed = false;
    IoFault fault;
    size_t moved = 0;
    int calls = 0;
};

SeamState readSeam;
SeamState writeSeam;
bool failCloseOfWriters = false;

template <typename Transfer>
ssize_t Faulty(SeamState& seam, int fd, size_t size, Transfer transfer) {
    if (!seam.armed || fd <= STDERR_FILENO) {
        return transfer(size);
    }
    ++seam.calls;
    if (seam.fault.interruptFirst && seam.calls == 1) {
        errno = EINTR;
        return -1;
    }
    if (seam.moved >= seam.fault.passBytes) {
        if (seam.fault.error == 0) {
            return 0;
        }
        errno = seam.fault.error;
        return -1;
    }
    size = std::min({size, seam.fault.piece, seam.fault.passBytes - seam.moved});
    const ssize_t result = transfer(size);
    if (result > 0) {
        seam.moved += static_cast<size_t>(result);
    }
    return result;
}

}  // namespace

extern "C" {
ssize_t __real_read(int fd, void* buffer, size_t size);
ssize_t __real_write(int fd, const void* buffer, size_t size);
int __real_close(int fd);

ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    return Faulty(readSeam, fd, size, [&](size_t n) { return __real_read(fd, buffer, n); });
}

ssize_t __wrap_write(int fd, const void* buffer, size_t size) {
    return Faulty(writeSeam, fd, size, [&](size_t n) { return __real_write(fd, buffer, n); });
}

// As on Linux, the descriptor is released even when close reports an error.
int __wrap_close(int fd) {
    const int flags = fd > STDERR_FILENO && failCloseOfWriters ? fcntl(fd, F_GETFL) : -1;
    const int result = __real_close(fd);
    if (result == 0 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EIO;
        return -1;
    }
    return result;
}
}

namespace {

// Arms the seam for one scope.
class ArmedFaults {
  public:
    ArmedFaults(const IoFault& read, const IoFault& write, bool failClose = false) {
        readSeam = {true, read, 0, 0};
        writeSeam = {true, write, 0, 0};
        failCloseOfWriters = failClose;
    }
    ~ArmedFaults() {
        readSeam.armed = false;
        writeSeam.armed = false;
        failCloseOfWriters = false;
    }
    ArmedFaults(const ArmedFaults&) = delete;
    ArmedFaults& operator=(const ArmedFaults&) = delete;

    int ReadCalls() const { return readSeam.calls; }
};

// --- Expected output and the folder's state -----------------------------------------------

constexpr size_t Chunk = FileChunkSize;
const XxteaKey TestKey{0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834};

Bytes ExpectedOutput(const Bytes& input, int32_t direction) {
    return ExpectedFileOutput(input, TestKey, direction);
}

uint64_t Fnv1a(const Bytes& bytes) {
    uint64_t hash = 0xcbf29ce484222325;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 0x100000001b3;
    }
    return hash;
}

// What each entry of a folder tree is, by its path below the folder: enough to see any
// change of type, size, bytes, modification time or link target. Links are not followed.
using Snapshot = std::map<std::string, std::string>;

std::string Describe(const fs::path& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return "unreadable";
    }
    char text[128];
    switch (info.st_mode & S_IFMT) {
        case S_IFREG:
            std::snprintf(text, sizeof(text), "file %lld bytes, mtime %lld.%09ld, fnv %016llx",
                          static_cast<long long>(info.st_size),
                          static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec,
                          static_cast<unsigned long long>(Fnv1a(ReadFile(path))));
            return text;
        case S_IFLNK:
            return "link to " + fs::read_symlink(path).string();
        case S_IFDIR:
            return "folder";
        case S_IFIFO:
            return "fifo";
        case S_IFSOCK:
            return "socket";
        default:
            return "other";
    }
}

// Files are made with a modification time in the past, so that any write to them shows.
class FileFaultTest : public TempFolderTest {
  protected:
    void MakeFile(const std::string& name, const Bytes& bytes) const {
        {
            std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good()) << name;
        }
        const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), past, 0), 0) << name;
    }

    Snapshot Take() const {
        Snapshot snapshot;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            snapshot[entry.path().lexically_relative(dir_).string()] = Describe(entry.path());
        }
        return snapshot;
    }

    // Everything is as in `before` except the entry `output` (new, changed or absent).
    void ExpectOnlyChanged(const Snapshot& before, const std::string& output = {}) const {
        Snapshot expected = before;
        Snapshot after = Take();
        expected.erase(output);
        after.erase(output);
        EXPECT_EQ(after, expected);
    }
};

int32_t Transform(const fs::path& input, int32_t direction = DirectionEncrypt) {
    return XxteaFile(input.c_str(), TestKey, direction);
}

// --- Reads, writes and closes that fail or stop part-way ----------------------------------

// Sizes are large enough to need several of any buffer the transform may use, so faults land
// in the first and in later rounds, on and off chunk boundaries.
TEST_F(FileFaultTest, FaultsPartWayGiveZeroAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        IoFault read;
        IoFault write;
        bool failClose;
        int32_t result;
        size_t outputBytes;  // a prefix of the correct output; SIZE_MAX: all of it
    };
    const size_t all = SIZE_MAX;
    const Case cases[] = {
        // A failed read ends the output after the whole chunks that arrived before it; the
        // chunk the failure cut short is not written.
        {"read fails at once", {0, EIO}, {}, false, FileIoFailed, 0},
        {"read fails inside chunk 2", {Chunk + Chunk / 2, EIO}, {}, false, FileIoFailed, Chunk},
        {"read fails inside chunk 34", {33 * Chunk + 5, EIO}, {}, false, FileIoFailed, 33 * Chunk},
        {"read fails after chunk 64", {64 * Chunk, EIO}, {}, false, FileIoFailed, 64 * Chunk},
        // A failed write leaves the bytes that went out before it, and nothing after them.
        {"no space at once", {}, {0, ENOSPC}, false, FileIoFailed, 0},
        {"no space after chunk 1", {}, {Chunk, ENOSPC}, false, FileIoFailed, Chunk},
        {"no space in chunk 40", {}, {39 * Chunk + 6, ENOSPC}, false, FileIoFailed, 39 * Chunk + 6},
        {"write makes no progress", {}, {Chunk + 1, 0}, false, FileIoFailed, Chunk + 1},
        {"closing the output fails", {}, {}, true, FileIoFailed, all},
        // Short and interrupted calls are no faults: the chunks stay 16 KiB slices.
        {"short reads", {SIZE_MAX, 0, 4093}, {}, false, FileDone, all},
        {"short writes", {}, {SIZE_MAX, 0, 4093}, false, FileDone, all},
        {"interrupted read", {SIZE_MAX, 0, SIZE_MAX, true}, {}, false, FileDone, all},
        {"interrupted write", {}, {SIZE_MAX, 0, SIZE_MAX, true}, false, FileDone, all},
    };
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Bytes input = RandomBytes(70 * Chunk + 10, rng);
    const Bytes expected = ExpectedOutput(input, DirectionEncrypt);
    MakeFile("in", input);
    MakeFile("in.enc", Bytes(3, 0xEE));  // replaced in every case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take();
        int32_t result = 0;
        {
            const ArmedFaults faults(c.read, c.write, c.failClose);
            result = Transform(Path("in"));
            ASSERT_GT(faults.ReadCalls(), 0) << "the seam did not see the transform's reads";
        }
        EXPECT_EQ(result, c.result);
        const Bytes output = ReadFile(Path("in.enc"));
        const size_t length = std::min(c.outputBytes, expected.size());
        EXPECT_EQ(output.size(), length);
        const Bytes start(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(output == start) << "the output is not the start of the correct output";
        ExpectOnlyChanged(before, "in.enc");
    }
}

// --- Inputs that are not regular files ------------------------------------------------------

// Each is refused before an output exists. The reads are capped by the seam so that a
// transform that took /dev/zero would fail quickly instead of running forever.
TEST_F(FileFaultTest, InputsThatAreNotRegularFilesGiveMinusOneAndNoOutput) {
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket").string();
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(listener);  // the socket file stays
    const std::pair<const char*, const char*> links[] = {
        {"null", "/dev/null"},   {"zero", "/dev/zero"}, {"to-folder", "folder"},
        {"dangling", "missing"}, {"loop", "loop"},
    };
    for (const auto& [name, target] : links) {
        fs::create_symlink(target, Path(name));
    }
    const char* const inputs[] = {"null", "zero", "to-folder", "dangling", "loop", "socket"};
    const Snapshot before = Take();
    for (const char* name : inputs) {
        for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            SCOPED_TRACE(std::string(name) + (direction == DirectionEncrypt ? " enc" : " dec"));
            int32_t result = 0;
            {
                const ArmedFaults cap({1 << 20, EIO}, {});
                result = Transform(Path(name), direction);
            }
            EXPECT_EQ(result, FileOpenFailed);
            ExpectOnlyChanged(before);
        }
    }
}

// --- Outputs that cannot be made ----------------------------------------------------------

TEST_F(FileFaultTest, OutputThatCannotBeCreatedGivesMinusOneAndChangesNothing) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8, 9};
    MakeFile("a", input);
    fs::create_directory(Path("a.dec"));  // a folder of the output's name, while decrypting
    MakeFile("a.dec/inside", {7});
    MakeFile("b", input);
    fs::create_directory(Path("folder"));
    fs::create_symlink("folder", Path("b.enc"));  // a link to a folder
    MakeFile("c", input);
    fs::create_symlink("missing/x", Path("c.enc"));  // a link into a folder that is not there
    MakeFile("d", input);
    MakeFile("d.enc", {5});
    fs::create_directory(Path("d.enc.dec"));
    const Snapshot before = Take();
    const std::pair<const char*, int32_t> cases[] = {
        {"a", DirectionDecrypt},
        {"b", DirectionEncrypt},
        {"c", DirectionEncrypt},
        {"d.enc", DirectionDecrypt},
    };
    for (const auto& [name, direction] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Transform(Path(name), direction), FileOpenFailed);
        ExpectOnlyChanged(before);
    }
}

// Opening a FIFO for writing waits for a reader, so an output name that is a FIFO would
// freeze the window for good. If the call has not returned after a while, the test opens
// the FIFO itself so that the call (and the test) can end, and fails.
TEST_F(FileFaultTest, OutputThatIsAFifoDoesNotWaitForAReader) {
    MakeFile("in", {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(mkfifo(Path("in.enc").c_str(), 0600), 0);
    const Snapshot before = Take();
    std::future<int32_t> call =
        std::async(std::launch::async, [this] { return Transform(Path("in")); });
    if (call.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the transform waits for a reader of the FIFO output";
        const int reader = open(Path("in.enc").c_str(), O_RDONLY | O_NONBLOCK);
        call.wait();
        if (reader >= 0) {
            close(reader);
        }
    }
    EXPECT_EQ(call.get(), FileOpenFailed);
    ExpectOnlyChanged(before);
}

// --- Output names that lead back to the input ----------------------------------------------

// Truncating such an output would destroy the input; each must be refused untouched.
TEST_F(FileFaultTest, OutputThatResolvesToTheInputIsRefused) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    fs::create_directory(Path("real"));
    fs::create_symlink("real", Path("alias"));
    MakeFile("real/x", input);
    // Each link is made, tried and removed, so that only one leads back at a time.
    struct Case {
        const char* name;
        const char* input;
        const char* output;  // made as a link to the input
        enum { Symlink, HardLink } kind;
        const char* target;
    };
    const std::string absolute = Path("real/x").string();
    const Case cases[] = {
        {"link through a folder link", "real/x", "real/x.enc", Case::Symlink, "../alias/x"},
        {"absolute link", "real/x", "real/x.enc", Case::Symlink, absolute.c_str()},
        {"chain of links", "real/x", "real/x.enc", Case::Symlink, "y"},
        {"input named through a folder link", "alias/x", "real/x.enc", Case::HardLink, ""},
        {"hard link, decrypting", "alias/x", "real/x.dec", Case::HardLink, ""},
    };
    fs::create_symlink("x", Path("real/y"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Case::Symlink) {
            fs::create_symlink(c.target, Path(c.output));
        } else {
            fs::create_hard_link(Path("real/x"), Path(c.output));
        }
        const Snapshot before = Take();
        const int32_t direction =
            std::string(c.output).ends_with(".enc") ? DirectionEncrypt : DirectionDecrypt;
        EXPECT_EQ(Transform(Path(c.input), direction), FileOpenFailed);
        ExpectOnlyChanged(before);
        EXPECT_EQ(ReadFile(Path("real/x")), input);
        fs::remove(Path(c.output));
    }
    // Through the folder link to a name that is free, the output is made beside the input.
    const Snapshot before = Take();
    EXPECT_EQ(Transform(Path("alias/x")), FileDone);
    EXPECT_EQ(ReadFile(Path("real/x.enc")), ExpectedOutput(input, DirectionEncrypt));
    ExpectOnlyChanged(before, "real/x.enc");
}

// --- Names ----------------------------------------------------------------------------------

// Names are bytes: blanks, letters of any script, bytes that are no UTF-8 at all, control
// characters and shell patterns all go through as they are, the suffix appended.
TEST_F(FileFaultTest, NamesAreUsedByteForByte) {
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
    };
    const Bytes input{'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't'};
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        MakeFile(name, input);
        for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            const std::string output = name + (direction == DirectionEncrypt ? ".enc" : ".dec");
            const Snapshot before = Take();
            EXPECT_EQ(Transform(Path(name), direction), FileDone);
            EXPECT_EQ(ReadFile(Path(output)), ExpectedOutput(input, direction));
            ExpectOnlyChanged(before, output);
        }
    }
}

// A name component may be NAME_MAX bytes, counted in bytes: both sides of that edge for the
// output's last component, in ASCII and in two-byte letters, and a path beyond PATH_MAX.
TEST_F(FileFaultTest, LongNamesOnBothSidesOfTheLimits) {
    const std::string e = "\xc3\xa9";  // two bytes
    std::string twoByteName;
    while (twoByteName.size() + e.size() <= NAME_MAX - 4) {
        twoByteName += e;
    }
    struct Case {
        std::string name;
        int32_t result;
    };
    const Case cases[] = {
        {std::string(NAME_MAX - 4, 'n'), FileDone},  // the output's name is NAME_MAX long
        {std::string(NAME_MAX - 3, 'n'), FileOpenFailed},
        {std::string(NAME_MAX, 'n'), FileOpenFailed},
        {twoByteName + "x", FileDone},  // 251 bytes, 126 letters
        {twoByteName + e, FileOpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        MakeFile(c.name, {1, 2, 3, 4, 5});
        const Snapshot before = Take();
        EXPECT_EQ(Transform(Path(c.name)), c.result);
        std::error_code invalidName;  // the output name of a failing case is none at all
        EXPECT_EQ(fs::exists(Path(c.name + ".enc"), invalidName), c.result == FileDone);
        ExpectOnlyChanged(before, c.name + ".enc");
        fs::remove(Path(c.name));
        fs::remove(Path(c.name + ".enc"), invalidName);
    }

    // A component too long to exist, and a path longer than any the system opens.
    MakeFile("in", {1, 2, 3});
    std::string tooLong = Path("in").string();
    while (tooLong.size() < 2 * PATH_MAX) {
        tooLong.insert(dir_.string().size(), "/.");
    }
    const Snapshot before = Take();
    for (const std::string& path : {Path(std::string(NAME_MAX + 1, 'n')).string(), tooLong}) {
        SCOPED_TRACE(path.size());
        EXPECT_EQ(XxteaFile(path.c_str(), TestKey, DirectionEncrypt), FileOpenFailed);
        ExpectOnlyChanged(before);
    }
}

}  // namespace
