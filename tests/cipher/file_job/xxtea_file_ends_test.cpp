// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Every way into and out of a job goes through the one engine, with the same refusals and the
// same access: a table of output kinds against ways in (a named file, standard input from a
// file, standard input from a pipe), then who may read what each way writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cipher/file_job/file_test_support.h"
#include "tests/test_random.h"

namespace fs = std::filesystem;

namespace {

enum class Way { NamedFile, StdinFile, StdinPipe };

const char* NameOf(Way way) {
    switch (way) {
        case Way::NamedFile:
            return "named file";
        case Way::StdinFile:
            return "standard input from a file";
        case Way::StdinPipe:
            return "standard input from a pipe";
    }
    return "";
}

// Small enough for a pipe's buffer, so that a pipe can be filled before the job runs and what
// the job left unread can be counted afterwards.
constexpr size_t InputBytes = Chunk + 1001;

class FileEndsTest : public TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        TestRandom random;
        input_ = RandomBytes(InputBytes, random.rng);
        MakeFile("in", input_);
    }

    // The job's input the given way; a pipe already holds the whole input and is closed for
    // writing. Closed when the test ends.
    struct Input {
        FileJobEnds ends;
        std::string name;
        int fd = -1;
        ~Input() {
            if (fd >= 0) {
                close(fd);
            }
        }
    };
    void Open(Way way, Input& in) const {
        if (way == Way::NamedFile) {
            in.name = Path("in").string();
            in.ends.InputName = in.name;
            return;
        }
        if (way == Way::StdinFile) {
            in.fd = open(Path("in").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(in.fd, 0);
        } else {
            int fds[2];
            ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
            ASSERT_EQ(write(fds[1], input_.data(), input_.size()),
                      static_cast<ssize_t>(input_.size()));
            close(fds[1]);
            in.fd = fds[0];
        }
        in.ends.InputFd = in.fd;
    }

    // How many input bytes the job left unread: all of them when it refused in time.
    static size_t Unread(Way way, const Input& in) {
        if (way == Way::NamedFile) {
            return InputBytes;  // the job's own descriptor is gone; a refusal never reads
        }
        if (way == Way::StdinFile) {
            return InputBytes - static_cast<size_t>(lseek(in.fd, 0, SEEK_CUR));
        }
        size_t left = 0;
        char buffer[4096];
        for (ssize_t got; (got = read(in.fd, buffer, sizeof buffer)) > 0;) {
            left += static_cast<size_t>(got);
        }
        return left;
    }

    Bytes input_;
};

// What a row expects: done with the output's bytes at `output`, or refused with a step.
struct Expect {
    int32_t result;
    FileStep step = FileStep::None;
    int error = 0;
};

enum class Made { Nothing, OldOutput, Folder, LinkToInput };

