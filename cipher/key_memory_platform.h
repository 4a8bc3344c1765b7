// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The operating system's part of the key memory, in one place: keeping pages out of core dumps,
// locking them against swap and keeping other programs of the same user from reading the
// process. Each call does what the platform the build found offers; where a platform has no
// such thing (no core dumps, no swap, no other processes), the call has nothing to protect
// against and succeeds.

#include <cstddef>

// Keeps `bytes` at `start` out of core dumps. False with errno set when the platform has core
// dumps and refused.
bool KeepPagesOutOfCoreDumps(void* start, size_t bytes);

// Locks `bytes` at `start` in memory, page by page as they are first used where the kernel can.
// False when they stay unlocked (limits, or no locking on the platform): they are used so.
bool LockPages(void* start, size_t bytes);

// Makes the process not dumpable for the rest of its life: no core file, no ptrace and no
// /proc/PID/mem for other processes of the same user. False with errno set when refused.
bool MakeProcessUndumpable();
