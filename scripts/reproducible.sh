#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages twice from the same source, in copies of different names and
# depths, under different time zones, umasks and locales, and checks that every .deb (the
# -dbgsym ones too) is the same byte for byte. Where they differ, names each file that
# differs, and shows how with diffoscope when that is installed.
#
#   scripts/reproducible.sh
#
# The first build leaves out the tests (DEB_BUILD_OPTIONS=nocheck). The second is built as
# Debian's build machines build, by an ordinary user (nobody, when this runs as root) with
# every test, from a copy of the source of that user's own in a fresh temporary folder that
# goes afterwards (the working tree and build/ keep their owner), and lintian checks the
# source and binary packages it made. Installs what is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing lintian
start=$SECONDS
work="$BUILD_DIR/reproducible"
rm -rf "$work"
mkdir -p "$work"

# A locale of a decimal comma and other sorting than C, made in a folder of the build's own
# (no root needed); C.UTF-8 where the locale's sources are not installed.
second_locale=C.UTF-8
mkdir -p "$work/locales"
if [ -f /usr/share/i18n/locales/de_DE ] &&
    localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" >/dev/null 2>&1; then
    second_locale=de_DE.UTF-8
fi

# build_in FOLDER NAME UMASK OPTIONS [VARIABLE=VALUE...]: one build of the source in
# FOLDER/NAME, with that umask, DEB_BUILD_OPTIONS and environment.
build_in() {
    local folder="$1" name="$2" mask="$3" options="$4"
    shift 4
    if ! (umask "$mask" && env "$@" DEB_BUILD_OPTIONS="$options" \
        "$ROOT/packaging/build_debs.sh" "$ROOT" "$folder" "$name") >"$folder.log" 2>&1; then
        tail -n 40 "$folder.log" >&2
        echo "the build in $folder failed; its log is $folder.log" >&2
        exit 1
    fi
}
# build_as_user USER FOLDER NAME UMASK [VARIABLE=VALUE...]: one build with its tests, by USER,
# in a temporary folder of USER's; the packages and the log are copied to FOLDER.
build_as_user() {
    local user="$1" folder="$2" name="$3" mask="$4"
    shift 4
    local group scratch
    group="$(id -gn "$user")"
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-user-build.XXXXXX")"
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$scratch'" EXIT
    "$ROOT/packaging/copy_source.sh" "$ROOT" "$scratch/source"
    mkdir -p "$scratch/home" "$scratch/out"
    chown -R "$user:$group" "$scratch"
    local status=0
    (cd "$scratch" && umask "$mask" &&
        setpriv --reuid="$user" --regid="$group" --clear-groups \
            env HOME="$scratch/home" "$@" \
            DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" \
            "$scratch/source/packaging/build_debs.sh" "$scratch/source" "$scratch/out/builds" "$name") \
        >"$folder.log" 2>&1 || status=$?
    mkdir -p "$folder"
    # Everything the .changes lists (packages, .dsc, tarball, .buildinfo), and the .changes.
    find "$scratch/out/builds" -maxdepth 1 -type f -exec cp -t "$folder/" {} +
    rm -rf "$scratch"
    trap - EXIT
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$folder.log" >&2
        echo "the build as $user failed; its log is $folder.log" >&2
        exit 1
    fi
}
echo "build 1: UTC, umask 0022, locale C, no tests, in $work/first/xxtea-workbench"
build_in "$work/first" xxtea-workbench 0022 "nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" \
    TZ=UTC LC_ALL=C LANG=C LANGUAGE=
mkdir -p "$work/second"
if [ "$(id -u)" -eq 0 ]; then
    echo "build 2: as nobody, with the tests, Pacific/Kiritimati, umask 0002, locale" \
        "$second_locale, in a temporary folder of nobody's"
    # The locales made above are read by nobody too.
    chmod -R a+rX "$work/locales"
    build_as_user nobody "$work/second/other" xxtea-workbench-copy 0002 TZ=Pacific/Kiritimati \
        LOCPATH="$work/locales" LC_ALL="$second_locale" LANG="$second_locale" LANGUAGE=de
else
    echo "build 2: with the tests, Pacific/Kiritimati, umask 0002, locale $second_locale," \
        "in $work/second/other/xxtea-workbench-copy"
    build_in "$work/second/other" xxtea-workbench-copy 0002 "${DEB_BUILD_OPTIONS:-}" \
        TZ=Pacific/Kiritimati LOCPATH="$work/locales" LC_ALL="$second_locale" \
        LANG="$second_locale" LANGUAGE=de
fi
grep -E '^[0-9]+% tests passed' "$work/second/other.log" || true
changes=("$work"/second/other/*.changes)
if ! tags="$("$ROOT/packaging/run_lintian.sh" "${changes[0]}")"; then
    echo "$tags" >&2
    echo "lintian does not pass ${changes[0]}" >&2
    exit 1
fi
echo "lintian: no tags on ${changes[0]##*/}"

shopt -s nullglob
first=("$work"/first/*.deb)
second=("$work"/second/other/*.deb)
shopt -u nullglob
names() { printf '%s\n' "${@##*/}"; }
if [ ${#first[@]} -lt 2 ] || [ "$(names "${first[@]}")" != "$(names "${second[@]}")" ]; then
    echo "the builds made other packages: $(names "${first[@]}" | tr '\n' ' ')against" \
        "$(names "${second[@]}" | tr '\n' ' ')" >&2
    exit 1
fi
differ=0
for deb in "${first[@]}"; do
    name="${deb##*/}"
    if cmp -s "$deb" "$work/second/other/$name"; then
        echo "same: $name ($(sha256sum <"$deb" | cut -c1-16))"
        continue
    fi
    differ=1
    echo "DIFFERS: $name" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$deb" "$work/second/other/$name" >&2 || true
    else
        # Without diffoscope: the members, then the files of the data, that differ.
        for side in first second/other; do
            mkdir -p "$work/unpacked/$side/$name"
            dpkg-deb -R "$work/$side/$name" "$work/unpacked/$side/$name"
        done
        diff -r "$work/unpacked/first/$name" "$work/unpacked/second/other/$name" >&2 || true
        echo "(install diffoscope to see how they differ)" >&2
    fi
done
if [ "$differ" -ne 0 ]; then
    echo "the two builds are not the same" >&2
    exit 1
fi
echo "the two builds gave the same ${#first[@]} packages ($((SECONDS - start)) s)"