TEST_F(FileEndsTest, EachOutputKindFromEachWayIn) {
    struct Row {
        const char* name;
        Made prepare;        // what is there before the job
        std::string output;  // the name given; "" for the default name
        bool replace;
        Expect expect;
        bool pipeAlike = true;  // false: a pipe input has no such row (it is no file)
    };
    const Row rows[] = {
        {"a new output", Made::Nothing, "out", false, {FileDone}},
        {"an existing output, kept",
         Made::OldOutput,
         "out",
         false,
         {FileOpenFailed, FileStep::OutputExists, EEXIST}},
        {"an existing output, replaced", Made::OldOutput, "out", true, {FileDone}},
        {"a folder", Made::Folder, "dir", true, {FileOpenFailed, FileStep::CreateOutput, EISDIR}},
        {"a folder with a slash",
         Made::Nothing,
         "dir/",
         true,
         {FileOpenFailed, FileStep::CreateOutput, EISDIR}},
        // Below a folder that is not there: the name itself says it is a folder.
        {"a folder's own name, in a missing folder",
         Made::Nothing,
         "missing/.",
         true,
         {FileOpenFailed, FileStep::CreateOutput, EISDIR}},
        {"a folder's parent, in a missing folder",
         Made::Nothing,
         "missing/..",
         true,
         {FileOpenFailed, FileStep::CreateOutput, EISDIR}},
        {"the input itself",
         Made::Nothing,
         "in",
         true,
         {FileOpenFailed, FileStep::OutputIsInput, 0},
         false},
        {"a link to the input",
         Made::LinkToInput,
         "link",
         true,
         {FileOpenFailed, FileStep::OutputIsInput, 0},
         false},
    };
    const Bytes expected = ExpectedFileOutput(input_, TestKey, DirectionEncrypt);
    for (const Way way : {Way::NamedFile, Way::StdinFile, Way::StdinPipe}) {
        for (const Row& row : rows) {
            if (way == Way::StdinPipe && !row.pipeAlike) {
                continue;
            }
            SCOPED_TRACE(std::string(NameOf(way)) + ": " + row.name);
            for (const char* name : {"out", "dir", "link"}) {
                fs::remove(Path(name));
            }
            if (row.prepare == Made::OldOutput) {
                MakeFile("out", Bytes(3, 9));
            } else if (row.prepare == Made::Folder) {
                fs::create_directory(Path("dir"));
            } else if (row.prepare == Made::LinkToInput) {
                fs::create_symlink("in", Path("link"));
            }
            const Snapshot before = Take();
            Input in;
            Open(way, in);
            FileJobOptions options;
            const std::string output =
                row.output == "dir/" ? Path("dir").string() + "/" : Path(row.output).string();
            options.OutputName = output;
            options.Replace = row.replace;
            FileJobReport report;
            EXPECT_EQ(XxteaJob(in.ends, TestKey, DirectionEncrypt, {}, options, report),
                      row.expect.result);
            EXPECT_EQ(report.Step, row.expect.step);
            EXPECT_EQ(report.Error, row.expect.error) << std::strerror(report.Error);
            EXPECT_EQ(report.Output.View(), output);
            if (row.expect.result == FileDone) {
                EXPECT_EQ(ReadFile(output), expected);
                ExpectOnlyChanged(before, row.output);
            } else {
                EXPECT_EQ(Unread(way, in), InputBytes) << "the input was read";
                ExpectOnlyChanged(before);
            }
        }
    }
}

