// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file job on file systems that lack what it relies on elsewhere, each mounted by the test
// on an image of its own: exFAT through FUSE (exfat-fuse: no unnamed files, no hard links,
// no rename flags, every file open to every user), FAT (the kernel's vfat on a loop device
// where it has one, else fusefat, which has no fchmod at all), fusefat for every user, and
// tmpfs beside them. FUSE mounts the image file itself: no device but /dev/fuse. Mounting needs
// root and the tools; each test skips, saying why, where that is impossible.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "cipher/file_job/file_job.h"
#include "cipher/xxtea.h"
#include "tests/cipher/file_job/file_test_support.h"
#include "tests/test_random.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Tmpfs, Exfat, Fat, Fusefat };

struct MountCase {
    const char* name;
    Kind kind;
    bool noPermissionBits;  // chmod changes nothing: the mount decides who may read
    bool keepsOwners;
    const char* options = nullptr;  // the mount's options, where not the defaults
    // Another user may write in its root folder: every file shows 0777, or the kernel checks
    // no modes at all (allow_other without default_permissions).
    bool othersWrite = false;
    bool modesUnchecked = false;  // allow_other without default_permissions
};

void PrintTo(const MountCase& mountCase, std::ostream* out) {
    *out << mountCase.name;
}

const MountCase MountCases[] = {
    {"tmpfs", Kind::Tmpfs, false, true},
    {"exfat", Kind::Exfat, true, false, nullptr, true},
    // Mounted for one group: every file shows 0750 and that group, which reads them all.
    {"exfat_for_a_group", Kind::Exfat, true, false, "umask=027,gid=4242"},
    // fusefat mounted by root shows its files as root's alone (0700), the kernel's vfat as
    // the mount's umask gives them (0755 by default): every user may read them.
    {"fat", Kind::Fat, true, false},
    // Every user may do anything there, whatever the 0700 it shows.
    {"fusefat_for_everyone", Kind::Fusefat, true, false, "allow_other", true, true},
};

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool KernelHas(const char* fileSystem) {
    std::ifstream list("/proc/filesystems");
    std::string line;
    while (std::getline(list, line)) {
        if (line.substr(line.find('\t') + 1) == fileSystem) {
            return true;
        }
    }
    return false;
}

// What a command printed on its standard output, its last newline taken off; empty when it
// failed.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            text += buffer;
        }
        if (pclose(pipe) != 0) {
            text.clear();
        }
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// A child process that lives until it is killed: its pid is a live process's.
class LiveProcess {
  public:
    LiveProcess() : pid_(fork()) {
        if (pid_ == 0) {
            pause();
            _exit(0);
        }
    }
    ~LiveProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_;
};

