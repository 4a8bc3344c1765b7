#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Versions Debian's tools put on top of the project's own entry build: a binary-only rebuild
# (1.3.0+b1, as sbuild's --binNMU writes it) and a backport with an epoch
# (1:1.4.0~bpo12+1). Each is configured on a copy of the changelog and built without Qt; the
# command line's --version, the manual page and the AppStream release show the version without
# its epoch and the entry's own date.
#
#   check_release_version.sh SOURCE_DIR      (CMAKE_COMMAND: the cmake to use)
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
cmake="${CMAKE_COMMAND:-cmake}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-release.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# entry VERSION DISTRIBUTION DATE: a changelog entry above the project's latest one.
entry() {
    printf 'xxtea-workbench (%s) %s; urgency=medium\n\n  * Rebuilt.\n\n' "$1" "$2"
    printf ' -- Debian Builder <builder@example.org>  %s\n\n' "$3"
}

failed=0
check() {
    local version="$1" shown="$2" date="$3" iso="$4"
    { entry "$version" bookworm-backports "$date"; cat "$source_dir/debian/changelog"; } \
        >"$scratch/changelog"
    if ! "$cmake" -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE -DXXTEA_BUILD_TESTS=OFF -DXXTEA_BUILD_BENCH=OFF \
        -DXXTEA_HARDENING=OFF -DXXTEA_CHANGELOG="$scratch/changelog" >"$scratch/log" 2>&1 ||
        ! "$cmake" --build "$scratch/build" --target xxtea-workbench >>"$scratch/log" 2>&1; then
        cat "$scratch/log" >&2
        echo "FAIL: $version does not configure and build" >&2
        failed=1
        return
    fi
    local got
    got="$("$scratch/build/app/xxtea-workbench" --version | head -n 1)"
    if [[ "$got" != *" $shown" ]]; then
        echo "FAIL: $version: --version says '$got', not '... $shown'" >&2
        failed=1
    fi
    local th
    th="$(grep '^\.TH' "$scratch/build/packaging/xxtea-workbench.1")"
    if [ "$th" != ".TH XXTEA-WORKBENCH 1 \"$iso\" \"xxtea-workbench $shown\" \"User Commands\"" ]; then
        echo "FAIL: $version: the manual page's heading is $th" >&2
        failed=1
    fi
    local metainfo
    metainfo="$(echo "$scratch"/build/packaging/*.metainfo.xml)"
    if ! grep -Fq "<release version=\"$shown\" date=\"$iso\"/>" "$metainfo"; then
        echo "FAIL: $version: the metainfo's release is $(grep '<release ' "$metainfo")" >&2
        failed=1
    fi
    if command -v appstreamcli >/dev/null && ! "$here/check_metainfo.sh" "$metainfo" >&2; then
        echo "FAIL: $version: the metainfo does not validate" >&2
        failed=1
    fi
}

check 1.3.0+b1 1.3.0+b1 "Sat, 09 Jan 2027 12:00:00 +0000" 2027-01-09
check 1:1.4.0~bpo12+1 1.4.0~bpo12+1 "Mon, 1 Feb 2027 08:30:00 +0100" 2027-02-01
[ "$failed" -eq 0 ] || exit 1
echo "a binary-only rebuild and an epoch's backport configure, build and show their versions"
