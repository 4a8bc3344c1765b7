// The file entry: the input's 16 KiB chunks, each one independent XXTEA block, written in
// turn to a file beside it. Files encrypted earlier must keep decrypting, so the layout never
// changes: no header, a short last chunk padded with zero bytes to whole words.
//
// A job never harms what it does not finish. The output is written into a new temporary file
// in the output's folder and renamed over the output name only when every read, transform and
// write succeeded and the input did not change meanwhile. Until then whatever had the output
// name is untouched; a file, link or FIFO of that name is then replaced as a whole, never
// written through. The input is only ever read, and its name is never a rename target.
// Unless the caller waives it, the output is synced before it is named and its folder after,
// so a job that succeeded survives a crash of the system too.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cipher/file_job/file_stream.h"
#include "cipher/xxtea.h"

namespace {

constexpr char EncryptSuffix[] = ".enc";
constexpr char DecryptSuffix[] = ".dec";

// Closes a descriptor however the job ends.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // The result of close: for the output, a failure may mean lost data.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0;
    }

  private:
    int fd_;
};

// A regular file only: a directory, FIFO or device is refused (error 0). O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer; on the regular files accepted it has no
// effect.
int OpenInput(const char* fileName, struct stat& info, int& error) {
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = 0;
        close(fd);
        return -1;
    }
    return fd;
}

// The folder part of a path, as the system resolves it: "." for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the existing output name, if any, cannot be replaced; FileStep::None when it can. A folder
// cannot be renamed over; a name that leads back to the input is refused, although the rename would
// replace only the name, because the user surely did not mean it. Names too long for the
// file system fail here, before any work.
FileStep CheckOutputName(int folder, const char* name, const struct stat& input, bool replace,
                         int& error) {
    struct stat entry;
    if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return error == ENOENT ? FileStep::None : FileStep::CreateOutput;
    }
    if (S_ISDIR(entry.st_mode)) {
        error = EISDIR;
        return FileStep::CreateOutput;
    }
    struct stat target;
    if (fstatat(folder, name, &target, 0) == 0 && target.st_dev == input.st_dev &&
        target.st_ino == input.st_ino) {
        error = 0;
        return FileStep::OutputIsInput;
    }
    if (!replace) {
        error = EEXIST;
        return FileStep::OutputExists;
    }
    return FileStep::None;
}

uint64_t Mixed(uint64_t x) {  // splitmix64's finaliser
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
    return x ^ (x >> 31);
}

// A new file of a free name beside the output, "." + the output's name (shortened so any
// file system takes it) + a random part: a leftover after a crash shows what it was.
// Created exclusively, never through a link, readable by its owner alone until it gets the
// input's permission bits.
int CreateTemporary(int folder, const std::string& outputName, std::string& temporary, int& error) {
    static std::atomic<uint64_t> counter{0};
    const auto now =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint64_t random =
            Mixed(now ^ Mixed(static_cast<uint64_t>(getpid()) << 32 ^ counter.fetch_add(1)));
        char part[24];
        std::snprintf(part, sizeof(part), ".%012llx.tmp",
                      static_cast<unsigned long long>(random & 0xFFFFFFFFFFFF));
        temporary = "." + outputName.substr(0, 100) + part;
        const int fd = openat(folder, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error = errno;
    return -1;
}

// The temporary file's bits are the input's, whatever the umask: a secret stays private.
// File systems that keep no permission bits refuse the change, and that is no failure.
bool CopyPermissions(int output, const struct stat& input, int& error) {
    if (fchmod(output, input.st_mode & 0777) == 0 || errno == EPERM || errno == EOPNOTSUPP) {
        return true;
    }
    error = errno;
    return false;
}

bool InputChanged(int input, const struct stat& start, uint64_t bytesRead) {
    struct stat now;
    return fstat(input, &now) != 0 || now.st_size != start.st_size ||
           now.st_mtim.tv_sec != start.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != start.st_mtim.tv_nsec ||
           bytesRead != static_cast<uint64_t>(start.st_size);
}

}  // namespace

std::string XxteaOutputName(std::string_view fileName, int32_t direction) {
    std::string name(fileName);
    name += direction == DirectionEncrypt ? EncryptSuffix : DecryptSuffix;
    return name;
}

int32_t XxteaFile(const char* fileName, const XxteaKey& key, int32_t direction) {
    FileJobReport report;
    return XxteaFileJob(fileName, key, direction, {}, report);
}

