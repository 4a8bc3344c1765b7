#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the cipher and its tests with ThreadSanitizer in build-tsan/ (the "tsan" preset:
# XXTEA_TSAN=ON with GCC, no hardening, no benchmarks) and runs the cipher's suites there: the
# routine and its SIMD paths, the key's memory, and the file job one way and another (the
# pipeline's threads, the batch's sync thread, a cancel from a signal, jobs on two threads one
# after the other). The preset builds only those test programs, and its test filter (a ctest
# -R of their suites) runs only their tests. Left out: the mounts' tests, which need root and
# FUSE daemons and run the command line, which this preset does not build; and of the faults'
# tests the table of every fault, which takes over three minutes under ThreadSanitizer (the
# others of that suite take seconds). Exits non-zero on any failure or report.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing
configure_and_build tsan
run_tests tsan
