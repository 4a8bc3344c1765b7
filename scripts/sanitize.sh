#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer and UBSan in build-asan/ (the "asan" preset:
# XXTEA_SANITIZE=ON, no benchmarks) and runs every test there, the fuzz corpora included.
# The preset sets the sanitizer options and the leak suppressions (scripts/lsan.supp) for the
# build's test discovery and for ctest. Exits non-zero on any failure or sanitizer report.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing
configure_and_build asan
run_tests asan
