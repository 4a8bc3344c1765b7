#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# What other processes can learn of the key from the built programs while they run.
#
#   check_key_traces.sh keys PROGRAM MADVISE_FAILS   the key line takes nothing after it, a key
#       file that is the data's standard input is refused, the key's text is gone from the
#       argument vector once read, the key memory failing is a message and exit 1, a name with
#       a direction override is shown escaped
#   check_key_traces.sh process PROGRAM [WINDOW]     as root: the key's text is gone from the
#       environment once read; both programs are not dumpable from their start, for an
#       ordinary user (nobody) running them. Exits 77 (skipped) when not root.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: $0 keys PROGRAM MADVISE_FAILS | process PROGRAM [WINDOW]" >&2; exit 2; }
MODE="$1"
PROGRAM="$(realpath "$2")"
THIRD="${3:+$(realpath "$3")}"  # the preloaded library, or the window's program
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-traces.XXXXXX")"
chmod 755 "$SCRATCH"  # nobody runs programs in it
cd "$SCRATCH" || exit 1
trap 'jobs -p | xargs -r kill 2>/dev/null; cd /; rm -rf "$SCRATCH"' EXIT

KEY=1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
head -c 5000 /dev/urandom >data
printf '%s\n' "$KEY" >key
chmod 600 key
"$PROGRAM" encrypt - --key-file=key <data >reference.enc || fail "the reference encryption failed"

