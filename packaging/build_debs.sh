#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# build_debs.sh SOURCE_DIR OUT_DIR [NAME]: builds the Debian source and binary packages of
# SOURCE_DIR with dpkg-buildpackage -us -uc in a copy of it (copy_source.sh), OUT_DIR/NAME (NAME defaults
# to xxtea-workbench), so that the results land in OUT_DIR, which is emptied first, and never
# beside the user's source. DEB_BUILD_OPTIONS passes through (nocheck: no tests); the build
# runs CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, one per processor otherwise.
set -euo pipefail

[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 SOURCE_DIR OUT_DIR [NAME]" >&2; exit 2; }
out_dir="$2"
name="${3:-xxtea-workbench}"

rm -rf "$out_dir"
"$(dirname "${BASH_SOURCE[0]}")/copy_source.sh" "$1" "$out_dir/$name"

profiles=()
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]]; then
    # The tests' tools need not be installed for a build that does not run them.
    profiles=(-Pnocheck)
fi
(cd "$out_dir/$name" && dpkg-buildpackage -us -uc "-j${CMAKE_BUILD_PARALLEL_LEVEL:-auto}" "${profiles[@]}")
