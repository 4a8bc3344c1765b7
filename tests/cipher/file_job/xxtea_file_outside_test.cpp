// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Faults from outside the program, tried as a user and as an attacker would: inputs whose
// ACL or group shut readers out, setgid, sticky and append-only folders, folders one may not
// write, a process killed mid-job, the key left on the stack. Each row checks the result, the
// message, that the folder holds what it held before (plus the output on success), and that
// the output has no reader the input did not have.
//
// The tests run as root in CI: the rows about permissions then run the job as an unprivileged
// user in a child process, and ask the kernel who may read by opening the files as other
// users. Without root they cannot give files to other users and groups, and say so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "cipher/file_job/file_job.h"
#include "cipher/xxtea.h"
#include "tests/cipher/file_job/file_test_support.h"
#include "tests/test_random.h"

namespace fs = std::filesystem;

namespace {

// Ids no account of the machine should have.
constexpr gid_t FolderGroup = 60020;  // the setgid folder's group, as "users" is
constexpr gid_t UserGroup = 60010;    // a group the job's user is in
constexpr gid_t OtherGroup = 60011;   // a group the job's user is not in

// The unprivileged user jobs run as: nobody, also in UserGroup.
const Identity JobUser{65534, 65534, {65534, UserGroup}};
const Identity Root{0, 0, {0}};

// Who might read what the job writes: a user an ACL names, and a member of each group.
const Identity Probes[] = {
    {60001, 60001, {60001}},               // named by the ACLs below
    {60002, 60002, {60002, FolderGroup}},  // in the folder's group
    {60003, 60003, {60003, UserGroup}},    // in the job user's group
    {60004, 60004, {60004, OtherGroup}},   // in a group the job's user is not in
    {60005, 60005, {60005}},               // in none of them
};

// What a job in a child process reports back.
struct JobOutcome {
    FileJobReport report;
    int observerCalls;  // 0: refused before any work
};

// Everything below a folder, by path, as TempFolderTest::Take sees its own.
Snapshot SnapshotOf(const fs::path& folder) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        snapshot[entry.path().lexically_relative(folder).string()] = Describe(entry.path());
    }
    return snapshot;
}

// A folder on each file system a test should try: the test folder's own, tmpfs (at /dev/shm)
// and the build's own disk (where ctest runs), each once. The extra folders are open to
// other users and removed however the test ends.
class Places {
  public:
    struct Place {
        std::string name;
        fs::path folder;
    };

    explicit Places(const fs::path& testFolder) {
        list_.push_back({"the test folder", testFolder});
        Add("tmpfs", "/dev/shm", TMPFS_MAGIC);
        Add("the build's disk", fs::current_path(), 0);
    }
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;
    const std::vector<Place>& List() const { return list_; }

  private:
    // A file system already in the list, or not of the kind wanted, is left out.
    void Add(const char* name, const fs::path& parent, decltype(statfs::f_type) kind) {
        struct statfs system;
        struct stat info;
        if (statfs(parent.c_str(), &system) != 0 || (kind != 0 && system.f_type != kind) ||
            stat(parent.c_str(), &info) != 0) {
            return;
        }
        for (const Place& place : list_) {
            struct stat known;
            if (stat(place.folder.c_str(), &known) == 0 && known.st_dev == info.st_dev) {
                return;
            }
        }
        try {
            made_.emplace_back("xxtea_file", parent, fs::perms(0755));
            list_.push_back({name, made_.back().Path()});
        } catch (const std::system_error&) {
            // A file system the test cannot write in is left out too.
        }
    }

    std::vector<Place> list_;
    std::vector<ScratchFolder> made_;  // the list's folders but the test folder
};

