// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file entry: the input's 16 KiB chunks, each one independent XXTEA block, written in
// turn to a file beside it. Files encrypted earlier must keep decrypting, so the layout never
// changes: no header, a short last chunk padded with zero bytes to whole words.
//
// A job goes through its steps in one order, each in a room of its own: the input opened
// (input_end.h); the output's name, folder and kind checked before any work
// (output_checks.h); the output made as a temporary file (temporary_files.h) and given the
// input's access (output_access.h); the bytes streamed through the transform the way the work
// asks (stream_ways.h: one thread, the pipeline, or positional workers); the input seen not to have
// changed; then the commit, which syncs and names the output (commit.h). A job that fails or is
// cancelled at any step leaves the folder as it was.
//
// The output is never open to anyone the input was closed to: before a byte is written it has
// the input's group where that is allowed (or no group rights), its permission bits, and its
// ACL (or bits no wider than the ACL where the file system keeps none).

#include "cipher/file_job/file_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "cipher/descriptor.h"
#include "cipher/file_job/commit.h"
#include "cipher/file_job/file_pipeline.h"
#include "cipher/file_job/file_stream.h"
#include "cipher/file_job/input_end.h"
#include "cipher/file_job/mount_table.h"
#include "cipher/file_job/output_access.h"
#include "cipher/file_job/output_checks.h"
#include "cipher/file_job/stream_ways.h"
#include "cipher/file_job/temporary_files.h"
#include "cipher/xxtea.h"

