#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Runs shellcheck at warning level over every shell script of the repository, as a test: the
# files git lists whose name ends in .sh, whose first line starts a shell (sh, bash, dash), or
# that name their shell for shellcheck in their first lines (`# shellcheck shell=bash`, as a
# file that is only sourced, the bash completion, does). Any warning fails the test; a false
# positive gets a `# shellcheck disable=` naming its code, with the reason beside it.
#
#   tests/shellcheck.sh SOURCE_DIR
#
# Exits 77 (skipped) when shellcheck is not installed.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
cd "$1"
if ! command -v shellcheck >/dev/null; then
    echo "shellcheck is not installed: skipped (./test installs it)"
    exit 77
fi

scripts=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    if [[ $file == *.sh ]] ||
        head -n 1 "$file" | grep -aEq '^#!(.*/|/usr/bin/env +)(ba|da)?sh( |$)' ||
        head -n 5 "$file" | grep -aq '^# shellcheck shell='; then
        scripts+=("$file")
    fi
done < <(git ls-files -z --cached --others --exclude-standard)
[ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts found in $PWD" >&2; exit 1; }

if ! shellcheck --severity=warning "${scripts[@]}"; then
    echo
    echo "shellcheck: warnings in the scripts above (of ${#scripts[@]} checked)"
    exit 1
fi
echo "shellcheck: no warnings in ${#scripts[@]} scripts: ${scripts[*]}"
