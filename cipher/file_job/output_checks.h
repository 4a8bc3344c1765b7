// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The file job's checks of where its output goes, made before any work: the output name and
// what it leads to, the folder it lies in, and an output named by the caller that is a FIFO or
// character device, written as it comes.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "cipher/xxtea.h"

// The folder part of a path, as the system resolves it: "." for a bare name.
std::string FolderOf(const std::string& path);

// A path that can only name a folder: one ending in a slash, ".", ".." or nothing after its
// last slash.
bool NamesAFolder(std::string_view path);

// One file, by device and inode, whatever names lead to it.
bool SameFile(const struct stat& a, const struct stat& b);

// What decides whether a name in the output's folder may be replaced.
struct FolderInfo {
    bool Known = false;  // whether the folder could be looked at at all
    dev_t Device = 0;
    ino_t Inode = 0;
    uid_t Owner = 0;
    mode_t Mode = 0;
    // Names may be added but none removed or replaced (chattr +a); faccessat does not say so.
    bool AppendOnly = false;
};

// The folder open as `folder`, as far as it can be looked at.
FolderInfo InfoOf(int folder);

// The output's folder, opened for reading when it can be, so that it can be synced after the
// rename (`syncable`); a folder one may write to but not list is only located. -1 with errno
// set when it cannot be opened at all.
int OpenFolder(const std::string& path, bool& syncable);

// What the existing output name allows.
struct OutputNameCheck {
    FileStep Refused = FileStep::None;  // why it cannot be replaced; None when it can
    int Error = 0;
    bool Exists = false;    // whether a file has that name now
    FileIdentity Existing;  // which file, when one has
    // The permission bits of the regular file it replaces, or of the one a link there leads to.
    mode_t Ceiling = 0777;
};

// Why the existing output name, if any, cannot be replaced. A folder cannot be renamed over;
// a name that leads back to the input (`input`, when it is a file) is refused, although the
// rename would replace only the name, because the user surely did not mean it. What the
// output's folder forbids (another user's file in a sticky folder, any file in an append-only
// one) is refused here too, before any work, as are names too long for the file system.
// With `replaceOnly` set, any other file than that one is refused as OutputExists.
OutputNameCheck CheckOutputName(int folder, const char* name, const struct stat* input,
                                const FolderInfo& folderInfo, bool replace,
                                const FileIdentity& replaceOnly = {});

// The file that has `name` in `folder` now; Set false when none has.
FileIdentity IdentityAt(int folder, const char* name);

// The descriptor of this process that `path` names, as the kernel would resolve it: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N,
// /proc/PID/fd/N with this process's PID, or a link (through links) to one of these. -1 when
// it names none.
int OwnDescriptorOf(const std::string& path);

// An output named by the caller that is an existing FIFO or character device, written as it
// comes: opened for writing, neither created nor truncated, following links as a shell's
// redirection does. Another user's node in a folder everyone may write to is refused, and so
// is a link of another user's there; through links, it is the node itself and its folder that
// decide. Fd -1 with Step None when the name is none (or nothing): the job goes on
// the usual way. Otherwise the opened descriptor, or -2 with the step and error when it is
// refused; a cancel while a FIFO waits for its reader gives FileStep::Cancelled.
struct DeviceOutcome {
    int Fd = -1;
    FileStep Step = FileStep::None;
    int Error = 0;
};
DeviceOutcome OpenDeviceOutput(const std::string& path, const FileJobOptions& options);