// The pid of a process that has ended and been reaped.
pid_t EndedPid() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// The test's folder (Path, MakeFile, Take) is the root of the mounted file system; `host_` is
// a folder on the file system the tests run on.
class MountedFolderTest : public TempFolderTest, public ::testing::WithParamInterface<MountCase> {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        host_ = dir_;
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a file system needs root";
        }
        const fs::path mountPoint = host_ / "mnt";
        fs::create_directory(mountPoint);
        const std::string image = (host_ / "image").string();
        const std::string target = mountPoint.string();
        switch (GetParam().kind) {
            case Kind::Tmpfs:
                if (mount("xxtea-test", target.c_str(), "tmpfs", 0, "size=64m,mode=0755") != 0) {
                    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
                }
                break;
            case Kind::Exfat:
                MountExfat(image, target);
                break;
            case Kind::Fat:
            case Kind::Fusefat:
                MountFat(image, target);
                break;
        }
        if (IsSkipped()) {
            return;
        }
        mounted_ = true;
        struct statfs host;
        struct statfs mounted;
        ASSERT_EQ(statfs(host_.c_str(), &host), 0);
        ASSERT_EQ(statfs(target.c_str(), &mounted), 0);
        ASSERT_NE(mounted.f_type, host.f_type) << "nothing was mounted on " << target;
        dir_ = mountPoint;
    }

    void TearDown() override {
        if (mounted_) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(dir_, ignored)) {
                fs::remove_all(entry.path(), ignored);
            }
            // A FUSE daemon may still hold the mount for a moment after the last close.
            int attempts = 0;
            while (umount2(dir_.c_str(), 0) != 0 && errno == EBUSY && ++attempts < 50) {
                usleep(100'000);
            }
            if (attempts == 50) {
                ADD_FAILURE() << "the mount stayed busy";
                umount2(dir_.c_str(), MNT_DETACH);
            }
        }
        if (!loop_.empty() && std::system(("losetup -d " + loop_).c_str()) != 0) {
            ADD_FAILURE() << "cannot detach " << loop_;
        }
        dir_ = host_;
        TempFolderTest::TearDown();
    }

    // exfat-fuse asks for a block device's mount; the preloaded library makes it a plain FUSE
    // mount of the image file.
    void MountExfat([[maybe_unused]] const std::string& image,
                    [[maybe_unused]] const std::string& target) {
#ifndef XXTEA_FUSE_IMAGE_MOUNT
        GTEST_SKIP() << "a cross build has no library to preload into the host's exfat-fuse";
#else
        if (!OnPath("mkfs.exfat") || !OnPath("mount.exfat-fuse")) {
            GTEST_SKIP() << "mkfs.exfat (exfatprogs) or mount.exfat-fuse (exfat-fuse) is "
                            "not installed";
        }
        MakeImage(image, "mkfs.exfat");
        Run(std::string("LD_PRELOAD='") + XXTEA_FUSE_IMAGE_MOUNT + "' mount.exfat-fuse " +
                Options() + image + " " + target,
            "mount.exfat-fuse");
#endif
    }

    // The kernel's vfat needs a loop device; fusefat mounts the image file.
    void MountFat(const std::string& image, const std::string& target) {
        if (!OnPath("mkfs.vfat")) {
            GTEST_SKIP() << "mkfs.vfat (dosfstools) is not installed";
        }
        const bool kernel = GetParam().kind == Kind::Fat && KernelHas("vfat");
        if (!kernel && !OnPath("fusefat")) {
            GTEST_SKIP() << (GetParam().kind == Kind::Fat ? "the kernel has no vfat and " : "")
                         << "fusefat is not installed";
        }
        MakeImage(image, "mkfs.vfat");
        if (!kernel) {
            Run("fusefat -o rw+" + std::string(GetParam().options != nullptr ? "," : "") +
                    (GetParam().options != nullptr ? GetParam().options : "") + " " + image + " " +
                    target,
                "fusefat");
            return;
        }
        if (!IsSkipped()) {
            loop_ = Output("losetup -f --show " + image);
            if (loop_.empty()) {
                GTEST_SKIP() << "no loop device for the image (losetup failed)";
            }
        }
        Run("mount -t vfat " + loop_ + " " + target, "mount -t vfat");
    }

    // A sparse image of 64 MiB with a new file system.
    void MakeImage(const std::string& image, const std::string& mkfs) {
        Run("truncate -s 64M " + image, "truncate");
        Run(mkfs + " " + image, mkfs);
    }

    std::string Options() const {
        return GetParam().options != nullptr ? std::string("-o ") + GetParam().options + " " : "";
    }

    // Whether a private plaintext is refused there: the mount lets every user read it.
    bool RefusesPlaintext() const {
        struct stat root;
        EXPECT_EQ(stat(dir_.c_str(), &root), 0);
        return GetParam().modesUnchecked ||
               (GetParam().noPermissionBits && (root.st_mode & 0077) != 0);
    }

    // Runs a command of the set-up; the test skips, naming it, when it fails.
    void Run(const std::string& command, const std::string& what) {
        if (IsSkipped()) {
            return;
        }
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
            GTEST_SKIP() << what << " failed: cannot mount a " << GetParam().name << " image";
        }
    }

    fs::path Host(const std::string& name) const {
        return host_ / name;
    }

    fs::path host_;

  private:
    std::string loop_;
    bool mounted_ = false;
};

std::string CaseName(const ::testing::TestParamInfo<MountCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, MountedFolderTest, ::testing::ValuesIn(MountCases), CaseName);

int32_t Encrypt(const fs::path& input, bool replace, FileJobReport& report,
                const fs::path& output = {}) {
    FileJobOptions options;
    options.Replace = replace;
    const std::string name = output.string();
    options.OutputName = name;
    return XxteaFileJob(input.string(), TestKey, DirectionEncrypt, {}, options, report);
}