// Why the test cannot make device nodes of its own in its folder; empty when it can.
std::string WhyNoNodes(const fs::path& folder) {
    if (geteuid() != 0) {
        return "only root can make device nodes";
    }
    struct statvfs system;
    if (statvfs(folder.c_str(), &system) == 0 && (system.f_flag & ST_NODEV) != 0) {
        return "the test folder is on a nodev mount, where device nodes do not open";
    }
    // Root of a user namespace (a package build in an unshare chroot, a container) may not
    // make nodes: a null device of the test's own tells.
    const fs::path probe = folder / "node-probe";
    if (mknod(probe.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        return std::string("device nodes cannot be made here (") + std::strerror(errno) +
               "), as in a user namespace";
    }
    unlink(probe.c_str());
    return {};
}

// A block device number that no driver serves: a major of those kept for local use
// (240 to 254) that /proc/devices does not list, so that opening it can only fail.
std::optional<dev_t> UnservedBlockDevice() {
    std::ifstream list("/proc/devices");
    std::set<unsigned> used;
    for (std::string line; std::getline(list, line);) {
        unsigned major = 0;
        if (std::sscanf(line.c_str(), "%u", &major) == 1) {
            used.insert(major);
        }
    }
    for (unsigned major = 240; major <= 254; ++major) {
        if (used.count(major) == 0) {
            return makedev(major, 0);
        }
    }
    return std::nullopt;
}

// A FIFO or character device named by the caller is written through, as a shell's redirection
// would: it stays what it is, and a FIFO's reader gets the output. The character device is a
// null device of the test's own (1:3), never the machine's.
TEST_F(FileEndsTest, AFifoOrDeviceNamedIsWrittenThrough) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    const std::string whyNoNodes = WhyNoNodes(dir_);
    std::vector<std::string> outputs = {Path("fifo").string()};
    if (whyNoNodes.empty()) {
        ASSERT_EQ(mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        outputs.push_back(Path("null").string());
    }
    const Bytes expected = ExpectedFileOutput(input_, TestKey, DirectionEncrypt);
    for (const Way way : {Way::NamedFile, Way::StdinFile, Way::StdinPipe}) {
        SCOPED_TRACE(NameOf(way));
        Bytes received;
        std::thread reader([&] { received = ReadFile(Path("fifo")); });
        for (const std::string& output : outputs) {
            Input in;
            Open(way, in);
            FileJobOptions options;
            options.OutputName = output;
            options.Replace = false;  // nothing is replaced: it is written into
            FileJobReport report;
            EXPECT_EQ(XxteaJob(in.ends, TestKey, DirectionEncrypt, {}, options, report), FileDone)
                << output << ": " << FileJobFailureText(report, "in", output);
        }
        reader.join();
        EXPECT_EQ(received, expected);
        EXPECT_EQ(Describe(Path("fifo")), "fifo");
        if (whyNoNodes.empty()) {
            struct stat null;
            ASSERT_EQ(lstat(Path("null").c_str(), &null), 0);
            EXPECT_TRUE(S_ISCHR(null.st_mode));
        }
    }
    EXPECT_EQ(Take().size(), outputs.size() + 1) << "in and the outputs, nothing more";
    if (!whyNoNodes.empty()) {
        GTEST_SKIP() << "the FIFO was tried, a character device not: " << whyNoNodes;
    }
}

// Only a name the caller gave is written through: a FIFO at the default name is replaced as a
// whole and its reader gets nothing. A block device (one of the test's own, that no driver
// serves) or a socket is never written.
TEST_F(FileEndsTest, AFifoAtTheDefaultNameIsReplacedAndOtherDevicesRefused) {
    ASSERT_EQ(mkfifo(Path("in.enc").c_str(), 0600), 0);
    const int reader = open(Path("in.enc").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    FileJobReport report;
    const std::string name = Path("in").string();
    EXPECT_EQ(XxteaJob({name}, TestKey, DirectionEncrypt, {}, {}, report), FileDone);
    EXPECT_EQ(ReadFile(Path("in.enc")), ExpectedFileOutput(input_, TestKey, DirectionEncrypt));
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0) << "the FIFO's reader got data";
    close(reader);

    std::string whyNot = WhyNoNodes(dir_);
    const std::optional<dev_t> unserved = UnservedBlockDevice();
    if (whyNot.empty() && !unserved) {
        whyNot = "every major from 240 to 254 is in use";
    }
    if (!whyNot.empty()) {
        GTEST_SKIP() << "no block device of the test's own: " << whyNot;
    }
    const std::string block = Path("block").string();
    ASSERT_EQ(mknod(block.c_str(), S_IFBLK | 0600, *unserved), 0);
    for (const bool replace : {false, true}) {
        FileJobOptions options;
        options.OutputName = block;
        options.Replace = replace;
        EXPECT_EQ(XxteaJob({name}, TestKey, DirectionEncrypt, {}, options, report), FileOpenFailed);
        EXPECT_EQ(report.Step, FileStep::OutputNotWritable);
        struct stat node;
        ASSERT_EQ(lstat(block.c_str(), &node), 0);
        EXPECT_TRUE(S_ISBLK(node.st_mode) && node.st_rdev == *unserved) << "the node was replaced";
    }
}

// A name that leads to a descriptor of the program is that descriptor, written as it is, as a
// shell's redirection does: never replaced, whether replacing is allowed or not; the output
// that is the input and a descriptor not open for writing are refused before a byte is read.
TEST_F(FileEndsTest, NamesOfTheProgramsDescriptorsAreWrittenThrough) {
    const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    const std::string n = std::to_string(out);
    fs::create_symlink("/dev/fd/" + n, Path("to-fd"));
    fs::create_symlink("/proc/self/fd/" + n, Path("to-proc"));
    fs::create_symlink("to-fd", Path("to-link"));
    const Bytes expected = ExpectedFileOutput(input_, TestKey, DirectionEncrypt);
    const std::string names[] = {
        "/dev/fd/" + n,
        "/proc/self/fd/" + n,
        "/proc/" + std::to_string(getpid()) + "/fd/" + n,
        "//dev//fd/./" + n,
        Path("to-fd").string(),
        Path("to-proc").string(),
        Path("to-link").string(),
    };
    for (const std::string& name : names) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(name + (replace ? ", replacing" : ""));
            ASSERT_EQ(ftruncate(out, 0), 0);
            ASSERT_EQ(lseek(out, 0, SEEK_SET), 0);
            const Snapshot before = Take();
            FileJobOptions options;
            options.OutputName = name;
            options.Replace = replace;
            FileJobReport report;
            EXPECT_EQ(
                XxteaJob({Path("in").string()}, TestKey, DirectionEncrypt, {}, options, report),
                FileDone)
                << FileJobFailureText(report, "in", name);
            EXPECT_EQ(ReadFile(Path("out")), expected);
            ExpectOnlyChanged(before, "out");
        }
    }
    close(out);

    const int readOnly = open(Path("in").c_str(), O_RDONLY | O_CLOEXEC);
    const int appending = open(Path("in").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(appending, 0);
    const struct {
        std::string name;
        FileStep step;
        int error;
    } refused[] = {
        {"/dev/fd/" + std::to_string(readOnly), FileStep::DescriptorNotWritable, EBADF},
        {"/proc/self/fd/" + std::to_string(readOnly), FileStep::DescriptorNotWritable, EBADF},
        {"/dev/fd/999", FileStep::DescriptorNotWritable, EBADF},           // not open
        {Path("to-fd").string(), FileStep::DescriptorNotWritable, EBADF},  // `out`, now closed
        {"/dev/fd/" + std::to_string(appending), FileStep::OutputIsInput, 0},
    };
    for (const auto& row : refused) {
        for (const Way way : {Way::NamedFile, Way::StdinFile}) {
            SCOPED_TRACE(row.name + ", " + NameOf(way));
            Input in;
            Open(way, in);
            const Snapshot before = Take();
            FileJobOptions options;
            options.OutputName = row.name;
            options.Replace = true;
            FileJobReport report;
            EXPECT_EQ(XxteaJob(in.ends, TestKey, DirectionEncrypt, {}, options, report),
                      FileOpenFailed);
            EXPECT_EQ(report.Step, row.step);
            EXPECT_EQ(report.Error, row.error);
            EXPECT_EQ(Unread(way, in), InputBytes) << "the input was read";
            ExpectOnlyChanged(before);
        }
    }
    FileJobReport unwritable;
    unwritable.Step = FileStep::DescriptorNotWritable;
    unwritable.Error = EBADF;
    EXPECT_EQ(FileJobFailureText(unwritable, "in", "/dev/fd/9"),
              "cannot write to '/dev/fd/9': Bad file descriptor");
    close(readOnly);
    close(appending);
}