class OutsideFaultTest : public TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // Other users must reach the files to run jobs on them and to try to read them.
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }

    // Runs the job on `input` as `who` in a child.
    static ChildOutcome<JobOutcome> RunAs(const Identity& who, const fs::path& input,
                                          int32_t direction, const FileJobOptions& options = {}) {
        return InChild<JobOutcome>([&who] { return Become(who); },
                                   [&] {
                                       JobOutcome outcome{};
                                       const FileProgress count = [&](uint64_t, uint64_t) {
                                           ++outcome.observerCalls;
                                           return true;
                                       };
                                       XxteaFileJob(input.string(), TestKey, direction, count,
                                                    options, outcome.report);
                                       return outcome;
                                   });
    }

    // Every probe that may read the output may read the input; with `same`, the other way
    // round too.
    static void ExpectNoNewReaders(const fs::path& input, const fs::path& output,
                                   bool same = false) {
        for (const Identity& probe : Probes) {
            SCOPED_TRACE("user " + std::to_string(probe.uid));
            const bool readsInput = CanRead(input, probe);
            const bool readsOutput = CanRead(output, probe);
            if (readsOutput) {
                EXPECT_TRUE(readsInput) << "reads the output but not the input";
            }
            if (same) {
                EXPECT_EQ(readsOutput, readsInput);
            }
        }
    }
};

// The identities the permission rows run as; without root, none can be taken.
std::vector<std::pair<const char*, const Identity*>> JobIdentities() {
    return {{"as an unprivileged user", &JobUser}, {"as root", &Root}};
}

#define SKIP_UNLESS_ROOT()                                                                  \
    if (!CanBecomeOthers()) {                                                               \
        GTEST_SKIP() << "needs root: the files must belong to other users and groups, and " \
                        "other users must try to read them";                                \
    }

// --- Who may read the output ---------------------------------------------------------------

