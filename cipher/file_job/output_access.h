// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Who may read a job's output.

#include <sys/stat.h>

// Gives `output`, still empty and open to its owner alone, the access of `input` (described by
// `inputInfo`): its group where allowed, else no group rights; its permission bits, never
// setuid, setgid or sticky; its POSIX ACL, or bits no wider than that ACL where the output's
// file system keeps none; and no rights beyond the permission bits `ceiling` (those of an old
// output it replaces). `wider` says whether the file system, read back, lets the group or
// other users read where that did not (exFAT and FAT: every user may read). False with `error`
// set when a step failed.
bool CopyAccess(int output, int input, const struct stat& inputInfo, mode_t ceiling, bool& wider,
                int& error);

// For an output whose input has no access to copy (a pipe): the mode it was created with
// (`created`, before the umask), narrowed to `ceiling`; `wider` as for CopyAccess. False with
// `error` set when that failed.
bool NarrowAccess(int output, mode_t created, mode_t ceiling, bool& wider, int& error);
