#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages for another Debian suite in a clean system of that suite, as
# Debian developers do, with nothing of the host mounted into it:
#   1. mmdebstrap makes a tarball of the suite's build system (variant buildd) from the Debian
#      mirror this machine is configured with, kept as build/chroots/SUITE.tar.zst (a plain
#      file; made again when older than a week);
#   2. the source package is built from a copy of the checkout (copy_source.sh);
#   3. sbuild builds it in the tarball (--chroot-mode=unshare), with its tests, and runs that
#      suite's lintian on the result (pedantic, info and experimental tags: any tag fails);
#   4. autopkgtest runs the packages' tests in the same tarball (its unshare back end).
#
#   scripts/debian-chroot.sh SUITE        (for instance trixie)
#
# The unshare modes map the building user to subordinate ids: without lines for that user in
# /etc/subuid and /etc/subgid the script says which are needed and stops; under CI, which runs
# as root on a machine of its own, it adds them. Everything goes to build/chroots/SUITE/; no
# step mounts anything on the host.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

[ $# -eq 1 ] && [[ "$1" =~ ^[a-z]+$ ]] || { echo "usage: $0 SUITE" >&2; exit 2; }
suite="$1"
install_missing mmdebstrap sbuild autopkgtest uidmap zstd
start=$SECONDS

# --- Subordinate ids -------------------------------------------------------------------------
user="$(id -un)"
needs_ids=0
for file in /etc/subuid /etc/subgid; do
    grep -q "^$user:" "$file" 2>/dev/null || needs_ids=1
done
if [ "$needs_ids" -eq 1 ]; then
    if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
        for file in /etc/subuid /etc/subgid; do
            grep -q "^root:" "$file" 2>/dev/null || echo "root:100000:65536" >>"$file"
        done
        echo "added root:100000:65536 to /etc/subuid and /etc/subgid"
    else
        echo "the unshare builds need subordinate ids for $user; add, as root:" >&2
        echo "  echo $user:100000:65536 >>/etc/subuid" >&2
        echo "  echo $user:100000:65536 >>/etc/subgid" >&2
        exit 1
    fi
fi

# --- The suite's tarball ---------------------------------------------------------------------
# The first Debian mirror of this machine's apt sources (deb822 or one-line form).
mirror="$(sed -n 's|^URIs: *\(https\?://[^ ]*/debian\)/\?$|\1|p' /etc/apt/sources.list.d/*.sources \
    2>/dev/null | head -n 1)"
if [ -z "$mirror" ]; then
    mirror="$(sed -n 's|^deb  *\(https\?://[^ ]*/debian\)/\?  *.*|\1|p' /etc/apt/sources.list \
        2>/dev/null | head -n 1)"
fi
mirror="${mirror:-http://deb.debian.org/debian}"
chroots="$BUILD_DIR/chroots"
tarball="$chroots/$suite.tar.zst"
work="$chroots/$suite"
mkdir -p "$chroots"
if [ ! -s "$tarball" ] || [ -n "$(find "$tarball" -mtime +7)" ]; then
    echo "making $tarball from $mirror"
    # mmdebstrap takes the format from the name's ending, so the name being made keeps it.
    partial="$chroots/$suite.partial.tar.zst"
    rm -rf "$partial"
    mmdebstrap --quiet --variant=buildd "$suite" "$partial" "deb $mirror $suite main"
    mv "$partial" "$tarball"
fi

# --- The source package ----------------------------------------------------------------------
rm -rf "$work"
mkdir -p "$work/source"
"$ROOT/packaging/copy_source.sh" "$ROOT" "$work/source/xxtea-workbench"
(cd "$work/source/xxtea-workbench" && dpkg-source --build . >/dev/null)
dsc="$(echo "$work"/source/xxtea-workbench_*.dsc)"

# --- The build, its tests and lintian --------------------------------------------------------
echo "building ${dsc##*/} for $suite in $tarball"
build_status=0
# The .changes names the changelog's distribution, as for an upload built in a chroot of
# another suite; the packages are built against the suite's.
distribution="$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Distribution)"
(cd "$work" && sbuild --chroot-mode=unshare --chroot="$tarball" --dist="$distribution" \
    --apt-update --no-apt-upgrade --no-run-piuparts --no-run-autopkgtest \
    --run-lintian --lintian-opts="$("$ROOT/packaging/run_lintian.sh" --options)" \
    --jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --build-dir="$work" \
    --nolog "$dsc") >"$work/sbuild.log" 2>&1 || build_status=$?
changes="$(ls "$work"/xxtea-workbench_*_"$(dpkg --print-architecture)".changes 2>/dev/null || true)"
if [ "$build_status" -ne 0 ] || [ -z "$changes" ]; then
    tail -n 80 "$work/sbuild.log" >&2
    echo "sbuild failed for $suite (status $build_status); its log is $work/sbuild.log" >&2
    exit 1
fi
# sbuild reports lintian's verdict in its summary rather than in its status.
lintian_verdict="$(sed -n 's/^Lintian: *//p' "$work/sbuild.log" | tail -n 1)"
if [ "$lintian_verdict" != pass ]; then
    sed -n '/^| Run lintian/,/^| Post Build/p' "$work/sbuild.log" >&2
    echo "$suite's lintian does not pass the packages (Lintian: ${lintian_verdict:-not run})" >&2
    exit 1
fi
grep -E '^[0-9]+% tests passed|tests failed out of|^Total Test time' "$work/sbuild.log" || true

# --- The packages' tests ---------------------------------------------------------------------
echo "running the packages' tests in $suite"
# The tarball holds no package lists: -U updates them (and upgrades) before the tests.
if ! autopkgtest --apt-upgrade "$changes" -- unshare --tarball "$tarball" \
    >"$work/autopkgtest.log" 2>&1; then
    tail -n 60 "$work/autopkgtest.log" >&2
    echo "autopkgtest failed in $suite; its log is $work/autopkgtest.log" >&2
    exit 1
fi
# The summary, from a log whose apt progress lines end in carriage returns.
tr '\r' '\n' <"$work/autopkgtest.log" |
    grep -a -E '^(self-test|file-round-trip|calc|window-offscreen) +(PASS|FAIL|SKIP)' || true
echo "$suite: built, tested, linted and autopkgtested in $((SECONDS - start)) s"
