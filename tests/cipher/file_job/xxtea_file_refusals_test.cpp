// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// What the file job refuses before it reads a byte: inputs that are not regular files,
// outputs that cannot be made or named, and output names that lead back to the input. Each
// gives -1 with the step and the system's reason, and leaves the folder exactly as it was.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "cipher/xxtea.h"
#include "tests/cipher/file_job/file_test_support.h"

namespace fs = std::filesystem;

namespace {

class FileRefusalTest : public TempFolderTest {
  protected:
    // Runs every way and both directions where given; each must refuse alike.
    void ExpectRefused(const fs::path& input, int32_t direction, FileStep step, int error) {
        for (const JobWay& way : JobWays) {
            SCOPED_TRACE(way.name);
            const Snapshot before = Take();
            FileJobReport report;
            EXPECT_EQ(RunJob(input, direction, way, report), FileOpenFailed);
            EXPECT_EQ(report.Step, step);
            EXPECT_EQ(report.Error, error) << std::strerror(report.Error);
            ExpectOnlyChanged(before);
        }
    }
};

// --- Inputs -------------------------------------------------------------------------------

TEST_F(FileRefusalTest, InputThatIsNotAnExistingRegularFile) {
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);  // opening it must not wait for a writer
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
    struct Case {
        const char* name;
        int error;  // 0: it opens, but is no regular file
    };
    const Case cases[] = {
        {"missing", ENOENT}, {"dangling", ENOENT}, {"loop", ELOOP}, {"folder", 0}, {"to-folder", 0},
        {"fifo", 0},         {"socket", ENXIO},    {"null", 0},     {"zero", 0},
    };
    for (const Case& c : cases) {
        for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            SCOPED_TRACE(std::string(c.name) + (direction == DirectionEncrypt ? " enc" : " dec"));
            ExpectRefused(Path(c.name), direction, FileStep::OpenInput, c.error);
        }
    }
    FileJobReport report;
    EXPECT_EQ(XxteaFileJob("", TestKey, DirectionEncrypt, {}, report), FileOpenFailed);
    EXPECT_EQ(report.Step, FileStep::OpenInput);
    EXPECT_EQ(XxteaFile(nullptr, TestKey, DirectionEncrypt), FileOpenFailed);
    EXPECT_FALSE(fs::exists(".enc"));
}

// --- Outputs ------------------------------------------------------------------------------

// A folder of the output's name cannot be replaced by a file; it stays with what it holds.
TEST_F(FileRefusalTest, OutputNameThatIsAFolder) {
    MakeFile("a", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    fs::create_directory(Path("a.dec"));
    MakeFile("a.dec/inside", {7});
    MakeFile("d.enc", {5});
    fs::create_directory(Path("d.enc.dec"));
    ExpectRefused(Path("a"), DirectionDecrypt, FileStep::CreateOutput, EISDIR);
    ExpectRefused(Path("d.enc"), DirectionDecrypt, FileStep::CreateOutput, EISDIR);
}

TEST_F(FileRefusalTest, OutputInAFolderWithoutWritePermission) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may create files in a read-only folder; the outside-fault tests "
                        "try it as another user";
    }
    MakeFile("in", {1, 2, 3});
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectRefused(Path("in"), DirectionEncrypt, FileStep::CreateInFolder, EACCES);
    fs::permissions(dir_, fs::perms::owner_all);
}

// A name component may be NAME_MAX bytes, counted in bytes; the whole output path must fit a
// PATH_MAX buffer with its zero. Both sides of each edge, with the input itself valid.
TEST_F(FileRefusalTest, OutputNamesBeyondTheLimits) {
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
        if (c.result == FileDone) {
            EXPECT_EQ(XxteaFile(Path(c.name).c_str(), TestKey, DirectionEncrypt), FileDone);
        } else {
            ExpectRefused(Path(c.name), DirectionEncrypt, FileStep::CreateOutput, ENAMETOOLONG);
        }
        fs::remove_all(dir_);
        fs::create_directory(dir_);
    }

    // The same file, reached through enough "./" to give the path the wanted length.
    MakeFile("in", {1, 2, 3, 4, 5, 6, 7, 8});
    const auto pathOfLength = [this](size_t length) {
        const std::string folder = dir_.string() + "/";
        std::string path = folder;
        const size_t fill = length - folder.size() - 2;
        if (fill % 2 != 0) {
            path += "/";
        }
        for (size_t i = 0; i < fill / 2; ++i) {
            path += "./";
        }
        return path + "in";
    };
    for (const size_t length : {size_t{PATH_MAX - 4}, size_t{PATH_MAX - 1}}) {
        SCOPED_TRACE(length);
        ExpectRefused(pathOfLength(length), DirectionEncrypt, FileStep::CreateOutput, ENAMETOOLONG);
    }
    EXPECT_EQ(XxteaFile(pathOfLength(PATH_MAX - 1 - 4).c_str(), TestKey, DirectionEncrypt),
              FileDone);
    EXPECT_TRUE(fs::exists(Path("in.enc")));
}

// --- Output names that lead back to the input ----------------------------------------------

