#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds everything with clang 14 in build-clang/ (the "clang" preset: the program, the window,
# every test and the benchmarks, with the same warnings as errors) and runs the tests there. Left
# out are those whose outcome does not depend on the compiler, which ./test runs: the checks of
# the sources (static analysis, format, shellcheck, the include graph) and the package checks,
# which build with the package build's compiler. Installs what is missing, clang among it.
# Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# The clang build's compiler; the tests' tools as ./test installs them.
CLANG_PACKAGES=(clang-14)
install_missing "${CLANG_PACKAGES[@]}" "${ROOT_TEST_PACKAGES[@]}" "${WINDOW_TEST_PACKAGES[@]}"
configure_and_build clang
run_tests clang
