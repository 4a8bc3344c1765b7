#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cipher/byte_order.h"
#include "cipher/xxtea.h"
#include "tests/file_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t Chunk = FileChunkSize;
constexpr size_t Buffer = 32 * Chunk;  // what XxteaFile reads, transforms and writes at once
const XxteaKey TestKey{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

size_t RoundUpToWord(size_t n) {
    return (n + 3) / 4 * 4;
}

class XxteaFileTest : public TempFolderTest {
  protected:
    // Writes `input` as "in", transforms it, and checks that the output is each 16 KiB slice
    // transformed alone. Contents are compared whole, not printed: they can be megabytes.
    void ExpectEachSliceTransformed(const Bytes& input, int32_t direction) const {
        WriteFile(Path("in"), input);
        ASSERT_EQ(XxteaFile(Path("in").c_str(), TestKey, direction), FileDone);
        const Bytes output = ReadFile(Path(direction == DirectionEncrypt ? "in.enc" : "in.dec"));
        EXPECT_EQ(output.size(), RoundUpToWord(input.size()));
        EXPECT_TRUE(output == ExpectedFileOutput(input, TestKey, direction))
            << "the output is not each slice transformed alone";
    }

    // The folder's names, sorted: shows what a call created.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

int32_t Transform(const fs::path& input, int32_t direction, const XxteaKey& key = TestKey) {
    return XxteaFile(input.c_str(), key, direction);
}

// --- Layout -------------------------------------------------------------------------------

// Sizes on both sides of a word and of the chunk edge, and several chunks with a short tail.
TEST_F(XxteaFileTest, OutputIsEachSliceTransformedAsOneBlock) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{10},
                            Chunk - 1, Chunk, Chunk + 1, 2 * Chunk, 3 * Chunk + 4095 * 4 + 3}) {
            SCOPED_TRACE("direction " + std::to_string(direction) + ", size " +
                         std::to_string(size));
            ExpectEachSliceTransformed(RandomBytes(size, rng), direction);
        }
    }
}

// The same on both sides of the multi-chunk buffer's edge: a short chunk ending at the
// buffer's last byte, a buffer followed by nothing, by a one- or two-word chunk or by a lone
// whole chunk, and several buffers with a tail. Before each, a buffer's worth of 0xFF fills
// every byte the padding could take from an earlier call.
TEST_F(XxteaFileTest, OutputIsEachSliceTransformedAsOneBlockAcrossBuffers) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    WriteFile(Path("ff"), Bytes(Buffer, 0xFF));
    for (int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        for (size_t size : {Buffer - 1, Buffer, Buffer + 1, Buffer + 5, Buffer + Chunk,
                            3 * Buffer + 2 * Chunk + 10}) {
            SCOPED_TRACE("direction " + std::to_string(direction) + ", size " +
                         std::to_string(size));
            ASSERT_EQ(Transform(Path("ff"), direction), FileDone);
            ExpectEachSliceTransformed(RandomBytes(size, rng), direction);
        }
    }
}

// A last chunk of 1 to 4 bytes is a one-word block: it goes out as it came, plus zero bytes.
TEST_F(XxteaFileTest, OneWordLastChunkIsWrittenUntransformed) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (size_t size : {size_t{1}, size_t{4}, Chunk + 1, Chunk + 2, Chunk + 4}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const Bytes input = RandomBytes(size, rng);
        WriteFile(Path("in"), input);
        ASSERT_EQ(Transform(Path("in"), DirectionEncrypt), FileDone);
        const Bytes output = ReadFile(Path("in.enc"));
        ASSERT_EQ(output.size(), RoundUpToWord(size));
        const size_t tail = size / Chunk * Chunk;
        Bytes expectedTail(input.begin() + static_cast<std::ptrdiff_t>(tail), input.end());
        expectedTail.resize(4, 0);
        EXPECT_EQ(Bytes(output.begin() + static_cast<std::ptrdiff_t>(tail), output.end()),
                  expectedTail);
    }
}

// The padding is zero even when the buffer last held other bytes: a chunk of 0xFF from an
// earlier call, or (for Chunk + 1) the transformed first chunk of the same file.
TEST_F(XxteaFileTest, PaddingIsZeroNotBytesOfAnEarlierChunk) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    WriteFile(Path("ff"), Bytes(Chunk, 0xFF));
    for (size_t size : {size_t{1}, size_t{5}, size_t{10}, Chunk - 1, Chunk + 1, Chunk + 7}) {
        SCOPED_TRACE("size " + std::to_string(size));
        ASSERT_EQ(Transform(Path("ff"), DirectionEncrypt), FileDone);
        const Bytes input = RandomBytes(size, rng);
        WriteFile(Path("in"), input);
        ASSERT_EQ(Transform(Path("in"), DirectionEncrypt), FileDone);
        EXPECT_EQ(ReadFile(Path("in.enc")), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
    }
}

