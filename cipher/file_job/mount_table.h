// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// What the system's table of mounts (/proc/self/mountinfo) says of the file system that holds
// a folder: statfs cannot tell devtmpfs from tmpfs, nor a FUSE mount's options.

#include <string>

struct MountFacts {
    bool Known = false;  // the folder's mount was found in the table
    std::string Type;    // "ext4", "devtmpfs", "fuse.exfat", ...
    // The kernel makes and removes the names in it itself (devtmpfs, procfs, sysfs).
    bool KernelOwned = false;
    // Every user may open its files whatever their permission bits say: FUSE mounted with
    // allow_other and without default_permissions, where the kernel checks no modes.
    bool ModesUnenforced = false;
};

// The mount of the folder open as `folder`, found by its mount id (or, on a kernel that gives
// none, by its device). The table is opened with openat, which a test's seam may answer.
MountFacts MountOf(int folder);