// Decrypting or encrypting in a setgid folder of another group, the input shut to readers
// by its ACL, its group or its bits. Where the job may give the output the input's group
// (root, or a user in that group), the output has the input's access exactly; where it may
// not, it has no group rights and "other" no more than the group had.
TEST_F(OutsideFaultTest, TheOutputHasNoReaderTheInputDidNotHave) {
    SKIP_UNLESS_ROOT();
    const TestAcl namedReader = {
        {ACL_USER_OBJ, 6}, {ACL_USER, 4, 60001}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}};
    const TestAcl namedGroups = {{ACL_USER_OBJ, 6},  {ACL_USER, 4, 60001},
                                 {ACL_GROUP_OBJ, 4}, {ACL_GROUP, 4, UserGroup},
                                 {ACL_MASK, 4},      {ACL_OTHER, 0}};
    const TestAcl namedGroupsDropped = {
        {ACL_USER_OBJ, 6}, {ACL_USER, 4, 60001}, {ACL_GROUP_OBJ, 0}, {ACL_MASK, 4}, {ACL_OTHER, 0}};
    // A default ACL of the folder, which new files inherit: it lets 60005 in.
    const TestAcl folderDefault = {
        {ACL_USER_OBJ, 7}, {ACL_USER, 7, 60005}, {ACL_GROUP_OBJ, 7}, {ACL_MASK, 7}, {ACL_OTHER, 0}};
    struct Expected {
        gid_t group;
        mode_t bits;
        std::optional<TestAcl> acl;
    };
    struct Case {
        const char* name;
        gid_t inputGroup;
        mode_t inputBits;
        TestAcl inputAcl;  // empty: none
        bool folderDefaultAcl;
        Expected asUser;
        Expected asRoot;
    };
    const Case cases[] = {
        {"an ACL shuts the folder's group out",
         FolderGroup,
         0600,
         namedReader,
         false,
         {FolderGroup, 0640, namedReader},
         {FolderGroup, 0640, namedReader}},
        {"the input's group is the user's",
         UserGroup,
         0640,
         {},
         false,
         {UserGroup, 0640, std::nullopt},
         {UserGroup, 0640, std::nullopt}},
        {"the input's group is not the user's",
         OtherGroup,
         0640,
         {},
         false,
         {FolderGroup, 0600, std::nullopt},
         {OtherGroup, 0640, std::nullopt}},
        {"others read, the group may not",
         OtherGroup,
         0604,
         {},
         false,
         {FolderGroup, 0600, std::nullopt},
         {OtherGroup, 0604, std::nullopt}},
        {"an ACL with named groups, the input's group not the user's",
         OtherGroup,
         0640,
         namedGroups,
         false,
         {FolderGroup, 0640, namedGroupsDropped},
         {OtherGroup, 0640, namedGroups}},
        {"a default ACL of the folder lets another user in",
         UserGroup,
         0640,
         {},
         true,
         {UserGroup, 0640, std::nullopt},
         {UserGroup, 0640, std::nullopt}},
    };
    const Places places(dir_);
    int aclRows = 0;
    std::set<std::string> withoutAcls;
    for (const Places::Place& place : places.List()) {
        RecordProperty("tried on " + place.name, place.folder.string());
        const fs::path folder = place.folder / "shared";
        ASSERT_EQ(mkdir(folder.c_str(), 0775), 0);
        ASSERT_EQ(chown(folder.c_str(), JobUser.uid, FolderGroup), 0);
        ASSERT_EQ(chmod(folder.c_str(), 02775), 0);  // setgid: new files get the folder's group
        const fs::path input = folder / "s.enc";
        const fs::path output = folder / "s.enc.dec";
        for (const Case& c : cases) {
            for (const auto& [identityName, identity] : JobIdentities()) {
                SCOPED_TRACE(place.name + ", " + c.name + ", " + identityName);
                fs::remove(output);
                fs::remove(input);  // with its ACL
                removexattr(folder.c_str(), "system.posix_acl_default");
                WriteFile(input, Bytes(3 * Chunk + 8, 0x5A));
                ASSERT_EQ(chown(input.c_str(), JobUser.uid, c.inputGroup), 0);
                ASSERT_EQ(chmod(input.c_str(), c.inputBits), 0);
                const int aclError = c.inputAcl.empty() ? 0 : SetAcl(input, c.inputAcl);
                const int defaultError =
                    c.folderDefaultAcl ? SetAcl(folder, folderDefault, "system.posix_acl_default")
                                       : 0;
                aclRows += !c.inputAcl.empty() || c.folderDefaultAcl ? 1 : 0;
                if (aclError == EOPNOTSUPP || defaultError == EOPNOTSUPP) {
                    withoutAcls.insert(place.name);
                    --aclRows;
                    continue;
                }
                ASSERT_EQ(aclError, 0) << std::strerror(aclError);
                ASSERT_EQ(defaultError, 0) << std::strerror(defaultError);
                const Snapshot before = SnapshotOf(place.folder);
                const ChildOutcome<JobOutcome> job = RunAs(*identity, input, DirectionDecrypt);
                ASSERT_TRUE(job.reported) << "child status " << job.status;
                ASSERT_EQ(job.result.report.Result, FileDone)
                    << FileJobFailureText(job.result.report, "s.enc", "s.enc.dec");
                Snapshot after = SnapshotOf(place.folder);
                EXPECT_EQ(after.erase("shared/s.enc.dec"), 1U);
                EXPECT_EQ(after, before);

                const Expected& expected = identity == &Root ? c.asRoot : c.asUser;
                struct stat info;
                ASSERT_EQ(stat(output.c_str(), &info), 0);
                EXPECT_EQ(info.st_uid, identity->uid);
                EXPECT_EQ(info.st_gid, expected.group);
                EXPECT_EQ(info.st_mode & 07777, expected.bits);
                EXPECT_EQ(GetAcl(output), expected.acl);
                ExpectNoNewReaders(input, output, info.st_gid == c.inputGroup);
            }
        }
    }
    for (const std::string& name : withoutAcls) {
        RecordProperty("skipped on " + name, "the ACL rows: its file system keeps no ACL");
    }
    if (aclRows == 0) {
        GTEST_SKIP() << "no file system here keeps ACLs: the rows without ACLs passed";
    }
}