int32_t XxteaFileJob(const char* fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, FileJobReport& report) {
    return XxteaFileJobTuned(fileName == nullptr ? "" : fileName, key, direction, progress, report,
                             {});
}

int32_t XxteaFileJob(std::string_view fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, const FileJobOptions& options,
                     FileJobReport& report) {
    return XxteaFileJobTuned(fileName, key, direction, progress, report, {}, options);
}

namespace {

// The observer the streams see: a cancel set from a signal handler stops them as it would.
FileProgress WithCancel(const FileProgress& progress, const std::atomic<bool>* cancel) {
    if (cancel == nullptr) {
        return progress;
    }
    return [&progress, cancel](uint64_t done, uint64_t total) {
        return !cancel->load() && (!progress || progress(done, total));
    };
}

// Runs the stream the chosen way and says how it ended; a read or write that a cancel cut
// short is the cancel, not a failure of the file.
StreamOutcome RunStream(const FileStream& stream, int32_t workers) {
    StreamOutcome outcome;
    if (workers <= 0 || !StreamPipeline(stream, workers, outcome)) {
        outcome = StreamOneThread(stream);
    }
    if ((outcome.Step == FileStep::Read || outcome.Step == FileStep::Write) &&
        stream.Cancel != nullptr && stream.Cancel->load()) {
        outcome.Step = FileStep::Cancelled;
        outcome.Error = 0;
    }
    return outcome;
}

void SetOutcome(FileJobReport& report, const StreamOutcome& outcome) {
    report.OutputBytes = outcome.BytesWritten;
    const uint64_t last = outcome.BytesRead % FileChunkSize;
    report.UntransformedBytes = last >= 1 && last <= 4 ? last : 0;
}

// The folder is opened for reading when it can be, so that it can be synced after the rename;
// a folder one may write to but not list is only located.
int OpenFolder(const std::string& path, bool& syncable) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    syncable = fd >= 0;
    if (fd < 0 && errno == EACCES) {
        fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

}  // namespace

int32_t XxteaFileJobTuned(std::string_view fileName, const XxteaKey& key, int32_t direction,
                          const FileProgress& progress, FileJobReport& report,
                          const FileJobTuning& tuning, const FileJobOptions& options) {
    report = {};
    const auto fail = [&report](int32_t result, FileStep step, int error) {
        report.Result = result;
        report.Step = step;
        report.Error = error;
        return result;
    };
    CipherContext.Direction = direction;
    // A path cannot hold a NUL: cut there it would name another file than the one given.
    if (fileName.empty() || fileName.find('\0') != std::string_view::npos) {
        return fail(FileOpenFailed, FileStep::OpenInput, ENOENT);
    }
    const std::string inputPath(fileName);
    int error = 0;
    struct stat inputInfo;
    const Descriptor input(OpenInput(inputPath.c_str(), inputInfo, error));
    if (input.Get() < 0) {
        return fail(FileOpenFailed, FileStep::OpenInput, error);
    }
    report.InputBytes = static_cast<uint64_t>(inputInfo.st_size);
    CipherContext.Key = &key;

    // The whole output name must fit a path buffer, as every other program needs it to.
    const std::string outputPath = options.OutputName.empty() ? XxteaOutputName(fileName, direction)
                                                              : std::string(options.OutputName);
    if (outputPath.find('\0') != std::string::npos) {
        return fail(FileOpenFailed, FileStep::CreateOutput, ENOENT);
    }
    if (outputPath.size() >= PATH_MAX) {
        return fail(FileOpenFailed, FileStep::CreateOutput, ENAMETOOLONG);
    }
    // The folder is opened once, so the temporary file, the checks and the rename all see the
    // same folder, and short names inside it are all they need.
    const std::string outputName = outputPath.substr(outputPath.rfind('/') + 1);
    bool folderSyncable = false;
    const Descriptor folder(OpenFolder(FolderOf(outputPath), folderSyncable));
    if (folder.Get() < 0) {
        return fail(FileOpenFailed, FileStep::CreateOutput, errno);
    }
    if (const FileStep refused =
            CheckOutputName(folder.Get(), outputName.c_str(), inputInfo, options.Replace, error);
        refused != FileStep::None) {
        return fail(FileOpenFailed, refused, error);
    }
    std::string temporaryName;
    Descriptor output(CreateTemporary(folder.Get(), outputName, temporaryName, error));
    if (output.Get() < 0) {
        return fail(FileOpenFailed, FileStep::CreateOutput, error);
    }
    // From here every way out without the rename removes the temporary file.
    const auto discard = [&](int32_t result, FileStep step, int stepError) {
        output.Close();
        unlinkat(folder.Get(), temporaryName.c_str(), 0);
        return fail(result, step, stepError);
    };
    if (!CopyPermissions(output.Get(), inputInfo, error)) {
        return discard(FileOpenFailed, FileStep::CreateOutput, error);
    }

    const FileProgress observer = WithCancel(progress, options.Cancel);
    FileStream stream{input.Get(), output.Get(),      key,           direction,
                      observer,    report.InputBytes, options.Cancel};
    stream.WriteBack = options.Sync && tuning.WriteBack;
    const int32_t workers =
        tuning.Workers == FileJobAutoWorkers ? FileJobWorkers(report.InputBytes) : tuning.Workers;
    StreamOutcome outcome;
    try {
        outcome = RunStream(stream, workers);
    } catch (...) {
        discard(FileIoFailed, FileStep::Cancelled, 0);  // the observer threw
        throw;
    }
    if (outcome.Step == FileStep::Cancelled) {
        return discard(FileCancelled, FileStep::Cancelled, 0);
    }
    if (outcome.Step != FileStep::None) {
        return discard(FileIoFailed, outcome.Step, outcome.Error);
    }
    if (InputChanged(input.Get(), inputInfo, outcome.BytesRead)) {
        return discard(FileIoFailed, FileStep::InputChanged, 0);
    }
    // The bytes reach the disk before the name does, so after a crash the output name holds
    // either the old file or the whole new one.
    if (options.Sync && fdatasync(output.Get()) != 0 && errno != EINVAL) {
        return discard(FileIoFailed, FileStep::Commit, errno);
    }
    if (!output.Close()) {
        return discard(FileIoFailed, FileStep::Commit, errno);
    }
    if (options.Replace) {
        if (renameat(folder.Get(), temporaryName.c_str(), folder.Get(), outputName.c_str()) != 0) {
            return discard(FileIoFailed, FileStep::Commit, errno);
        }
    } else {
        // A link fails where a rename would replace: a file that took the name meanwhile stays.
        if (linkat(folder.Get(), temporaryName.c_str(), folder.Get(), outputName.c_str(), 0) != 0) {
            const int linkError = errno;
            return linkError == EEXIST ? discard(FileOpenFailed, FileStep::OutputExists, EEXIST)
                                       : discard(FileIoFailed, FileStep::Commit, linkError);
        }
        unlinkat(folder.Get(), temporaryName.c_str(), 0);
    }
    // The new name itself is on disk once its folder is; file systems that cannot sync a folder
    // say EINVAL.
    if (options.Sync && folderSyncable && fsync(folder.Get()) != 0 && errno != EINVAL) {
        return fail(FileIoFailed, FileStep::Commit, errno);
    }
    SetOutcome(report, outcome);
    return fail(FileDone, FileStep::None, 0);
}

int32_t XxteaStreamJob(int input, int output, const XxteaKey& key, int32_t direction,
                       const FileProgress& progress, const FileJobOptions& options,
                       FileJobReport& report) {
    report = {};
    CipherContext.Direction = direction;
    CipherContext.Key = &key;
    struct stat inputInfo;
    struct stat outputInfo;
    const bool inputIsFile = fstat(input, &inputInfo) == 0 && S_ISREG(inputInfo.st_mode);
    const bool outputIsFile = fstat(output, &outputInfo) == 0 && S_ISREG(outputInfo.st_mode);
    const uint64_t total = inputIsFile ? static_cast<uint64_t>(inputInfo.st_size) : 0;
    const FileProgress observer = WithCancel(progress, options.Cancel);
    const FileStream stream{input, output, key, direction, observer, total, options.Cancel};
    // A pipe or terminal may block for ever; on one thread, the thread a signal interrupts is
    // the one that waits.
    const int32_t workers = inputIsFile && outputIsFile ? FileJobWorkers(total) : 0;
    const StreamOutcome outcome = RunStream(stream, workers);
    report.InputBytes = outcome.BytesRead;
    report.Step = outcome.Step;
    report.Error = outcome.Error;
    if (outcome.Step == FileStep::None) {
        SetOutcome(report, outcome);
        report.Result = FileDone;
    } else {
        report.Result = outcome.Step == FileStep::Cancelled ? FileCancelled : FileIoFailed;
    }
    return report.Result;
}