# Waits up to 10 s for `condition` (a command) to hold.
eventually() {
    local _
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# The text of /proc/PID/FILE, its NULs as newlines.
proc_text() {
    tr '\0' '\n' <"/proc/$1/$2" 2>/dev/null
}

# Whether /proc/PID/FILE holds LINE as one of its strings.
proc_holds() {
    proc_text "$1" "$2" | grep -qx -- "$3"
}

# Started with its standard input a FIFO that stays open and empty, so the job waits after the
# key was read; $waiting is its process, fed and ended by finish_waiting.
start_waiting() {
    rm -f in.fifo
    mkfifo in.fifo
    exec 3<>in.fifo
    "$@" <in.fifo >waiting.enc 3>&- &
    waiting=$!
}
finish_waiting() {
    cat data >&3
    exec 3>&-
    wait "$waiting" || fail "$1: the job failed"
    cmp -s waiting.enc reference.enc || fail "$1: not the key's output"
}

keys_checks() {
    local status
    # The key file is the very pipe, or file, the data comes from: refused before a byte of it
    # is read.
    (echo "$KEY"; cat data) | "$PROGRAM" encrypt --key-file=/dev/stdin - >out 2>err
    status=$?
    [ "$status" -eq 2 ] && [ ! -s out ] && grep -q "is standard input, which holds the data" err ||
        fail "--key-file=/dev/stdin with - from a pipe: exit $status, $(cat err)"
    "$PROGRAM" encrypt --key-file=key - <key >out 2>err
    status=$?
    [ "$status" -eq 2 ] && [ ! -s out ] ||
        fail "--key-file naming the file standard input reads: exit $status, $(cat err)"

    # From a pipe, the key line takes no byte after it: the next reader of the pipe gets them.
    printf '%s\nthe rest of the pipe\n' "$KEY" |
        { "$PROGRAM" encrypt -q -f data -o piped.enc --key-stdin && cat >rest; }
    [ "$(cat rest 2>/dev/null)" = "the rest of the pipe" ] ||
        fail "--key-stdin read past its line: the pipe held '$(cat rest 2>/dev/null)' after it"

    # The key's text in the argument vector is blanks once read, while the job runs; its
    # length, and every argument after it, stay as they were.
    local blanks
    blanks="$(printf '%*s' ${#KEY} '')"
    start_waiting "$PROGRAM" encrypt - "--key=$KEY" -q
    eventually proc_holds "$waiting" cmdline "--key=$blanks" ||
        fail "--key=: the process list shows $(proc_text "$waiting" cmdline | grep -- --key)"
    proc_text "$waiting" cmdline | grep -q "${KEY%%,*}" && fail "--key=: the key is in argv"
    finish_waiting "--key="
    start_waiting "$PROGRAM" encrypt - --key "$KEY" -q
    eventually proc_holds "$waiting" cmdline "$blanks" ||
        fail "--key K: the process list shows $(proc_text "$waiting" cmdline | tr '\n' ' ')"
    proc_holds "$waiting" cmdline -q || fail "--key K: the argument after it moved"
    finish_waiting "--key K"

    # Where the key memory cannot keep a key out of core dumps, every command says why and
    # exits 1, with no output.
    local command
    for command in self-test "encrypt data -o shim.enc --key=$KEY"; do
        # shellcheck disable=SC2086 # the command's words
        LD_PRELOAD="$1" ASAN_OPTIONS=verify_asan_link_order=0 "$PROGRAM" $command >out 2>err
        status=$?
        [ "$status" -eq 1 ] && [ ! -s out ] && [ ! -e shim.enc ] &&
            grep -qx "xxtea-workbench: cannot keep the key out of core dumps: Invalid argument" err ||
            fail "${command%% *} with madvise failing: exit $status, $(cat out err)"
    done

    # A direction override in a name would show the message reversed: it is an escape.
    "$PROGRAM" encrypt $'invoice\u202Efdp.exe' --key-file=key 2>err
    grep -qF "'invoice'\$'\\342\\200\\256''fdp.exe'" err ||
        fail "a name with U+202E is shown as $(cat err)"
}

process_checks() {
    # The environment's key is blanks once read; the name stays, so nothing after it moves.
    local blanks
    blanks="$(printf '%*s' ${#KEY} '')"
    XXTEA_WORKBENCH_KEY="$KEY" start_waiting "$PROGRAM" encrypt - -q
    eventually proc_holds "$waiting" environ "XXTEA_WORKBENCH_KEY=$blanks" ||
        fail "the environment holds $(proc_text "$waiting" environ | grep XXTEA_WORKBENCH_KEY)"
    finish_waiting "XXTEA_WORKBENCH_KEY"

    # Run as nobody and looked at as nobody: from the program's start its memory belongs to
    # root and does not open. The command line is held in a write of --help into a full pipe,
    # before any key exists; the window just runs.
    local nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    mkdir home && chown nobody:nogroup home
    mkfifo full.fifo && chmod 666 full.fifo
    exec 4<>full.fifo
    dd if=/dev/zero bs=4096 count=64 oflag=nonblock >&4 2>/dev/null
    local programs=("$PROGRAM --help" "${1:+$1 -platform offscreen}")
    local program
    for program in "${programs[@]}"; do
        [ -n "$program" ] || { echo "SKIP: no window program in this build"; continue; }
        # shellcheck disable=SC2016 # expanded by the inner shell
        HOME="$SCRATCH/home" QT_QPA_PLATFORM=offscreen "${nobody[@]}" bash -c '
            $1 >full.fifo 2>/dev/null 4>&- &
            pid=$!
            for _ in $(seq 200); do
                tr "\0" " " </proc/$pid/cmdline 2>/dev/null | grep -q -- "${1#* }" && break
                sleep 0.05
            done
            # The loader runs before main: a moment after the exec at most.
            for _ in $(seq 60); do
                owner=$(stat -c %u /proc/$pid/mem)
                [ "$owner" = 0 ] && break
                sleep 0.05
            done
            if (exec 5</proc/$pid/mem) 2>/dev/null; then owner="$owner, opened"; fi
            kill $pid
            echo "$owner"' _ "$program" >owner
        [ "$(cat owner)" = 0 ] ||
            fail "${program%% *} as nobody: /proc/PID/mem belongs to uid $(cat owner)"
    done
    exec 4>&-
}

case "$MODE" in
    keys) keys_checks "$THIRD" ;;
    process)
        if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
            echo "SKIP: needs root and setpriv (to read another user's /proc/PID/environ and to run as nobody)"
            exit 77
        fi
        # A package build's folder may be closed to other users (sbuild's is its user's alone).
        if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$PROGRAM"; then
            echo "SKIP: nobody cannot run $PROGRAM (a folder on its path is closed to other users)"
            exit 77
        fi
        process_checks "$THIRD"
        ;;
    *) echo "unknown mode $MODE" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