// --- Folders that refuse ------------------------------------------------------------------

// What a folder forbids is said as it is and refused before any work.
TEST_F(OutsideFaultTest, AFolderThatRefusesIsNamedBeforeAnyWork) {
    SKIP_UNLESS_ROOT();
    // Writable only by root.
    const fs::path closed = Path("closed");
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    MakeFile("closed/in", Bytes(Chunk, 1));
    ASSERT_EQ(chown(closed.c_str(), 0, 0), 0);
    ASSERT_EQ(chown((closed / "in").c_str(), JobUser.uid, JobUser.gid), 0);
    // Sticky and writable by all, as /tmp is; the output name is another user's file.
    const fs::path sticky = Path("sticky");
    ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    MakeFile("sticky/in", Bytes(Chunk, 2));
    MakeFile("sticky/in.enc", Bytes(3, 0xEE));
    ASSERT_EQ(chown((sticky / "in").c_str(), JobUser.uid, JobUser.gid), 0);
    ASSERT_EQ(chown((sticky / "in.enc").c_str(), 60005, 60005), 0);
    struct Case {
        const char* name;
        fs::path input;
        FileStep step;
        int error;
        std::string text;
    };
    const std::string closedOutput = (closed / "in.enc").string();
    const std::string stickyOutput = (sticky / "in.enc").string();
    const Case cases[] = {
        {"a folder without write permission", closed / "in", FileStep::CreateInFolder, EACCES,
         "cannot create a file in folder '" + closed.string() + "': Permission denied"},
        {"another user's output in a sticky folder", sticky / "in", FileStep::OutputOfAnotherUser,
         EPERM,
         "cannot replace '" + stickyOutput + "': it belongs to another user and folder '" +
             sticky.string() + "' is sticky"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take();
        const ChildOutcome<JobOutcome> job = RunAs(JobUser, c.input, DirectionEncrypt);
        ASSERT_TRUE(job.reported) << "child status " << job.status;
        EXPECT_EQ(job.result.report.Result, FileOpenFailed);
        EXPECT_EQ(job.result.report.Step, c.step);
        EXPECT_EQ(job.result.report.Error, c.error);
        EXPECT_EQ(job.result.observerCalls, 0) << "refused only after work began";
        const std::string output = XxteaOutputName(c.input.string(), DirectionEncrypt);
        EXPECT_EQ(FileJobFailureText(job.result.report, c.input.string(), output), c.text);
        ExpectOnlyChanged(before);
    }
    // Root may replace any file in a sticky folder.
    const ChildOutcome<JobOutcome> job = RunAs(Root, sticky / "in", DirectionEncrypt);
    ASSERT_TRUE(job.reported);
    EXPECT_EQ(job.result.report.Result, FileDone);
}

// A sticky folder's owner may replace any file in it, as the kernel lets them: only other
// users are held to their own files there.
TEST_F(OutsideFaultTest, AStickyFoldersOwnerReplacesAnotherUsersOutput) {
    SKIP_UNLESS_ROOT();
    const fs::path sticky = Path("owned");
    ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(chown(sticky.c_str(), JobUser.uid, JobUser.gid), 0);
    MakeFile("owned/in", Bytes(Chunk, 2));
    MakeFile("owned/in.enc", Bytes(3, 0xEE));
    ASSERT_EQ(chown((sticky / "in").c_str(), JobUser.uid, JobUser.gid), 0);
    ASSERT_EQ(chown((sticky / "in.enc").c_str(), 60005, 60005), 0);
    const ChildOutcome<JobOutcome> job = RunAs(JobUser, sticky / "in", DirectionEncrypt);
    ASSERT_TRUE(job.reported) << "child status " << job.status;
    EXPECT_EQ(job.result.report.Result, FileDone)
        << FileJobFailureText(job.result.report, "in", "in.enc");
    EXPECT_EQ(ReadFile(sticky / "in.enc"),
              ExpectedFileOutput(Bytes(Chunk, 2), TestKey, DirectionEncrypt));
}

// Sets a folder append-only (chattr +a) for one scope: names may be added, none removed or
// replaced, by root too.
class AppendOnly {
  public:
    explicit AppendOnly(const fs::path& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        int flags = 0;
        if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_APPEND_FL;
            set_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        error_ = set_ ? 0 : errno;
    }
    ~AppendOnly() {
        int flags = 0;
        if (set_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_APPEND_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    AppendOnly(const AppendOnly&) = delete;
    AppendOnly& operator=(const AppendOnly&) = delete;
    int Error() const { return error_; }

  private:
    int fd_;
    bool set_ = false;
    int error_ = 0;
};

// In an append-only folder the finished output gets its own name straight away; an existing
// output could not be replaced, so it is refused before any work. Nothing is ever left there
// that could not be removed.
TEST_F(OutsideFaultTest, AnAppendOnlyFolderTakesANewOutputAndRefusesToReplace) {
    SKIP_UNLESS_ROOT();
    const fs::path folder = Path("log");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    MakeFile("log/in", Bytes(3 * Chunk + 1, 3));
    MakeFile("log/old", Bytes(Chunk, 4));
    MakeFile("log/old.enc", Bytes(3, 0xEE));
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    for (const char* name : {"in", "old", "old.enc"}) {
        ASSERT_EQ(chown((folder / name).c_str(), JobUser.uid, JobUser.gid), 0);
    }
    const AppendOnly appendOnly(folder);
    if (appendOnly.Error() != 0) {
        GTEST_SKIP() << "the test folder's file system has no append-only folders: "
                     << std::strerror(appendOnly.Error());
    }
    for (const auto& [identityName, identity] : JobIdentities()) {
        SCOPED_TRACE(identityName);
        const std::string fresh = identity == &Root ? "log/in.enc" : "log/in.dec";
        const int32_t direction = identity == &Root ? DirectionEncrypt : DirectionDecrypt;
        Snapshot before = Take();
        const ChildOutcome<JobOutcome> job = RunAs(*identity, folder / "in", direction);
        ASSERT_TRUE(job.reported) << "child status " << job.status;
        EXPECT_EQ(job.result.report.Result, FileDone);
        ExpectOnlyChanged(before, fresh);
        EXPECT_EQ(ReadFile(Path(fresh)),
                  ExpectedFileOutput(Bytes(3 * Chunk + 1, 3), TestKey, direction));

        before = Take();
        const ChildOutcome<JobOutcome> refused = RunAs(*identity, folder / "old", DirectionEncrypt);
        ASSERT_TRUE(refused.reported) << "child status " << refused.status;
        EXPECT_EQ(refused.result.report.Result, FileOpenFailed);
        EXPECT_EQ(refused.result.report.Step, FileStep::AppendOnlyFolder);
        EXPECT_EQ(refused.result.observerCalls, 0) << "refused only after work began";
        const std::string output = (folder / "old.enc").string();
        EXPECT_EQ(
            FileJobFailureText(refused.result.report, "old", output),
            "cannot replace '" + output + "': folder '" + folder.string() + "' is append-only");
        ExpectOnlyChanged(before);
    }
}

// --- A job that is killed -----------------------------------------------------------------

// A SIGKILL mid-job leaves nothing behind: the output had no name yet. On the test folder's
// file system, on tmpfs and on the build's own disk (where ctest runs), each way.
TEST_F(OutsideFaultTest, AKilledJobLeavesNothingBehind) {
    const Places places(dir_);
    TestRandom random;
    const Bytes input = RandomBytes(16 * Mib + 5, random.rng);
    for (const Places::Place& where : places.List()) {
        const std::string& placeName = where.name;
        const fs::path& place = where.folder;
        WriteFile(place / "in", input);
        WriteFile(place / "in.enc", Bytes(3, 0xEE));
        for (const JobWay& way : JobWays) {
            SCOPED_TRACE(placeName + ", " + way.name);
            const Snapshot before = SnapshotOf(place);
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ready[0]);
                int calls = 0;
                FileJobReport report;
                XxteaFileJobTuned((place / "in").c_str(), TestKey, DirectionEncrypt,
                                  [&](uint64_t, uint64_t) {
                                      if (++calls == 8) {  // 3.5 MiB read: the output is written
                                          [[maybe_unused]] const ssize_t sent =
                                              write(ready[1], "x", 1);
                                          pause();
                                      }
                                      return true;
                                  },
                                  {}, report, way.tuning);
                _exit(1);
            }
            close(ready[1]);
            char byte = 0;
            const bool midJob = read(ready[0], &byte, 1) == 1;
            close(ready[0]);
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(midJob) << "the job ended before it was killed";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            EXPECT_EQ(SnapshotOf(place), before);
        }
    }
}

// --- The key ------------------------------------------------------------------------------

#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer keeps frames on a stack of its own

// Whether any of the key's words is in the stack below the caller, where the job's frames
// were (a spilled register, an unoptimised frame). The words come inverted, so the search
// itself leaves none there.
[[gnu::noinline]] bool KeyWordsBelow(const XxteaKey& inverted) {
    volatile unsigned char here = 0;
    const auto top = reinterpret_cast<uintptr_t>(&here) & ~uintptr_t{3};
    for (uintptr_t at = top - 64 * 1024; at < top; at += 4) {
        const uint32_t word = ~*reinterpret_cast<const volatile uint32_t*>(at);
        for (const uint32_t keyWord : inverted) {
            if (word == keyWord) {
                return true;
            }
        }
    }
    return false;
}

XxteaKey Inverted(const XxteaKey& key) {
    return {~key[0], ~key[1], ~key[2], ~key[3]};
}

// Runs `run` 4 KiB deeper in the stack than its caller, so that KeyWordsBelow, called from
// there afterwards, sees its frames whole and does not overwrite them with its own.
[[gnu::noinline]] void Deeper(const std::function<void()>& run) {
    volatile unsigned char gap[4096];
    gap[0] = 0;
    run();
    gap[sizeof(gap) - 1] = gap[0];
}

#endif

// Once a job is done, no copy of the key is left in the stack of the thread that ran it: the
// file job on one thread (its SIMD kernels and its last short chunk), the job between
// descriptors, and a block transformed alone. Optimised builds may keep the key in registers
// only; unoptimised ones spill it.
TEST_F(OutsideFaultTest, NoKeyWordIsLeftOnTheStack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps frames on a stack of its own";
#else
    const XxteaKey key{0x6B3A91C7, 0xD24E08F5, 0x1F7C5A33, 0xA9E0B46D};
    const XxteaKey inverted = Inverted(key);
    ASSERT_FALSE(KeyWordsBelow(inverted)) << "before any job";
    MakeFile("in", Bytes(5 * Chunk + 40, 0x77));
    for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
        SCOPED_TRACE(direction);
        int32_t result = 0;
        Deeper([&] {
            FileJobReport report;
            result = XxteaFileJobTuned(Path("in").c_str(), key, direction, {}, {}, report,
                                       {FileJobOneThread});
        });
        ASSERT_EQ(result, FileDone);
        EXPECT_FALSE(KeyWordsBelow(inverted)) << "after the file job";

        const int in = open(Path("in").c_str(), O_RDONLY | O_CLOEXEC);
        const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        Deeper([&] {
            FileJobReport report;
            result = XxteaStreamJob(in, out, key, direction, {}, {}, report);
        });
        close(in);
        close(out);
        EXPECT_EQ(result, FileDone);
        EXPECT_FALSE(KeyWordsBelow(inverted)) << "after the job between descriptors";

        uint32_t block[5] = {1, 2, 3, 4, 5};
        Deeper([&] { XxteaBlock(block, key, 5, direction); });
        EXPECT_FALSE(KeyWordsBelow(inverted)) << "after a block";
    }
#endif
}

}  // namespace