// Chunks are independent blocks under one key, so equal chunks give equal output chunks.
TEST_F(XxteaFileTest, EqualChunksEncryptToEqualChunks) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Bytes chunk = RandomBytes(Chunk, rng);
    Bytes input;
    for (int i = 0; i < 3; ++i) {
        input.insert(input.end(), chunk.begin(), chunk.end());
    }
    WriteFile(Path("in"), input);
    ASSERT_EQ(Transform(Path("in"), DirectionEncrypt), FileDone);
    const Bytes output = ReadFile(Path("in.enc"));
    ASSERT_EQ(output.size(), 3 * Chunk);
    const Bytes first(output.begin(), output.begin() + Chunk);
    EXPECT_NE(first, chunk);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), output.begin() + Chunk));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), output.begin() + 2 * Chunk));
}

// --- Names and round trip -----------------------------------------------------------------

TEST_F(XxteaFileTest, EncryptThenDecryptGivesOriginalPlusPadding) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Bytes original = RandomBytes(2 * Chunk + 10, rng);
    WriteFile(Path("a.txt"), original);
    ASSERT_EQ(Transform(Path("a.txt"), DirectionEncrypt), FileDone);
    Bytes padded = original;
    padded.resize(RoundUpToWord(original.size()), 0);
    // Every direction other than 1 decrypts.
    for (int32_t direction : {DirectionDecrypt, 2, -1}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        ASSERT_EQ(Transform(Path("a.txt.enc"), direction), FileDone);
        EXPECT_EQ(ReadFile(Path("a.txt.enc.dec")), padded);
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "a.txt.enc", "a.txt.enc.dec"}));
}

TEST_F(XxteaFileTest, ExistingOutputIsReplacedAndTruncated) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    WriteFile(Path("a"), input);
    WriteFile(Path("a.enc"), Bytes(3 * Chunk, 0x5A));
    ASSERT_EQ(Transform(Path("a"), DirectionEncrypt), FileDone);
    EXPECT_EQ(ReadFile(Path("a.enc")), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
}

// Nothing records the key, so a wrong key is not an error: it gives other bytes.
TEST_F(XxteaFileTest, DecryptingWithAnotherKeySucceeds) {
    const Bytes input(100, 0x42);
    WriteFile(Path("a"), input);
    ASSERT_EQ(Transform(Path("a"), DirectionEncrypt), FileDone);
    const XxteaKey other{1, 2, 3, 4};
    ASSERT_EQ(Transform(Path("a.enc"), DirectionDecrypt, other), FileDone);
    const Bytes decrypted = ReadFile(Path("a.enc.dec"));
    EXPECT_EQ(decrypted, ExpectedFileOutput(ReadFile(Path("a.enc")), other, DirectionDecrypt));
    EXPECT_NE(decrypted, input);
}

// --- Inputs and outputs that cannot be used -----------------------------------------------

TEST_F(XxteaFileTest, InputThatIsNotAnExistingRegularFileGivesMinusOneAndNoOutput) {
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);  // opening it must not wait for a writer
    const std::vector<std::string> before = Listing();
    for (const char* name : {"missing", "folder", "pipe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Transform(Path(name), DirectionEncrypt), FileOpenFailed);
        EXPECT_EQ(Transform(Path(name), DirectionDecrypt), FileOpenFailed);
        EXPECT_EQ(Listing(), before);
    }
    EXPECT_EQ(XxteaFile("", TestKey, DirectionEncrypt), FileOpenFailed);
    EXPECT_FALSE(fs::exists(".enc"));
}

// Failures that hold for root too: the output name is a folder, or a name longer than a
// file name may be. The input must be closed again (the descriptor count in TearDown).
TEST_F(XxteaFileTest, OutputThatCannotBeCreatedGivesMinusOneAndClosesInput) {
    const std::string longName(NAME_MAX - 2, 'n');  // a valid name; with ".enc" it is not
    fs::create_directory(Path("in.enc"));
    for (const std::string& name : {std::string("in"), longName}) {
        SCOPED_TRACE(name.size());
        const Bytes input{1, 2, 3, 4, 5, 6, 7, 8};
        WriteFile(Path(name), input);
        const int descriptors = OpenDescriptorCount();
        EXPECT_EQ(Transform(Path(name), DirectionEncrypt), FileOpenFailed);
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
        EXPECT_EQ(ReadFile(Path(name)), input);
        fs::rename(Path(name), Path("moved"));
        EXPECT_TRUE(fs::remove(Path("moved")));
    }
    EXPECT_TRUE(fs::is_directory(Path("in.enc")));
    EXPECT_TRUE(fs::is_empty(Path("in.enc")));
}