// A link in a folder of one's own to another user's FIFO in a shared folder is refused as that
// FIFO named directly is: the node and the folder that holds it decide, not the link.
TEST_F(FileEndsTest, ALinkOfOnesOwnToAnotherUsersFifoIsRefused) {
    if (!CanBecomeOthers()) {
        GTEST_SKIP() << "only root can give a FIFO to another user";
    }
    const fs::path shared = Path("sticky");
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string fifo = (shared / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(chown(fifo.c_str(), 12345, 12345), 0);
    fs::create_symlink(fifo, Path("mylink"));
    fs::create_symlink("mylink", Path("mylink2"));
    fs::create_symlink(fifo, shared / "mylink");  // one's own link beside it
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    for (const fs::path& link : {Path("mylink"), Path("mylink2"), shared / "mylink"}) {
        SCOPED_TRACE(link.string());
        FileJobOptions options;
        options.OutputName = link.native();
        FileJobReport report;
        EXPECT_EQ(XxteaJob({Path("in").string()}, TestKey, DirectionEncrypt, {}, options, report),
                  FileOpenFailed);
        EXPECT_EQ(report.Step, FileStep::OthersOutputInSharedFolder);
        EXPECT_TRUE(fs::is_symlink(link)) << Describe(link);
    }
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0) << "the FIFO's reader got data";
    close(reader);
}