// Without replacing, a new output gets its name and the bytes a job writes on the host's file
// system; an existing one is refused and kept byte for byte; replacing it works. No temporary
// file is left.
TEST_P(MountedFolderTest, ANewOutputIsWrittenAndAnExistingOneKeptUnlessReplaced) {
    TestRandom random;
    const Bytes input = RandomBytes(3 * Chunk + 5, random.rng);
    MakeFile("in", input);
    WriteFile(Host("in"), input);
    FileJobReport report;
    ASSERT_EQ(Encrypt(Host("in"), false, report), FileDone);
    const Bytes hostBytes = ReadFile(Host("in.enc"));

    const Snapshot before = Take();
    EXPECT_EQ(Encrypt(Path("in"), false, report), FileDone) << FileJobFailureText(report, "", "");
    EXPECT_TRUE(ReadFile(Path("in.enc")) == hostBytes) << "not the bytes of the host's job";
    ExpectOnlyChanged(before, "in.enc");

    MakeFile("in.enc", Bytes(3, 0xEE));
    const Snapshot existing = Take();
    EXPECT_EQ(Encrypt(Path("in"), false, report), FileOpenFailed);
    EXPECT_EQ(report.Step, FileStep::OutputExists);
    ExpectOnlyChanged(existing);

    EXPECT_EQ(Encrypt(Path("in"), true, report), FileDone);
    EXPECT_TRUE(ReadFile(Path("in.enc")) == hostBytes);
    ExpectOnlyChanged(existing, "in.enc");
}

// An output name as long as a name may be, of two-byte characters where the file system takes
// them (fusefat takes none): its temporary file's name is cut to fit, between characters
// (exFAT keeps names in UTF-16 and refuses a broken character).
TEST_P(MountedFolderTest, ATemporaryOfTheLongestOutputNameFits) {
    const int probe = open(Path("\xC3\xA9").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const char* character = probe >= 0 ? "\xC3\xA9" : "n";  // é
    if (probe >= 0) {
        close(probe);
        fs::remove(Path(character));
    }
    // The temporary's own part has a length of its own (the process id's digits): with one
    // byte more in front, one of the two names is cut inside a character if any is.
    for (const char* front : {"", "x"}) {
        std::string name = front;
        while (name.size() + std::strlen(character) + 4 <= NAME_MAX) {
            name += character;
        }
        SCOPED_TRACE(name.size());
        MakeFile(name, Bytes(Chunk + 3, 0x61));
        const Snapshot before = Take();
        FileJobReport report;
        EXPECT_EQ(Encrypt(Path(name), false, report), FileDone)
            << FileJobFailureText(report, "", "");
        ExpectOnlyChanged(before, name + ".enc");
        EXPECT_EQ(Take().size(), before.size() + 1);
    }
}

// A private input decrypted onto a file system that lets every user read: refused before a
// byte is written, from a file and from a stream, unless allowed; an encrypt goes on, since its
// output is ciphertext. Where the file system keeps the access, all go on.
TEST_P(MountedFolderTest, APrivatePlaintextIsNotWrittenWhereEveryUserMayReadIt) {
    TestRandom random;
    const Bytes plain = RandomBytes(2 * Chunk + 8, random.rng);
    const Bytes cipher = ExpectedFileOutput(plain, TestKey, DirectionEncrypt);
    WriteFile(Host("secret"), cipher);
    ASSERT_EQ(chmod(Host("secret").c_str(), 0600), 0);
    // fusefat's 0700 is root's alone: where the mount shows files to no one else, and the
    // kernel checks the modes, a plaintext may go there.
    const bool expectRefusal = RefusesPlaintext();

    const Snapshot before = Take();
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "from a stream" : "from a file");
        const int input = open(Host("secret").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        const std::string inputName = Host("secret").string();
        FileJobEnds ends;
        if (stream) {
            ends.InputFd = input;
        } else {
            ends.InputName = inputName;
        }
        const std::string output = Path("secret.dec").string();
        FileJobOptions options;
        options.OutputName = output;
        FileJobReport report;
        const int32_t result = XxteaJob(ends, TestKey, DirectionDecrypt, {}, options, report);
        close(input);
        if (expectRefusal) {
            EXPECT_EQ(result, FileOpenFailed);
            EXPECT_EQ(report.Step, FileStep::OutputOpenToEveryone);
            EXPECT_EQ(FileJobFailureText(report, "", "stick/secret.dec"),
                      "'stick' is on a file system that lets every user read "
                      "'stick/secret.dec'; decrypt it elsewhere");
            ExpectOnlyChanged(before);
        } else {
            EXPECT_EQ(result, FileDone) << FileJobFailureText(report, "", output);
            fs::remove(Path("secret.dec"));
        }
    }

    FileJobOptions allowed;
    const std::string output = Path("secret.dec").string();
    allowed.OutputName = output;
    allowed.AllowWiderAccess = true;
    FileJobReport report;
    EXPECT_EQ(XxteaFileJob(Host("secret").string(), TestKey, DirectionDecrypt, {}, allowed, report),
              FileDone);
    EXPECT_TRUE(ReadFile(Path("secret.dec")) == plain);

    WriteFile(Host("notes"), plain);
    ASSERT_EQ(chmod(Host("notes").c_str(), 0600), 0);
    EXPECT_EQ(Encrypt(Host("notes"), false, report, Path("notes.enc")), FileDone);
    EXPECT_TRUE(ReadFile(Path("notes.enc")) == cipher);

    // An input every user may read already: its plaintext exposes nothing more. Left out where
    // the mount gives every file a group of its own: the output cannot have the input's group,
    // so it is meant to have no group rights, and the group's read counts as wider access.
    if (GetParam().options != nullptr) {
        return;
    }
    ASSERT_EQ(chmod(Host("secret").c_str(), 0644), 0);
    const std::string open = Path("open.dec").string();
    FileJobOptions options;
    options.OutputName = open;
    EXPECT_EQ(XxteaFileJob(Host("secret").string(), TestKey, DirectionDecrypt, {}, options, report),
              FileDone);
}

