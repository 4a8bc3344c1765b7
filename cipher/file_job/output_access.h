#pragma once
// Who may read a job's output.

#include <sys/stat.h>

// Gives `output`, still empty and open to its owner alone, the access of `input` (described by
// `inputInfo`): its group where allowed, else no group rights; its permission bits, never
// setuid, setgid or sticky; its POSIX ACL, or bits no wider than that ACL where the output's
// file system keeps none. False with `error` set when a step failed.
bool CopyAccess(int output, int input, const struct stat& inputInfo, int& error);
