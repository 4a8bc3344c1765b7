#!/usr/bin/env bash
# build_debs.sh SOURCE_DIR OUT_DIR [NAME]: builds the Debian packages of SOURCE_DIR with
# dpkg-buildpackage -us -uc -b in a copy of it, OUT_DIR/NAME (NAME defaults to
# xxtea-workbench), so that the results land in OUT_DIR, which is emptied first, and never
# beside the user's source. The copy holds the files git lists (tracked or new, not ignored,
# as they are in the working tree), or without git everything but the build folders; each
# file of it is dated now, as in a fresh checkout.
# DEB_BUILD_OPTIONS passes through (nocheck: no tests); the build runs
# CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, one per processor otherwise.
set -euo pipefail

[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 SOURCE_DIR OUT_DIR [NAME]" >&2; exit 2; }
source_dir="$(cd "$1" && pwd)"
out_dir="$2"
name="${3:-xxtea-workbench}"

rm -rf "$out_dir"
mkdir -p "$out_dir/$name"
out_dir="$(cd "$out_dir" && pwd)"
copy="$out_dir/$name"

if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1 &&
    [ "$(git -C "$source_dir" rev-parse --show-toplevel)" = "$source_dir" ]; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do
            # A file deleted from the working tree but not yet from the index is gone.
            if [ -e "$path" ] || [ -L "$path" ]; then
                printf '%s\0' "$path"
            fi
        done | tar --null --files-from=- -cf -) | tar -C "$copy" --touch -xf -
else
    tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$copy" --touch -xf -
fi

profiles=()
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]]; then
    # The tests' tools need not be installed for a build that does not run them.
    profiles=(-Pnocheck)
fi
(cd "$copy" && dpkg-buildpackage -us -uc -b "-j${CMAKE_BUILD_PARALLEL_LEVEL:-auto}" "${profiles[@]}")