// The command line: where the plaintext would be open to every user, exit status 1 and the
// reason, nothing written; -f writes it all the same. Elsewhere it is written without -f.
TEST_P(MountedFolderTest, TheCommandLineRefusesThePlaintextUnlessForced) {
#ifndef XXTEA_COMMAND_LINE
    GTEST_SKIP() << "a cross build's command line runs only under its emulator";
#else
    const bool expectRefusal = RefusesPlaintext();
    const Bytes plain(Chunk + 12, 0x5A);
    WriteFile(Host("secret"), ExpectedFileOutput(plain, TestKey, DirectionEncrypt));
    ASSERT_EQ(chmod(Host("secret").c_str(), 0600), 0);
    const std::string output = Path("secret.dec").string();
    const auto run = [&](bool force, std::string& messages) {
        const std::string command =
            std::string("XXTEA_WORKBENCH_KEY=9E3779B9,7F4A7C15,F39CC060,5CEDC834 '") +
            XXTEA_COMMAND_LINE + "' decrypt " + (force ? "-f " : "") + "'" +
            Host("secret").string() + "' -o '" + output + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        messages.clear();
        while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            messages += buffer;
        }
        const int status = pipe == nullptr ? -1 : pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const Snapshot before = Take();
    std::string messages;
    if (!expectRefusal) {
        EXPECT_EQ(run(false, messages), 0) << messages;
        EXPECT_TRUE(ReadFile(Path("secret.dec")) == plain);
        return;
    }
    EXPECT_EQ(run(false, messages), 1);
    EXPECT_EQ(messages, "xxtea-workbench: '" + dir_.string() +
                            "' is on a file system that lets every user read '" + output +
                            "'; decrypt it elsewhere, or use --force\n");
    ExpectOnlyChanged(before);
    EXPECT_EQ(run(true, messages), 0) << messages;
    EXPECT_TRUE(ReadFile(Path("secret.dec")) == plain);
#endif
}

// A job of another user (nobody) where the mount lets that user write: its output is written
// and named without replacing, as root's is, although exfat-fuse shows every file as root's,
// so that nobody can set no file's times and its reservation goes unmarked.
TEST_P(MountedFolderTest, AnotherUsersJobWritesWhereTheMountLetsIt) {
    if (!GetParam().othersWrite) {
        GTEST_SKIP() << "the mount lets no other user write in its folder";
    }
    ASSERT_EQ(chmod(host_.c_str(), 0755), 0) << "the way to the mount";
    const Bytes input(Chunk + 21, 0x4C);
    MakeFile("in", input);
    const Snapshot before = Take();
    const Identity nobody{65534, 65534, {}};
    const ChildOutcome<int32_t> outcome =
        InChild<int32_t>([&] { return Become(nobody); },
                         [&] {
                             FileJobReport report;
                             return Encrypt(Path("in"), false, report);
                         });
    ASSERT_TRUE(outcome.reported) << "status " << outcome.status;
    EXPECT_EQ(outcome.result, FileDone);
    ExpectOnlyChanged(before, "in.enc");
    EXPECT_TRUE(ReadFile(Path("in.enc")) == ExpectedFileOutput(input, TestKey, DirectionEncrypt));
}

