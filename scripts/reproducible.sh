#!/usr/bin/env bash
# Builds the Debian packages twice from the same source, in copies of different names and
# depths, under different time zones, umasks and locales, and checks that every .deb (the
# -dbgsym ones too) is the same byte for byte. Where they differ, names each file that
# differs, and shows how with diffoscope when that is installed.
#
#   scripts/reproducible.sh
#
# The builds go to build/reproducible/ and leave out the tests (DEB_BUILD_OPTIONS=nocheck):
# ./test runs them, and they do not change what is packaged. Installs what is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing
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

# build_in FOLDER NAME UMASK [VARIABLE=VALUE...]: one build, with that umask and environment.
build_in() {
    local folder="$1" name="$2" mask="$3"
    shift 3
    if ! (umask "$mask" && env "$@" DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" \
        "$ROOT/packaging/build_debs.sh" "$ROOT" "$folder" "$name") >"$folder.log" 2>&1; then
        tail -n 40 "$folder.log" >&2
        echo "the build in $folder failed; its log is $folder.log" >&2
        exit 1
    fi
}
echo "build 1: UTC, umask 0022, locale C, in $work/first/xxtea-workbench"
build_in "$work/first" xxtea-workbench 0022 TZ=UTC LC_ALL=C LANG=C LANGUAGE=
echo "build 2: Pacific/Kiritimati, umask 0002, locale $second_locale, in $work/second/other/xxtea-workbench-copy"
mkdir -p "$work/second"
build_in "$work/second/other" xxtea-workbench-copy 0002 TZ=Pacific/Kiritimati \
    LOCPATH="$work/locales" LC_ALL="$second_locale" LANG="$second_locale" LANGUAGE=de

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
