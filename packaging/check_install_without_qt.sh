#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# A build without Qt, the build the command line is for, installs the command line with its
# manual page, completion and Debian's doc files, and nothing of the window's.
#
#   check_install_without_qt.sh SOURCE_DIR      (CMAKE_COMMAND: the cmake to use)
set -euo pipefail
source_dir="$1"
cmake="${CMAKE_COMMAND:-cmake}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-no-qt.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

if ! "$cmake" -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE -DXXTEA_BUILD_TESTS=OFF -DXXTEA_BUILD_BENCH=OFF \
    >"$scratch/log" 2>&1 ||
    ! "$cmake" --build "$scratch/build" >>"$scratch/log" 2>&1 ||
    ! "$cmake" --install "$scratch/build" --prefix "$scratch/prefix" >>"$scratch/log" 2>&1; then
    cat "$scratch/log" >&2
    echo "FAIL: the build without Qt did not configure, build or install" >&2
    exit 1
fi
installed="$(cd "$scratch/prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
# The command line's files, as its package holds them (check_package.sh reads the same list).
expected="$(LC_ALL=C sort "$(dirname "${BASH_SOURCE[0]}")/cli_files.txt")"
if [ "$installed" != "$expected" ]; then
    echo "FAIL: the build without Qt installs:" >&2
    echo "$installed" >&2
    exit 1
fi
"$scratch/prefix/bin/xxtea-workbench" self-test >/dev/null || {
    echo "FAIL: the installed command line's self-test failed" >&2
    exit 1
}
echo "a build without Qt installs the command line, its manual page and completion"