// A job killed part-way (SIGKILL), from a file or a stream, leaves at most its temporary file,
// which the next job in the folder removes; the old output stays.
TEST_P(MountedFolderTest, WhatAKilledJobLeftIsGoneOnceAnotherJobRanInTheFolder) {
    TestRandom random;
    MakeFile("in", RandomBytes(2 * Mib + 5, random.rng));
    MakeFile("other", Bytes(100, 0x18));
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "a stream" : "a file");
        fs::remove(Path("other.enc"));
        MakeFile("in.enc", Bytes(3, 0xEE));
        const Snapshot before = Take();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const FileProgress killedPartWay = [](uint64_t done, uint64_t) {
                if (done > 0) {
                    raise(SIGKILL);
                }
                return true;
            };
            const std::string inputName = Path("in").string();
            const int input = open(inputName.c_str(), O_RDONLY | O_CLOEXEC);
            FileJobEnds ends{{}, input, -1};
            const std::string output = Path("in.enc").string();
            FileJobOptions options;
            options.OutputName = output;
            FileJobReport report;
            if (!stream) {
                ends = {inputName, -1, -1};
            }
            XxteaJob(ends, TestKey, DirectionEncrypt, killedPartWay, options, report);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        const size_t leftovers = GetParam().kind == Kind::Tmpfs ? 0 : 1;  // unnamed on tmpfs
        EXPECT_EQ(Take().size(), before.size() + leftovers) << "the killed job's temporary file";
        FileJobReport report;
        EXPECT_EQ(Encrypt(Path("other"), false, report), FileDone);
        ExpectOnlyChanged(before, "other.enc");
    }
}

// A file whose name looks like a temporary is removed only when a killed job of this user, in
// this boot and PID namespace, made it: one of a live process, of another user, of another
// system, or of a name not exactly of the form stays.
TEST_P(MountedFolderTest, OnlyALeftoverOfAnEndedProcessOfThisUserIsRemoved) {
    const int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // ".xxtea-PID-SYSTEM-RANDOM.NAME.tmp" as this process would name it, less the pid: each
    // plant has an output name of its own, since FAT and exFAT ignore case.
    const std::string prefix = ".xxtea-" + std::to_string(getpid()) + "-";
    const auto rest = [&](const std::string& output) {
        const std::string own = FileJobTemporaryName(folder, output);
        EXPECT_EQ(own.rfind(prefix, 0), 0u) << own;
        return own.substr(prefix.size());  // "SYSTEM-RANDOM.NAME.tmp"
    };
    const auto named = [](pid_t pid, const std::string& tail) {
        return ".xxtea-" + std::to_string(pid) + "-" + tail;
    };
    std::string otherSystem = rest("system");
    otherSystem[0] = otherSystem[0] == '0' ? '1' : '0';
    std::string capitals = rest("capitals");
    for (size_t i = 0; i < capitals.find('.'); ++i) {
        if (capitals[i] >= 'a' && capitals[i] <= 'f') {
            capitals[i] = static_cast<char>(capitals[i] - 'a' + 'A');
        }
    }
    const std::string unsuffixed = rest("suffix");
    const LiveProcess live;
    const pid_t ended = EndedPid();
    struct Plant {
        const char* what;
        std::string name;
        bool removed;
        bool otherOwner = false;
    };
    std::vector<Plant> plants = {
        {"of an ended process", named(ended, rest("ended")), true},
        {"of a live process", named(live.Pid(), rest("live")), false},
        {"of another boot or PID namespace", named(ended, otherSystem), false},
        {"in capitals", named(ended, capitals), false},
        {"with a leading zero", ".xxtea-0" + std::to_string(ended) + "-" + rest("zero"), false},
        {"without its suffix", named(ended, unsuffixed.substr(0, unsuffixed.size() - 4)), false},
    };
    if (GetParam().keepsOwners) {
        plants.push_back({"of another user", named(ended, rest("user")), false, true});
    }
    close(folder);
    for (const Plant& plant : plants) {
        MakeFile(plant.name, Bytes(10, 0x33));
        if (plant.otherOwner) {
            ASSERT_EQ(chown(Path(plant.name).c_str(), 4242, 4242), 0) << std::strerror(errno);
        }
    }
    MakeFile("other", Bytes(100, 0x18));
    const Snapshot before = Take();
    FileJobReport report;
    ASSERT_EQ(Encrypt(Path("other"), false, report), FileDone);
    Snapshot expected = before;
    Snapshot after = Take();
    after.erase("other.enc");
    for (const Plant& plant : plants) {
        SCOPED_TRACE(std::string(plant.what) + ": " + plant.name);
        EXPECT_EQ(after.count(plant.name), plant.removed ? 0u : 1u);
        if (plant.removed) {
            expected.erase(plant.name);
        }
    }
    EXPECT_EQ(after, expected);
}

}  // namespace
