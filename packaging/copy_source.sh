#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# copy_source.sh SOURCE_DIR DEST_DIR: copies the project's source into DEST_DIR (made if
# missing): the files git lists (tracked or new, not ignored, as they are in the working tree),
# or without git everything but the build folders. Each file of the copy is dated now, as in a
# fresh checkout.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR DEST_DIR" >&2; exit 2; }
source_dir="$(cd "$1" && pwd)"
mkdir -p "$2"

if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do
            # A file deleted from the working tree but not yet from the index is gone.
            if [ -e "$path" ] || [ -L "$path" ]; then
                printf '%s\0' "$path"
            fi
        done | tar --null --files-from=- -cf -) | tar -C "$2" --touch -xf -
else
    tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' -cf - . |
        tar -C "$2" --touch -xf -
fi
