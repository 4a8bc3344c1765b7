#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Checks the bash completion as bash-completion runs it: the commands, each command's options,
# and files where a file belongs.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 COMPLETION_FILE" >&2; exit 2; }
COMPLETION="$(realpath "$1")"
LIBRARY=/usr/share/bash-completion/bash_completion
if [ ! -f "$LIBRARY" ]; then
    echo "bash-completion is not installed: nothing to check against" >&2
    exit 1
fi
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-completion.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1
touch notes.txt notes.txt.enc other.txt
mkdir docs docs.enc
# shellcheck disable=SC1090
source "$LIBRARY"
# shellcheck disable=SC1090
source "$COMPLETION"
# Outside a real completion bash refuses compopt; what it sets is not checked here.
compopt() { :; }

failures=0
# offers "LINE" EXPECTED...: completing the last word of LINE offers exactly EXPECTED.
offers() {
    local line="$1"
    shift
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    _xxtea_workbench xxtea-workbench "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got want
    got="$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort)"
    want="$(printf '%s\n' "$@" | sed '/^$/d' | LC_ALL=C sort)"
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' offers '$(echo $got)', not '$(echo $want)'" >&2
        failures=$((failures + 1))
    fi
}

offers "xxtea-workbench " encrypt decrypt block self-test calc
offers "xxtea-workbench de" decrypt
offers "xxtea-workbench --ver" --version
offers "xxtea-workbench encrypt --no" --no-sync
offers "xxtea-workbench encrypt --key" --key= --key-file= --key-stdin
offers "xxtea-workbench encrypt --key-file no" notes.txt notes.txt.enc
offers "xxtea-workbench encrypt --key-file=no" notes.txt notes.txt.enc
# encrypt skips the program's own outputs (.enc) unless forced; decrypt offers them, and any
# file where none matches. Folders are offered either way, to go into.
offers "xxtea-workbench encrypt no" notes.txt
offers "xxtea-workbench encrypt " notes.txt other.txt docs docs.enc
offers "xxtea-workbench encrypt --force no" notes.txt notes.txt.enc
offers "xxtea-workbench -f encrypt a.txt no" notes.txt notes.txt.enc
offers "xxtea-workbench decrypt no" notes.txt.enc
offers "xxtea-workbench decrypt " notes.txt.enc docs docs.enc
offers "xxtea-workbench decrypt ot" other.txt
offers "xxtea-workbench decrypt do" docs docs.enc
offers "xxtea-workbench -q decrypt -o no" notes.txt notes.txt.enc
offers "xxtea-workbench encrypt --key "
offers "xxtea-workbench calc "
offers "xxtea-workbench bl" block
offers "xxtea-workbench block " encrypt decrypt
offers "xxtea-workbench -q block --key-file key.txt d" decrypt
offers "xxtea-workbench block encrypt "
offers "xxtea-workbench block encrypt --ve" --vector=
offers "xxtea-workbench block encrypt --tr" --trace --trace=
offers "xxtea-workbench block encrypt --trace=s" steps
offers "xxtea-workbench block encrypt --vector 2" 2 20
offers "xxtea-workbench block encrypt --vector=1" 1 10 11 12 13 14 15 16 17 18 19
offers "xxtea-workbench block encrypt --vector 3 --k" --key= --key-file= --key-stdin
offers "xxtea-workbench block encrypt --trace --q" --quiet

[ "$failures" -eq 0 ] || exit 1
echo "the completion offers what it should"