namespace {

void SetOutcome(FileJobReport& report, const StreamOutcome& outcome) {
    report.OutputBytes = outcome.BytesWritten;
    report.UntransformedBytes = UntransformedTailBytes(outcome.BytesRead);
}

// One job on its way through the steps XxteaJobTuned takes in turn. A step that fails sets
// the report's result, step and error and returns false. Until the output is handed to the
// commit, every way out (a failure, a cancel, a throwing observer) removes it: closing an
// unnamed file is enough, a named one is unlinked.
class Job {
  public:
    Job(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
        const FileProgress& progress, const FileJobOptions& options, FileJobReport& report,
        const FileJobTuning& tuning)
        : ends_(ends),
          key_(key),
          direction_(direction),
          options_(options),
          report_(report),
          tuning_(tuning),
          observer_(WithCancel(progress, options)) {}
    ~Job() { DiscardOutput(); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool OpenInput();
    int32_t StreamToDescriptor(int output);
    bool WorkOutOutputPath();
    bool WriteToOwnDescriptor(int32_t& result);
    bool WriteToDevice(int32_t& result);
    bool OpenOutputFolder();
    bool CheckOutputName();
    void RemoveLeftoversOnce();
    bool CreateOutput();
    bool GiveOutputAccess();
    bool StreamToOutput();
    bool CheckInputUnchanged();
    int32_t Commit();

  private:
    bool Fail(int32_t result, FileStep step, int error);
    bool Discard(int32_t result, FileStep step, int error);
    void DiscardOutput();
    StreamOutcome Stream(int output, bool writeBack, int32_t workers, bool positional = false);
    int32_t Finish(const StreamOutcome& outcome);
    int32_t WorkersFor(bool outputIsFile) const;

    const FileJobEnds& ends_;
    const XxteaKey& key_;
    int32_t direction_;
    const FileJobOptions& options_;
    FileJobReport& report_;
    const FileJobTuning& tuning_;
    FileProgress observer_;
    InputEnd input_;
    uint64_t inputSize_ = 0;
    std::string outputPath_;
    std::string outputName_;  // in its folder
    Descriptor folder_;
    bool folderSyncable_ = false;
    FolderInfo folderInfo_;
    bool modesUnenforced_ = false;
    OutputNameCheck nameCheck_;
    mode_t mode_ = 0600;
    Descriptor output_;
    std::string temporary_;  // empty while the output has no name
    StreamOutcome outcome_;
};

bool Job::Fail(int32_t result, FileStep step, int error) {
    report_.Result = result;
    report_.Step = step;
    report_.Error = error;
    return false;
}

bool Job::Discard(int32_t result, FileStep step, int error) {
    DiscardOutput();
    return Fail(result, step, error);
}

void Job::DiscardOutput() {
    output_.Close();
    if (!temporary_.empty()) {
        unlinkat(folder_.Get(), temporary_.c_str(), 0);
        temporary_.clear();
    }
}

// Moves the input into `output` and says how that went: a cancel, a failure, or done.
StreamOutcome Job::Stream(int output, bool writeBack, int32_t workers, bool positional) {
    StreamSetup setup{input_.Fd, output, key_, direction_, observer_, inputSize_, options_.Cancel};
    setup.WriteBack = writeBack;
    setup.Positional = positional;
    const StreamOutcome outcome = RunStream(setup, workers);
    if (inputSize_ == 0) {
        report_.InputBytes = outcome.BytesRead;  // a stream, or a file that reports no size
    }
    return outcome;
}

// The result of a job whose output is written as it comes, with no commit.
int32_t Job::Finish(const StreamOutcome& outcome) {
    if (outcome.Step == FileStep::None) {
        SetOutcome(report_, outcome);
        Fail(FileDone, FileStep::None, 0);
    } else if (outcome.Step == FileStep::Cancelled) {
        Fail(FileCancelled, FileStep::Cancelled, 0);
    } else {
        Fail(FileIoFailed, outcome.Step, outcome.Error);
    }
    return report_.Result;
}

int32_t Job::WorkersFor(bool outputIsFile) const {
    // A pipe or terminal may block for ever; on one thread, the thread a signal interrupts is
    // the one that waits.
    if (!input_.IsFile || !outputIsFile) {
        return FileJobOneThread;
    }
    return tuning_.Workers == FileJobAutoWorkers ? FileJobWorkers(inputSize_) : tuning_.Workers;
}

bool Job::OpenInput() {
    int error = 0;
    if (!OpenInputEnd(ends_.InputName, ends_.InputFd, input_, error)) {
        return Fail(FileOpenFailed, FileStep::OpenInput, error);
    }
    inputSize_ = input_.IsFile ? static_cast<uint64_t>(input_.Info.st_size) : 0;
    report_.InputBytes = inputSize_;
    return true;
}

// An output descriptor given (standard output), or named: written as it comes, unless it is
// the input.
int32_t Job::StreamToDescriptor(int output) {
    struct stat outputInfo;
    const bool outputIsFile = fstat(output, &outputInfo) == 0 && S_ISREG(outputInfo.st_mode);
    if (outputIsFile && input_.IsFile && SameFile(outputInfo, input_.Info)) {
        Fail(FileOpenFailed, FileStep::OutputIsInput, 0);
        return report_.Result;
    }
    return Finish(Stream(output, false, WorkersFor(outputIsFile)));
}

// The output's path, given or worked out from the input's name; the whole of it must fit a
// path buffer, as every other program needs it to, and may not name only a folder.
bool Job::WorkOutOutputPath() {
    if (ends_.InputFd >= 0 && options_.OutputName.empty()) {
        return Fail(FileOpenFailed, FileStep::CreateOutput, EINVAL);  // a stream has no name
    }
    outputPath_ = options_.OutputName.empty() ? XxteaOutputName(ends_.InputName, direction_)
                                              : std::string(options_.OutputName);
    report_.Output.Assign(outputPath_);
    if (outputPath_.find('\0') != std::string::npos) {
        return Fail(FileOpenFailed, FileStep::CreateOutput, ENOENT);
    }
    if (outputPath_.size() >= PATH_MAX) {
        return Fail(FileOpenFailed, FileStep::CreateOutput, ENAMETOOLONG);
    }
    if (NamesAFolder(outputPath_)) {
        return Fail(FileOpenFailed, FileStep::CreateOutput, EISDIR);
    }
    return true;
}

// A name the caller gave that leads to a descriptor of this process (/dev/stdout, /dev/fd/N):
// written into that descriptor as a shell's redirection would, never replaced. One not open
// for writing is refused before the input is read. True with the job's `result` when the
// name was one.
bool Job::WriteToOwnDescriptor(int32_t& result) {
    if (options_.OutputName.empty()) {
        return false;
    }
    const int fd = OwnDescriptorOf(outputPath_);
    if (fd < 0) {
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY) {
        Fail(FileOpenFailed, FileStep::DescriptorNotWritable, EBADF);
        result = report_.Result;
        return true;
    }
    result = StreamToDescriptor(fd);
    return true;
}

// A FIFO or character device the caller named: written as it comes, with no commit. True with
// the job's `result` when the output was one (or was refused as one).
bool Job::WriteToDevice(int32_t& result) {
    if (options_.OutputName.empty()) {
        return false;
    }
    const DeviceOutcome device = OpenDeviceOutput(outputPath_, options_);
    if (device.Fd == -2) {
        Fail(device.Step == FileStep::Cancelled ? FileCancelled : FileOpenFailed, device.Step,
             device.Error);
        result = report_.Result;
        return true;
    }
    if (device.Fd < 0) {
        return false;
    }
    const Descriptor output(device.Fd);
    result = Finish(Stream(output.Get(), false, FileJobOneThread));
    return true;
}

// The folder is opened once, so the temporary file, the checks and the commit all see the
// same folder, and short names inside it are all they need.
bool Job::OpenOutputFolder() {
    outputName_ = outputPath_.substr(outputPath_.rfind('/') + 1);
    folder_.Reset(OpenFolder(FolderOf(outputPath_), folderSyncable_));
    if (folder_.Get() < 0) {
        return Fail(FileOpenFailed, FileStep::CreateOutput, errno);
    }
    folderInfo_ = InfoOf(folder_.Get());
    // The kernel's own names come and go with its devices and processes: none is made there.
    const MountFacts mount = MountOf(folder_.Get());
    if (mount.KernelOwned) {
        return Fail(FileOpenFailed, FileStep::KernelFolder, 0);
    }
    modesUnenforced_ = mount.ModesUnenforced;
    return true;
}

bool Job::CheckOutputName() {
    nameCheck_ = ::CheckOutputName(folder_.Get(), outputName_.c_str(),
                                   input_.IsFile ? &input_.Info : nullptr, folderInfo_,
                                   options_.Replace, options_.ReplaceOnly);
    if (nameCheck_.Refused != FileStep::None) {
        report_.Existing = nameCheck_.Existing;
        return Fail(FileOpenFailed, nameCheck_.Refused, nameCheck_.Error);
    }
    return true;
}

void Job::RemoveLeftoversOnce() {
    if (tuning_.CleanedFolders == nullptr || !folderInfo_.Known ||
        tuning_.CleanedFolders->insert({folderInfo_.Device, folderInfo_.Inode}).second) {
        RemoveLeftovers(folder_.Get(), folderInfo_);
    }
}

// A file's output starts open to its owner alone until it has the file's access; a stream's
// gets what a shell's redirection would give, except a plaintext.
bool Job::CreateOutput() {
    mode_ = input_.IsFile || direction_ != DirectionEncrypt ? 0600 : 0666;
    output_.Reset(CreateTemporary(folder_.Get(), folderInfo_, outputName_, mode_, temporary_));
    if (output_.Get() < 0) {
        return Fail(FileOpenFailed, FileStep::CreateInFolder, errno);
    }
    return true;
}

bool Job::GiveOutputAccess() {
    bool wider = false;
    int error = 0;
    const mode_t ceiling = nameCheck_.Ceiling;
    if (input_.IsFile ? !CopyAccess(output_.Get(), input_.Fd, input_.Info, ceiling, wider, error)
                      : !NarrowAccess(output_.Get(), mode_, ceiling, wider, error)) {
        return Discard(FileOpenFailed, FileStep::CreateOutput, error);
    }
    // Where the file system keeps no permission bits (exFAT, FAT), or shows bits it does not
    // enforce (FUSE with allow_other), every user may read the output: a plaintext is not
    // written there unless the caller allows it.
    if ((wider || modesUnenforced_) && direction_ != DirectionEncrypt &&
        !options_.AllowWiderAccess) {
        return Discard(FileOpenFailed, FileStep::OutputOpenToEveryone, 0);
    }
    return true;
}

bool Job::StreamToOutput() {
    try {
        // The job's own output, new and empty; a named input is read from its start, and one
        // that reports no size (in /proc) only as a stream is.
        const bool positional = tuning_.Positional && ends_.InputFd < 0 && inputSize_ > 0;
        outcome_ =
            Stream(output_.Get(), options_.Sync && tuning_.WriteBack, WorkersFor(true), positional);
    } catch (...) {
        Discard(FileIoFailed, FileStep::Cancelled, 0);  // the observer threw
        throw;
    }
    if (outcome_.Step == FileStep::Cancelled) {
        return Discard(FileCancelled, FileStep::Cancelled, 0);
    }
    if (outcome_.Step != FileStep::None) {
        return Discard(FileIoFailed, outcome_.Step, outcome_.Error);
    }
    return true;
}

// Files in /proc and /sys report no size, yet hold data: they are read to their end, as a
// stream is, and only a file that reported its size can be seen to change.
bool Job::CheckInputUnchanged() {
    if (ends_.InputFd < 0 && inputSize_ != 0 && InputChanged(input_, outcome_.BytesRead)) {
        return Discard(FileIoFailed, FileStep::InputChanged, 0);
    }
    return true;
}

// The bytes reach the disk before the name does, so after a crash the output name holds
// either the old file or the whole new one. A batch's job hands the output over instead.
int32_t Job::Commit() {
    FileJobPending own;
    FileJobPending& pending = tuning_.Pending != nullptr && options_.Sync ? *tuning_.Pending : own;
    FinishedOutput finished;
    finished.Output = output_.Release();
    finished.Folder = folder_.Release();
    finished.FolderSyncable = folderSyncable_;
    finished.OutputExists = nameCheck_.Exists;
    finished.AppendOnly = folderInfo_.AppendOnly;
    // Only the file the caller agreed to replace: where none had the name, none is replaced.
    finished.Replace = options_.Replace && (!options_.ReplaceOnly.Set || nameCheck_.Exists);
    finished.ReplaceOnly = options_.ReplaceOnly;
    finished.Cancel = options_.Cancel;
    finished.OutputName = outputName_;
    finished.Temporary = std::exchange(temporary_, {});
    pending.Hold(std::move(finished));
    SetOutcome(report_, outcome_);
    report_.Result = FileDone;
    if (&pending != &own) {
        return FileDone;  // the caller syncs and names it
    }
    if ((options_.Sync && !pending.SyncData(report_)) || !pending.Name(report_) ||
        (options_.Sync && !pending.SyncFolder(report_))) {
        return report_.Result;
    }
    return FileDone;
}

}  // namespace

void FileJobPath::Assign(std::string_view path) {
    Size = static_cast<uint32_t>(std::min(path.size(), sizeof(Bytes)));
    std::copy_n(path.begin(), Size, Bytes);
}

std::string FileJobTemporaryName(int folder, const std::string& outputName) {
    return TemporaryName(folder, outputName);
}

int FileJobOwnDescriptor(std::string_view outputName) {
    return OwnDescriptorOf(std::string(outputName));
}

int32_t XxteaFile(const char* fileName, const XxteaKey& key, int32_t direction) {
    FileJobReport report;
    return XxteaFileJob(fileName, key, direction, {}, report);
}

int32_t XxteaFileJob(const char* fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, FileJobReport& report) {
    return XxteaFileJobTuned(fileName == nullptr ? "" : fileName, key, direction, progress, {},
                             report, {});
}

int32_t XxteaFileJob(std::string_view fileName, const XxteaKey& key, int32_t direction,
                     const FileProgress& progress, const FileJobOptions& options,
                     FileJobReport& report) {
    return XxteaFileJobTuned(fileName, key, direction, progress, options, report, {});
}

int32_t XxteaJob(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                 const FileProgress& progress, const FileJobOptions& options,
                 FileJobReport& report) {
    return XxteaJobTuned(ends, key, direction, progress, options, report, {});
}

int32_t XxteaStreamJob(int input, int output, const XxteaKey& key, int32_t direction,
                       const FileProgress& progress, const FileJobOptions& options,
                       FileJobReport& report) {
    return XxteaJobTuned({{}, input, output}, key, direction, progress, options, report, {});
}

int32_t XxteaFileJobTuned(std::string_view fileName, const XxteaKey& key, int32_t direction,
                          const FileProgress& progress, const FileJobOptions& options,
                          FileJobReport& report, const FileJobTuning& tuning) {
    return XxteaJobTuned({fileName}, key, direction, progress, options, report, tuning);
}

// The steps of every job, in their order; each that fails has set the report.
int32_t XxteaJobTuned(const FileJobEnds& ends, const XxteaKey& key, int32_t direction,
                      const FileProgress& progress, const FileJobOptions& options,
                      FileJobReport& report, const FileJobTuning& tuning) {
    report = {};
    CipherContext.Direction = direction;
    Job job(ends, key, direction, progress, options, report, tuning);
    if (!job.OpenInput()) {
        return report.Result;
    }
    CipherContext.Key = &key;
    if (ends.OutputFd >= 0) {
        return job.StreamToDescriptor(ends.OutputFd);
    }
    if (!job.WorkOutOutputPath()) {
        return report.Result;
    }
    if (int32_t written = FileOpenFailed;
        job.WriteToOwnDescriptor(written) || job.WriteToDevice(written)) {
        return written;
    }
    if (!job.OpenOutputFolder()) {
        return report.Result;
    }
    // Before the name is looked at: what a killed job left under it goes first.
    job.RemoveLeftoversOnce();
    if (!job.CheckOutputName()) {
        return report.Result;
    }
    if (!job.CreateOutput() || !job.GiveOutputAccess() || !job.StreamToOutput() ||
        !job.CheckInputUnchanged()) {
        return report.Result;
    }
    return job.Commit();
}