TEST_F(XxteaFileTest, OutputInReadOnlyFolderGivesMinusOne) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may create files in a read-only folder";
    }
    WriteFile(Path("in"), Bytes{1, 2, 3});
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Transform(Path("in"), DirectionEncrypt), FileOpenFailed);
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in"});
}

// Both sides of the edge: the output name with its terminating zero just fits the
// PATH_MAX-sized name buffer, or is one character too long (with the input itself valid).
TEST_F(XxteaFileTest, OutputNameLongerThanTheNameBufferGivesMinusOne) {
    struct Case {
        size_t inputLength;
        int32_t expected;
    };
    const Case cases[] = {
        {PATH_MAX - 1 - 4, FileDone},
        {PATH_MAX - 4, FileOpenFailed},
        {PATH_MAX - 1, FileOpenFailed},  // the longest path the system opens
    };
    WriteFile(Path("in"), Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputLength);
        // The same file, reached through enough "./" to give the path the wanted length.
        const std::string folder = dir_.string() + "/";
        std::string path = folder;
        const size_t fill = c.inputLength - folder.size() - 2;
        if (fill % 2 != 0) {
            path += "/";
        }
        for (size_t i = 0; i < fill / 2; ++i) {
            path += "./";
        }
        path += "in";
        ASSERT_EQ(path.size(), c.inputLength);
        EXPECT_EQ(XxteaFile(path.c_str(), TestKey, DirectionEncrypt), c.expected);
        EXPECT_EQ(fs::exists(Path("in.enc")), c.expected == FileDone);
        fs::remove(Path("in.enc"));
    }
}

// Truncating the output must not destroy the input when both names lead to one file.
TEST_F(XxteaFileTest, OutputThatIsTheInputItselfIsRefused) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8, 9};
    WriteFile(Path("x"), input);
    fs::create_symlink("x", Path("x.enc"));
    fs::create_hard_link(Path("x"), Path("x.dec"));
    EXPECT_EQ(Transform(Path("x"), DirectionEncrypt), FileOpenFailed);
    EXPECT_EQ(Transform(Path("x"), DirectionDecrypt), FileOpenFailed);
    EXPECT_EQ(ReadFile(Path("x")), input);
}

// --- Write failures -----------------------------------------------------------------------

TEST_F(XxteaFileTest, FailedWriteGivesZero) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to make writes fail";
    }
    const Bytes input(Chunk + 5, 0x11);
    WriteFile(Path("in.txt"), input);
    fs::create_symlink("/dev/full", Path("in.txt.enc"));
    EXPECT_EQ(Transform(Path("in.txt"), DirectionEncrypt), FileIoFailed);
    EXPECT_EQ(ReadFile(Path("in.txt")), input);
}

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

// The last chunk's write is cut short by the limit: the rest must be retried (and then fail),
// not taken as written. The chunk before it stays as written.
TEST_F(XxteaFileTest, WriteStoppedPartWayGivesZeroAndKeepsWrittenChunks) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Bytes input = RandomBytes(2 * Chunk, rng);
    WriteFile(Path("in"), input);
    const size_t limit = Chunk + 100;
    int32_t result = 0;
    {
        FileSizeLimit guard(limit);
        ASSERT_TRUE(guard.Active());
        result = Transform(Path("in"), DirectionEncrypt);
    }
    EXPECT_EQ(result, FileIoFailed);
    const Bytes output = ReadFile(Path("in.enc"));
    ASSERT_EQ(output.size(), limit);
    const Bytes expected = ExpectedFileOutput(input, TestKey, DirectionEncrypt);
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + Chunk, expected.begin()));
}

// --- Read failures ------------------------------------------------------------------------

// /proc/self/mem is a regular file whose read at offset 0 fails (nothing is mapped there), so
// it makes a read failure for root too; the link puts the output into our folder.
TEST_F(XxteaFileTest, FailedReadGivesZero) {
    fs::create_symlink("/proc/self/mem", Path("mem"));
    EXPECT_EQ(Transform(Path("mem"), DirectionEncrypt), FileIoFailed);
    EXPECT_TRUE(fs::is_empty(Path("mem.enc")));
}

}  // namespace