// Replacing such a name would take the input's name from the user; each is refused, and the
// input keeps its bytes.
TEST_F(FileRefusalTest, OutputThatResolvesToTheInput) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    fs::create_directory(Path("real"));
    fs::create_symlink("real", Path("alias"));
    MakeFile("real/x", input);
    fs::create_symlink("x", Path("real/y"));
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
        {"input is a link to its own output name", "real/z", "real/z.enc", Case::HardLink, ""},
    };
    fs::create_symlink("z.enc", Path("real/z"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Case::Symlink) {
            fs::create_symlink(c.target, Path(c.output));
        } else {
            fs::create_hard_link(Path("real/x"), Path(c.output));
        }
        const int32_t direction =
            std::string(c.output).ends_with(".enc") ? DirectionEncrypt : DirectionDecrypt;
        ExpectRefused(Path(c.input), direction, FileStep::OutputIsInput, 0);
        EXPECT_EQ(ReadFile(Path("real/x")), input);
        fs::remove(Path(c.output));
    }
    // Through the folder link to a name that is free, the output is made beside the input.
    const Snapshot before = Take();
    EXPECT_EQ(XxteaFile(Path("alias/x").c_str(), TestKey, DirectionEncrypt), FileDone);
    EXPECT_EQ(ReadFile(Path("real/x.enc")), ExpectedFileOutput(input, TestKey, DirectionEncrypt));
    ExpectOnlyChanged(before, "real/x.enc");
}

// Another process flips the output name between absent and a link to the input while jobs
// run. Whatever it wins, the input is only read and its name is never replaced.
TEST_F(FileRefusalTest, ARaceOnTheOutputNameCannotHarmTheInput) {
    const Bytes input(3 * Chunk + 7, 0x61);
    MakeFile("x", input);
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        while (!done) {
            // A link that cannot be made (the name still exists) is part of the race.
            [[maybe_unused]] const int linked = symlink("x", Path("x.enc").c_str());
            unlink(Path("x.enc").c_str());
        }
    });
    int results[2] = {0, 0};
    for (int i = 0; i < 2000; ++i) {
        const int32_t result = XxteaFile(Path("x").c_str(), TestKey, DirectionEncrypt);
        EXPECT_TRUE(result == FileDone || result == FileOpenFailed) << result;
        ++results[result == FileDone ? 0 : 1];
    }
    done = true;
    flipper.join();
    EXPECT_EQ(ReadFile(Path("x")), input);
    EXPECT_EQ(fs::symlink_status(Path("x")).type(), fs::file_type::regular);
    fs::remove(Path("x.enc"));
    EXPECT_EQ(Take().size(), 1u) << "no temporary file left";
    RecordProperty("committed", results[0]);
    RecordProperty("refused", results[1]);
}

// --- How a failure is said ----------------------------------------------------------------

TEST(FileJobFailureTextTest, NamesTheFileAndTheSystemsReason) {
    struct Case {
        FileStep step;
        int error;
        const char* input;
        const char* text;
    };
    const Case cases[] = {
        {FileStep::None, 0, "a", ""},
        {FileStep::OpenInput, 0, "", "no file named"},
        {FileStep::OpenInput, ENOENT, "a", "cannot open 'a': No such file or directory"},
        {FileStep::OpenInput, 0, "a", "'a' is not a regular file"},
        {FileStep::CreateOutput, EACCES, "a", "cannot create 'a.enc': Permission denied"},
        {FileStep::OutputIsInput, 0, "a", "'a.enc' is the input file itself"},
        {FileStep::Read, EIO, "a", "cannot read 'a': Input/output error"},
        {FileStep::Write, ENOSPC, "a", "cannot write 'a.enc': No space left on device"},
        {FileStep::InputChanged, 0, "a", "'a' changed while it was read; try again"},
        {FileStep::Commit, EXDEV, "a", "cannot save 'a.enc': Invalid cross-device link"},
        {FileStep::Cancelled, 0, "a", "cancelled"},
        {FileStep::OutputExists, EEXIST, "a", "'a.enc' already exists"},
        {FileStep::CreateInFolder, EACCES, "a",
         "cannot create a file in folder '.': Permission denied"},
        {FileStep::OutputOfAnotherUser, EPERM, "a",
         "cannot replace 'a.enc': it belongs to another user and folder '.' is sticky"},
        {FileStep::AppendOnlyFolder, EPERM, "a",
         "cannot replace 'a.enc': folder '.' is append-only"},
        {FileStep::OutputOpenToEveryone, 0, "a",
         "'.' is on a file system that lets every user read 'a.enc'; decrypt it elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FileJobReport report;
        report.Step = c.step;
        report.Error = c.error;
        EXPECT_EQ(FileJobFailureText(report, c.input, "a.enc"), c.text);
    }
    // The folder as the output's path names it.
    FileJobReport report;
    report.Step = FileStep::CreateInFolder;
    report.Error = EROFS;
    EXPECT_EQ(FileJobFailureText(report, "/m/d/a", "/m/d/a.enc"),
              "cannot create a file in folder '/m/d': Read-only file system");
    EXPECT_EQ(FileJobFailureText(report, "/a", "/a.enc"),
              "cannot create a file in folder '/': Read-only file system");
}

}  // namespace