// Replacing a link to a regular file: the new output's read and write bits are at most those
// of the file the link led to, as they are for that file replaced itself.
TEST_F(FileEndsTest, AReplacedLinkNarrowsTheOutputToItsTarget) {
    ASSERT_EQ(chmod(Path("in").c_str(), 0644), 0);
    const struct {
        mode_t target;
        mode_t expected;
    } rows[] = {{0600, 0600}, {0640, 0640}, {0666, 0644}, {0400, 0400}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        fs::remove(Path("target"));
        fs::remove(Path("in.enc"));
        MakeFile("target", Bytes(5, 1));
        ASSERT_EQ(chmod(Path("target").c_str(), row.target), 0);
        fs::create_symlink("target", Path("in.enc"));
        FileJobReport report;
        EXPECT_EQ(XxteaJob({Path("in").string()}, TestKey, DirectionEncrypt, {}, {}, report),
                  FileDone);
        struct stat output;
        ASSERT_EQ(lstat(Path("in.enc").c_str(), &output), 0);
        EXPECT_TRUE(S_ISREG(output.st_mode));
        EXPECT_EQ(output.st_mode & 07777, row.expected);
        EXPECT_EQ(ReadFile(Path("target")), Bytes(5, 1)) << "written through the link";
    }
}

// Another user's FIFO in a folder everyone may write to, sticky or not, is perhaps a trap: it
// is refused, and gets nothing.
TEST_F(FileEndsTest, AnotherUsersFifoInASharedFolderIsRefused) {
    if (!CanBecomeOthers()) {
        GTEST_SKIP() << "only root can give a FIFO to another user";
    }
    for (const mode_t folderMode : {01777, 0777}) {
        SCOPED_TRACE(folderMode == 01777 ? "a sticky folder" : "a folder without the sticky bit");
        const fs::path shared = Path(folderMode == 01777 ? "sticky" : "shared");
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), folderMode), 0);
        const std::string fifo = (shared / "fifo").string();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        ASSERT_EQ(chown(fifo.c_str(), 12345, 12345), 0);
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        FileJobOptions options;
        options.OutputName = fifo;
        FileJobReport report;
        const std::string name = Path("in").string();
        EXPECT_EQ(XxteaJob({name}, TestKey, DirectionEncrypt, {}, options, report), FileOpenFailed);
        EXPECT_EQ(report.Step, FileStep::OthersOutputInSharedFolder);
        EXPECT_EQ(FileJobFailureText(report, name, fifo),
                  "cannot write to '" + fifo + "': it belongs to another user and folder '" +
                      shared.string() + "' is open to everyone");
        char byte;
        EXPECT_EQ(read(reader, &byte, 1), 0) << "the FIFO's reader got data";
        close(reader);
        EXPECT_EQ(Describe(fifo), "fifo");
    }
}

