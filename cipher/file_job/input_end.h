// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The file job's input: a named regular file it opens, or a descriptor it is given, and
// whether the file changed while the job read it.

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "cipher/descriptor.h"

// The job's input, opened or given: whether it is a regular file, and then its state.
struct InputEnd {
    Descriptor Owned;  // a named input, opened here
    int Fd = -1;
    bool IsFile = false;
    struct stat Info {};
};

// The descriptor `fd` when it is one (>= 0), else the file `name`, which must be a regular
// file. False with `error` set (0 for a file of another kind) when the name cannot be opened.
bool OpenInputEnd(std::string_view name, int fd, InputEnd& input, int& error);

// Whether the input file changed since it was opened, or `bytesRead` is not all of it.
bool InputChanged(const InputEnd& input, uint64_t bytesRead);
