#!/usr/bin/env bash
# Runs the built program as a script on a server would: no display, a throwaway HOME, the key
# kept out of the arguments. Checks exit statuses, outputs and that the window still refuses
# to start without a display unless a platform is named.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PROGRAM" >&2; exit 2; }
PROGRAM="$(realpath "$1")"

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-cli.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XXTEA_WORKBENCH_KEY
export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect STATUS STDOUT-PATTERN STDERR-PATTERN -- ARGS...: runs the program (stdin from
# $INPUT, or nothing) and matches each whole output against an extended regular expression.
expect() {
    local status="$1" out_pattern="$2" err_pattern="$3"
    shift 4
    local got
    "$PROGRAM" "$@" <"${INPUT:-/dev/null}" >out.txt 2>err.txt
    got=$?
    [ "$got" -eq "$status" ] || fail "$*: exit $got, not $status ($(cat err.txt))"
    matches "$out_pattern" out.txt || fail "$*: stdout is '$(cat out.txt)'"
    matches "$err_pattern" err.txt || fail "$*: stderr is '$(cat err.txt)'"
}

# matches PATTERN FILE: the whole file matches; an empty pattern wants an empty file.
matches() {
    if [ -z "$1" ]; then
        [ ! -s "$2" ]
    else
        grep -Ezq "^$1\$" "$2"
    fi
}

key=1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809
head -c 100003 /dev/urandom >plain.bin

expect 0 'xxtea-workbench [0-9]+\.[0-9]+\.[0-9]+'$'\n' '' -- --version
expect 0 'Usage: xxtea-workbench.*XXTEA_WORKBENCH_KEY.*' '' -- --help
expect 0 '(#[^[:cntrl:]]*  MATCH[[:cntrl:]]){20}20 of 20 vectors match'$'\n' '' -- self-test
expect 2 '' "xxtea-workbench: unknown option '--frobnicate'"$'\n''Try .*' -- --frobnicate
expect 2 '' "xxtea-workbench: invalid key: '\\\$xyz' is not a valid integer value"$'\n''Try .*' -- encrypt plain.bin --key 1,xyz,3,4
expect 1 '' "xxtea-workbench: cannot open 'missing.bin': No such file or directory"$'\n' -- \
    encrypt missing.bin --key "$key"

expect 1 '' "xxtea-workbench: '/' is not a regular file"$'\n' -- decrypt / --key "$key"

# The three ways of giving the key write the same file.
expect 0 '' '' -- encrypt plain.bin --key "$key"
mv plain.bin.enc by-option.enc
XXTEA_WORKBENCH_KEY="$key" expect 0 '' '' -- encrypt plain.bin
cmp -s plain.bin.enc by-option.enc || fail "the key from the environment gave another file"
rm -f plain.bin.enc
printf '%s\n' "$key" >key.txt
INPUT=key.txt expect 0 '' '' -- encrypt plain.bin --key-stdin
cmp -s plain.bin.enc by-option.enc || fail "the key from standard input gave another file"
cmp -s plain.bin.enc plain.bin && fail "encrypting left the bytes as they were"

INPUT=key.txt expect 0 '' '' -- decrypt plain.bin.enc --key-stdin
{ cat plain.bin; printf '\0'; } | cmp -s - plain.bin.enc.dec ||
    fail "decrypting did not give the plaintext back with its padding"

# An output that cannot be created: its name is taken by a folder that cannot be replaced.
mkdir -p blocked.bin.enc/inside
printf 'abcd' >blocked.bin
expect 1 '' "xxtea-workbench: cannot (create|save) 'blocked.bin.enc'.*" -- encrypt blocked.bin --key "$key"

# A folder the user may not write to gives the reason in the words of the C library. Root may
# write anywhere, so as root the program runs as nobody (the scratch folder lets it pass).
mkdir read-only
printf 'abcd' >read-only/a.txt
chmod 555 read-only
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$SCRATCH"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if ! "${as_user[@]}" "$PROGRAM" --version >/dev/null 2>&1; then
    echo "nobody cannot run $PROGRAM here: the read-only folder is left out"
else
    (cd read-only && "${as_user[@]}" "$PROGRAM" encrypt a.txt --key "$key" >../out.txt 2>../err.txt)
    got=$?
    [ "$got" -eq 1 ] || fail "encrypting in a read-only folder: exit $got, not 1"
    matches "xxtea-workbench: cannot create 'a.txt.enc': Permission denied"$'\n' err.txt ||
        fail "encrypting in a read-only folder: stderr is '$(cat err.txt)'"
fi
chmod 755 read-only

# No command: the window, which needs a display or a named platform.
expect 1 '' 'xxtea-workbench: no display found.*' --
if command -v timeout >/dev/null; then
    # The offscreen window stays up until it is stopped.
    timeout 3 "$PROGRAM" -platform offscreen >out.txt 2>err.txt
    got=$?
    [ "$got" -eq 124 ] || fail "-platform offscreen: the window ended with $got ($(cat err.txt))"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the command line behaves as expected"