// Standard output that is the input (a shell's >> onto it) is refused before a byte is read:
// the job would read its own output until the disk is full.
TEST_F(FileEndsTest, StandardOutputThatIsTheInputIsRefused) {
    for (const Way way : {Way::NamedFile, Way::StdinFile}) {
        SCOPED_TRACE(NameOf(way));
        const int out = open(Path("in").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(out, 0);
        Input in;
        Open(way, in);
        in.ends.OutputFd = out;
        FileJobReport report;
        EXPECT_EQ(XxteaJob(in.ends, TestKey, DirectionEncrypt, {}, {}, report), FileOpenFailed);
        close(out);
        EXPECT_EQ(report.Step, FileStep::OutputIsInput);
        EXPECT_EQ(FileJobFailureText(report, "in", ""), "standard output is the input file itself");
        EXPECT_EQ(ReadFile(Path("in")), input_);
    }
}

// A file system that cannot say a file's size (/proc, /sys) still gives its data.
TEST_F(FileEndsTest, AFileThatReportsNoSizeIsReadToItsEnd) {
    struct stat info;
    ASSERT_EQ(stat("/proc/self/status", &info), 0);
    ASSERT_EQ(info.st_size, 0) << "the test needs a file that reports no size";
    FileJobOptions options;
    const std::string output = Path("status.enc").string();
    options.OutputName = output;
    FileJobReport report;
    EXPECT_EQ(XxteaJob({"/proc/self/status"}, TestKey, DirectionEncrypt, {}, options, report),
              FileDone);
    EXPECT_GT(report.InputBytes, 0u);
    EXPECT_GT(ReadFile(Path("status.enc")).size(), 100u);
}

// Who may read the output, for each way in: a file's access is copied, a pipe's plaintext
// stays private, and a replaced output's bits are never widened.
TEST_F(FileEndsTest, TheOutputsAccessByWayIn) {
    const mode_t savedMask = umask(022);
    struct Row {
        const char* name;
        mode_t inputMode;
        int32_t direction;
        std::optional<mode_t> oldOutput;  // the bits of an output that is replaced
        mode_t fromFile;                  // the output's bits when the input is a file
        mode_t fromPipe;
    };
    const Row rows[] = {
        {"a private input, decrypted", 0600, DirectionDecrypt, {}, 0600, 0600},
        {"a private input, encrypted", 0600, DirectionEncrypt, {}, 0600, 0644},
        {"a group's input", 0640, DirectionDecrypt, {}, 0640, 0600},
        {"an open input over a private output", 0644, DirectionEncrypt, 0600, 0600, 0600},
        {"an executable over a private output", 0755, DirectionDecrypt, 0600, 0711, 0600},
    };
    for (const Way way : {Way::NamedFile, Way::StdinFile, Way::StdinPipe}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(NameOf(way)) + ": " + row.name);
            ASSERT_EQ(chmod(Path("in").c_str(), row.inputMode), 0);
            fs::remove(Path("out"));
            if (row.oldOutput) {
                MakeFile("out", Bytes(3, 9));
                ASSERT_EQ(chmod(Path("out").c_str(), *row.oldOutput), 0);
            }
            Input in;
            Open(way, in);
            FileJobOptions options;
            const std::string output = Path("out").string();
            options.OutputName = output;
            FileJobReport report;
            ASSERT_EQ(XxteaJob(in.ends, TestKey, row.direction, {}, options, report), FileDone)
                << FileJobFailureText(report, "in", options.OutputName);
            struct stat info;
            ASSERT_EQ(stat(Path("out").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, way == Way::StdinPipe ? row.fromPipe : row.fromFile);
        }
    }
    umask(savedMask);
}

// A file's ACL and group travel with a stream from that file as with the named file.
TEST_F(FileEndsTest, AFilesAclAndGroupGoWithItsStream) {
    const TestAcl acl = {
        {ACL_USER_OBJ, 6}, {ACL_USER, 4, 12345}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}};
    if (const int refused = SetAcl(Path("in"), acl); refused != 0) {
        GTEST_SKIP() << "this file system keeps no ACL: " << std::strerror(refused);
    }
    struct stat inputInfo;
    ASSERT_EQ(stat(Path("in").c_str(), &inputInfo), 0);
    Input in;
    Open(Way::StdinFile, in);
    FileJobOptions options;
    const std::string output = Path("out").string();
    options.OutputName = output;
    FileJobReport report;
    ASSERT_EQ(XxteaJob(in.ends, TestKey, DirectionDecrypt, {}, options, report), FileDone);
    EXPECT_EQ(GetAcl(Path("out")), acl);
    struct stat outputInfo;
    ASSERT_EQ(stat(Path("out").c_str(), &outputInfo), 0);
    EXPECT_EQ(outputInfo.st_gid, inputInfo.st_gid);
}

}  // namespace
