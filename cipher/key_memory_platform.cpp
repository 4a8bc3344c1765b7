// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/key_memory_platform.h"

#include <sys/mman.h>

#if XXTEA_HAVE_PR_SET_DUMPABLE
#include <sys/prctl.h>
#endif

bool KeepPagesOutOfCoreDumps([[maybe_unused]] void* start, [[maybe_unused]] size_t bytes) {
#if XXTEA_HAVE_MADV_DONTDUMP
    return madvise(start, bytes, MADV_DONTDUMP) == 0;
#else
    return true;  // no core dumps to keep them out of
#endif
}

bool LockPages([[maybe_unused]] void* start, [[maybe_unused]] size_t bytes) {
#if XXTEA_HAVE_MLOCK2
    // Locked as its pages are first used, so the untouched rest costs no memory; kernels
    // before 4.4 (and some emulators) lock only the whole region at once.
    if (mlock2(start, bytes, MLOCK_ONFAULT) == 0) {
        return true;
    }
#endif
#if XXTEA_HAVE_MLOCK
    return mlock(start, bytes) == 0;
#else
    return false;
#endif
}

bool MakeProcessUndumpable() {
#if XXTEA_HAVE_PR_SET_DUMPABLE
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
    return true;  // no other process can read this one
#endif
}
