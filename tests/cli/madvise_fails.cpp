// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Preloaded into a built program (LD_PRELOAD): madvise refuses to keep pages out of core dumps,
// as on a kernel or sandbox without MADV_DONTDUMP; every other advice goes to the kernel.

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

extern "C" int madvise(void* start, size_t bytes, int advice) {
    if (advice == MADV_DONTDUMP) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(syscall(SYS_madvise, start, bytes, advice));
}
