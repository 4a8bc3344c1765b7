#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the benchmarks in build-release/ (the "release" preset: Release, -O3, no tests) and
# runs them one after the other: the cipher suite (plain block routine against the multi-chunk
# paths), then the file job on large cached files against plain copies with and without fsync,
# in wall time and CPU seconds. Arguments go to the file benchmark:
#
#   scripts/bench.sh [--threshold] [--size-mib N[,N...]] [--rounds R] [--dir FOLDER]
#
# The machines are shared: compare the ratios of one run, and run again when the load shown
# at the start and the end differs much.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing
# The preset builds only the two benchmark targets.
configure_and_build release
RELEASE_DIR="$ROOT/build-release"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$RELEASE_DIR/bench/xxtea_bench"
echo
"$RELEASE_DIR/bench/xxtea_file_bench" "$@"
