#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Runs the command-line program as a script on a server would: no display, a throwaway HOME,
# the key kept out of the arguments. A table of command lines (exit status, standard input,
# standard output, standard error), then what a table cannot hold: signals, limits, a
# terminal, the window started through the front program.
#
#   check_command_line.sh PROGRAM              the program of a build tree
#   check_command_line.sh --installed BUILD    the same checks on `cmake --install BUILD` into
#                                              a scratch prefix ($CMAKE_COMMAND or cmake)
set -uo pipefail

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-cli.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT

if [ $# -eq 2 ] && [ "$1" = --installed ]; then
    if ! "${CMAKE_COMMAND:-cmake}" --install "$2" --prefix "$SCRATCH/prefix" >"$SCRATCH/install.log" 2>&1; then
        cat "$SCRATCH/install.log" >&2
        echo "FAIL: cmake --install $2 failed" >&2
        exit 1
    fi
    PROGRAM="$SCRATCH/prefix/bin/xxtea-workbench"
elif [ $# -eq 1 ]; then
    PROGRAM="$(realpath "$1")"
else
    echo "usage: $0 PROGRAM | --installed BUILD_DIR" >&2
    exit 2
fi

cd "$SCRATCH" || exit 1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XXTEA_WORKBENCH_KEY POSIXLY_CORRECT
export LC_ALL=C.UTF-8
export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
mkdir work
cd work || exit 1

# Failures go to the standard error the script started with, which the signal checks keep free
# of bash's notes on its jobs ("Hangup").
exec 9>&2
failures=0
fail() {
    echo "FAIL: $*" >&9
    failures=$((failures + 1))
}

# matches PATTERN FILE: the whole file matches the extended regular expression (in which a
# line break is an ordinary character); an empty pattern wants an empty file, and =NAME wants
# the bytes of the file NAME.
matches() {
    if [ -z "$1" ]; then
        [ ! -s "$2" ]
    elif [ "${1:0:1}" = = ]; then
        cmp -s "${1:1}" "$2"
    else
        local text
        text="$(cat "$2"; echo .)"
        [[ "${text%.}" =~ ^$1$ ]]
    fi
}

# row STATUS STDIN STDOUT STDERR -- ARGS...: runs the program with standard input from the
# file STDIN (- for none) and checks its exit status and both outputs. The folder holds the
# same names afterwards, plus those in $NEW; $RUN_ENV holds variables for the program alone.
row() {
    local status="$1" input="$2" out_pattern="$3" err_pattern="$4"
    shift 5
    local got before after
    [ "$input" = - ] && input=/dev/null
    before="$(ls -A | LC_ALL=C sort)"
    # shellcheck disable=SC2086
    env ${RUN_ENV:-} "$PROGRAM" "$@" <"$input" >../out.txt 2>../err.txt
    got=$?
    after="$(ls -A | LC_ALL=C sort)"
    [ "$got" -eq "$status" ] || fail "$*: exit $got, not $status ($(cat ../err.txt))"
    matches "$out_pattern" ../out.txt || fail "$*: stdout is '$(head -c 300 ../out.txt)'"
    matches "$err_pattern" ../err.txt || fail "$*: stderr is '$(cat ../err.txt)'"
    local expected
    expected="$(printf '%s\n' "$before" ${NEW:-} | sed '/^$/d' | LC_ALL=C sort -u)"
    [ "$after" = "$expected" ] || fail "$*: the folder holds $(echo $after), not $(echo $expected)"
}

# ended PID: waits for the background program PID, killing it when it has not ended within
# 10 s (a signal it missed); its exit status.
ended() {
    local i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        kill -KILL "$1"
        fail "the program did not end within 10 s of the signal"
    fi
    wait "$1"
}

N=$'\n'
TRY="Try 'xxtea-workbench --help' for more information.$N"
P=xxtea-workbench
key=1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809
export XXTEA_WORKBENCH_KEY="$key"
head -c 100003 /dev/urandom >plain.bin
printf 'abc' >tiny.bin
printf '%s\n' "$key" >../key.txt
touch ../empty

# The reference outputs: the file job's, which the program's own tests compare with the
# window's.
"$PROGRAM" encrypt plain.bin -q && mv plain.bin.enc ../plain.enc
"$PROGRAM" decrypt plain.bin -q && mv plain.bin.dec ../plain.dec
"$PROGRAM" encrypt tiny.bin -q && mv tiny.bin.enc ../tiny.enc
cmp -s ../plain.enc plain.bin && fail "encrypting left the bytes as they were"
{ cat plain.bin; printf '\0'; } >../padded
"$PROGRAM" decrypt ../plain.enc -o ../round.trip
cmp -s ../round.trip ../padded || fail "decrypting did not give the plaintext back with its padding"

#   status stdin      stdout           stderr                                                            args
row 0      -          "$P [0-9]+\.[0-9]+\.[0-9]+$N" ''                                            -- --version
row 0      -          "Usage: $P.*XXTEA_WORKBENCH_KEY.*"  ''                                        -- --help
row 0      -          "(#[^[:cntrl:]]*  MATCH$N){20}20 of 20 vectors match$N" ''                    -- self-test
"$PROGRAM" --help | awk 'length > 79 { print; bad = 1 } END { exit bad }' >../long.txt ||
    fail "--help lines over 79 characters: $(cat ../long.txt)"
# Streams both ways, -o, -o -.
row 0      plain.bin  =../plain.enc    ''                                                            -- encrypt -
row 0      ../plain.enc =../padded     ''                                                            -- decrypt - --no-sync
row 0      -          =../plain.enc    ''                                                            -- encrypt plain.bin -o -
NEW=out.bin row 0 -   ''               ''                                                            -- encrypt plain.bin -o out.bin
cmp -s out.bin ../plain.enc || fail "-o out.bin is not the file job's output"
NEW=in.enc row 0 plain.bin ''          ''                                                            -- encrypt -q --output=in.enc -
cmp -s in.enc ../plain.enc || fail "- -o in.enc is not the file job's output"
rm -f out.bin in.enc
# Several files, one missing: the others are done, exit 1.
NEW="plain.bin.enc tiny.bin.enc" row 1 - '' "$P: cannot open 'gone.bin': No such file or directory$N$P: warning: 'tiny.bin' is not encrypted: a file of 1 to 4 bytes is written as it is$N" -- encrypt plain.bin gone.bin tiny.bin
cmp -s plain.bin.enc ../plain.enc && cmp -s tiny.bin.enc ../tiny.enc || fail "several files: not the single files' outputs"
# An existing output stays, unless --force.
row 1      -          ''               "$P: 'plain.bin.enc' already exists; --force replaces it$N"   -- encrypt plain.bin
printf 'old' >tiny.bin.enc
row 0      -          ''               ''                                                            -- encrypt -fq tiny.bin
cmp -s tiny.bin.enc ../tiny.enc || fail "--force did not replace the output"
row 0      -          ''               "$P: 'plain.bin.enc' already has the .enc suffix; skipped \(--force encrypts it\)$N" -- encrypt plain.bin.enc
rm -f plain.bin.enc tiny.bin.enc
row 0      tiny.bin   =../tiny.enc     "$P: warning: standard input is not encrypted: .*$N"          -- encrypt -
row 0      tiny.bin   =../tiny.enc     ''                                                            -- encrypt - -q
# Every way in and out goes through the one engine: a device or FIFO named with -o is written
# into, a folder and an output that is the input are refused before a byte is read, a stream's
# plaintext stays private, a long name works on every path, /proc files are read.
# The FIFO and the character device are the test's own: a null device (1:3) in its folder.
mkfifo fifo
cat fifo >../fifo.enc &
reader=$!
row 0      -          ''               ''                                                            -- encrypt plain.bin -f -o fifo
wait "$reader"
cmp -s ../fifo.enc ../plain.enc && [ -p fifo ] || fail "-f -o fifo: not written into the FIFO"
rm -f fifo ../fifo.enc
if [ "$(id -u)" = 0 ] && mknod null c 1 3 2>/dev/null && : 2>/dev/null >null; then
    row 0  -          ''               ''                                                            -- encrypt plain.bin -f -o null
    [ -c null ] || fail "-f -o null replaced the device"
else
    echo "not root, or the test folder is on a nodev mount: -o onto a character device is left out"
fi
rm -f null
# A name that leads to a descriptor of the program is written into it, as a shell's redirection
# does, and never replaced; a descriptor not open for writing is refused before a byte is read.
ln -s /proc/self/fd/1 to-stdout
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 to-stdout; do
    "$PROGRAM" encrypt plain.bin -o "$name" >descriptor.enc 2>../err.txt &&
        cmp -s descriptor.enc ../plain.enc || fail "-o $name onto a file: '$(cat ../err.txt)'"
    "$PROGRAM" encrypt plain.bin -f -o "$name" 2>../err.txt | cmp -s - ../plain.enc ||
        fail "-f -o $name onto a pipe: '$(cat ../err.txt)'"
    [ "$(readlink to-stdout)" = /proc/self/fd/1 ] || fail "-o $name replaced the link"
done
"$PROGRAM" encrypt plain.bin -o /dev/stderr 2>descriptor.enc && cmp -s descriptor.enc ../plain.enc ||
    fail "-o /dev/stderr: not written into standard error"
rm -f to-stdout descriptor.enc
exec 9>&-  # whatever started the test may have left it open
row 1      -          ''               "$P: cannot write to '/dev/fd/9': Bad file descriptor$N"      -- encrypt plain.bin -f -o /dev/fd/9
row 1      -          ''               "$P: cannot write to '/dev/stdin': Bad file descriptor$N"     -- encrypt plain.bin -o /dev/stdin
# The kernel's own folders get no new names, with or without --force (procfs refuses them
# anyway, so a fault here harms nothing).
row 1      -          ''               "$P: cannot create '/proc/self/x.enc': the program makes no files in '/proc/self'$N" -- encrypt plain.bin -f -o /proc/self/x.enc
mkdir folder
row 1      -          ''               "$P: cannot create 'folder/': Is a directory$N"               -- encrypt plain.bin -o folder/
row 1      plain.bin  ''               "$P: cannot create 'folder/': Is a directory$N"               -- encrypt - -o folder/
rmdir folder
cp plain.bin self.bin
"$PROGRAM" encrypt self.bin -o - >>self.bin 2>../err.txt
[ $? -eq 1 ] && matches "$P: standard output is the input file itself$N" ../err.txt ||
    fail "encrypt self.bin -o - >> self.bin: '$(cat ../err.txt)'"
"$PROGRAM" encrypt - <self.bin >>self.bin 2>../err.txt
[ $? -eq 1 ] && matches "$P: standard output is the input file itself$N" ../err.txt ||
    fail "encrypt - < self.bin >> self.bin: '$(cat ../err.txt)'"
"$PROGRAM" encrypt self.bin -f -o /dev/stdout >>self.bin 2>../err.txt
[ $? -eq 1 ] && matches "$P: '/dev/stdout' is the input file itself$N" ../err.txt ||
    fail "encrypt self.bin -o /dev/stdout >> self.bin: '$(cat ../err.txt)'"
cmp -s self.bin plain.bin || fail "a job fed on its own output"
rm -f self.bin
(umask 022 && cat ../plain.enc | "$PROGRAM" decrypt - -o private.dec)
[ "$(stat -c %a private.dec)" = 600 ] || fail "a plaintext from a pipe is $(stat -c %a private.dec)"
cmp -s private.dec ../padded || fail "decrypt - -o private.dec: not the plaintext"
rm -f private.dec
long="$(printf 'n%.0s' {1..240})"
for way in "plain.bin -o $long" "- -o $long"; do
    # shellcheck disable=SC2086
    "$PROGRAM" encrypt -fq $way <plain.bin 2>../err.txt && cmp -s "$long" ../plain.enc ||
        fail "a 240-byte output name, encrypt $way: '$(cat ../err.txt)'"
done
rm -f "$long"
"$PROGRAM" encrypt /proc/self/status -q -o status.enc 2>../err.txt && [ -s status.enc ] ||
    fail "a /proc file: '$(cat ../err.txt)'"
rm -f status.enc
mkfifo ../pipe.out
cat ../pipe.out >../from.pipe &
"$PROGRAM" encrypt plain.bin -o ../pipe.out || fail "-o FIFO failed"
wait
[ -p ../pipe.out ] && cmp -s ../from.pipe ../plain.enc || fail "-o FIFO: not written through"
rm -f ../pipe.out ../from.pipe
# Keys: twice, with the stream, from standard input, a bad word never echoed.
row 2      -          ''               "$P: --key given more than once$N$TRY"                        -- encrypt plain.bin --key "$key" --key "$key"
row 2      -          ''               "$P: --key-stdin cannot be used with - .*$N$TRY"              -- encrypt - --key-stdin
row 2      -          ''               "$P: key word 4 is not a hexadecimal number of at most 32 bits$N$TRY" -- encrypt plain.bin --key 1,2,3,123456789
RUN_ENV=XXTEA_WORKBENCH_KEY=1,2,0x3,4 row 2 - '' "$P: key word 3 is not a hexadecimal number of at most 32 bits$N$TRY" -- encrypt plain.bin
NEW=plain.bin.enc row 0 ../key.txt '' ''                                                             -- encrypt plain.bin --key-stdin
cmp -s plain.bin.enc ../plain.enc || fail "the key from standard input gave another file"
rm -f plain.bin.enc
grep -q 123456789 ../err.txt && fail "a bad key word reached standard error"
# Usage errors.
row 2      -          ''               "$P: unknown option '--frobnicate'$N$TRY"                     -- --frobnicate
row 2      -          ''               "$P: unknown option '-k'$N$TRY"                               -- encrypt plain.bin -key "$key"
row 2      -          ''               "$P: no command given .*$N$TRY"                               -- -q
# Names that would drive the terminal are quoted as a shell takes them back.
row 1      -          ''               "$P: cannot open 'no'\\$'\\\\033''\\[31mpe': No such file or directory$N" -- encrypt $'no\033[31mpe'
row 1      -          ''               "$P: cannot open \"it's\": No such file or directory$N"      -- decrypt "it's"
row 1      -          ''               "$P: '/' is not a regular file$N"                              -- decrypt /
# An output is synced before it is named, unless --no-sync.
if command -v strace >/dev/null && strace -o ../strace-probe.txt true 2>/dev/null; then
    for way in "plain.bin" "- -o plain.bin.enc"; do
        # shellcheck disable=SC2086
        strace -f -qq -e trace=fdatasync,fsync -o ../trace.txt "$PROGRAM" encrypt -fq $way <plain.bin
        grep -q '^[0-9]* *fdatasync(' ../trace.txt || fail "encrypt $way does not sync its output"
        # shellcheck disable=SC2086
        strace -f -qq -e trace=fdatasync,fsync -o ../trace.txt "$PROGRAM" encrypt -fq --no-sync $way <plain.bin
        grep -Eq 'f(data)?sync\(' ../trace.txt && fail "encrypt --no-sync $way still syncs"
    done
    rm -f plain.bin.enc
else
    echo "strace cannot run here: the syncs are left out"
fi
# Failed writes to standard output or standard error.
for args in --help --version self-test "calc 1 2" "encrypt plain.bin -o -"; do
    # shellcheck disable=SC2086
    "$PROGRAM" $args >/dev/full 2>../err.txt
    got=$?
    [ "$got" -eq 1 ] || fail "$args >/dev/full: exit $got, not 1"
    matches "$P: write error: No space left on device$N" ../err.txt ||
        fail "$args >/dev/full: stderr is '$(cat ../err.txt)'"
done
"$PROGRAM" encrypt - <plain.bin >/dev/full 2>../err.txt
[ $? -eq 1 ] && matches "$P: write error: No space left on device$N" ../err.txt ||
    fail "encrypt - >/dev/full: '$(cat ../err.txt)'"
"$PROGRAM" --frobnicate 2>/dev/full
[ $? -eq 1 ] || fail "a usage error to a full standard error does not exit with 1"

# calc: the math panel's result and error texts; '.' unless the locale says otherwise.
row 0      -          "0.902267594099095$N" ''                                                       -- calc 1.5 2
row 0      -          "-0.778866893436795$N" ''                                                      -- calc -- -2.5 -7
row 1      -          ''               "$P: Floating point division by zero.$N"                      -- calc 1 0
row 1      -          ''               "$P: Invalid floating point operation.$N"                     -- calc 0 0
row 1      -          ''               "$P: Floating point overflow.$N"                              -- calc 1e300 1
row 1      -          ''               "$P: '1,5' is not a valid floating point value.$N"            -- calc 1,5 2
row 1      -          ''               "$P: 'y' is not a valid integer value.$N"                     -- calc 1 y
RUN_ENV=LC_ALL=xx_YY.UTF-8 row 0 - "0.902267594099095$N" ''                                                  -- calc 1.5 2
mkdir -p "$SCRATCH/locale"
if [ -f /usr/share/i18n/locales/de_DE ] && localedef -i de_DE -f UTF-8 "$SCRATCH/locale/de_DE.UTF-8" 2>/dev/null; then
    RUN_ENV="LOCPATH=$SCRATCH/locale LC_ALL=de_DE.UTF-8" row 0 - "0,902267594099095$N" '' -- calc 1,5 2
    RUN_ENV="LOCPATH=$SCRATCH/locale LC_ALL=de_DE.UTF-8" row 1 - '' "$P: '1.5' is not a valid floating point value.$N" -- calc 1.5 2
else
    echo "no de_DE locale can be made here: the decimal comma is left out"
fi

# --- Signals ------------------------------------------------------------------------------
# asleep PID: waits, up to 10 s, until the program started as PID (env having run it) sleeps on
# a pipe, reading a stream or a key line or writing to a full pipe, which is where each signal
# row wants it: the kernel's wait channel of one of its threads names the pipe. Where the
# kernel shows no wait channels, until every thread of the program sleeps. The program is
# known by its first argument, not by /proc/PID/exe, and its wait channels may be hidden:
# once it is not dumpable, only root reads those of a process.
asleep() {
    local i task channel state all
    for ((i = 0; i < 200; i++)); do
        if [ "$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | head -n 1)" = "$PROGRAM" ]; then
            all=1
            for task in "/proc/$1/task/"*; do
                channel="$(cat "$task/wchan" 2>/dev/null)"
                [[ $channel == *pipe* ]] && return 0
                state="$(sed 's/.*) //' "$task/stat" 2>/dev/null | cut -c1)"
                if [ -n "$channel" ] && [ "$channel" != 0 ] || [ "$state" != S ]; then
                    all=0
                fi
            done
            [ "$all" -eq 1 ] && return 0
        fi
        sleep 0.05
    done
    return 1
}

# signal_row SIGNALS WHAT INPUT OUTPUT -- ARGS...: starts the program in the background with
# standard input from INPUT (- for none) and standard output to OUTPUT, waits until it sleeps
# on its pipe, and sends it each of SIGNALS (separated by commas) in turn. Checks that its
# core-file limit is 0, that each signal but the last leaves it waiting, and that the last
# ends it at once with 128 + the signal's number, with nothing on standard error and the
# folder as it was. $RUN_ENV holds `env` arguments for the program alone.
signal_row() {
    local signals="$1" what="$2" input="$3" output="$4"
    shift 5
    local before pid got want signal list
    [ "$input" = - ] && input=/dev/null
    IFS=, read -r -a list <<<"$signals"
    local last="${list[-1]}"
    before="$(ls -A)"
    # shellcheck disable=SC2086
    env ${RUN_ENV:-} "$PROGRAM" "$@" <"$input" >"$output" 2>../err.txt &
    pid=$!
    if ! asleep "$pid"; then
        fail "$*: the program did not come to wait on its pipe within 10 s"
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        return
    fi
    grep -Eq '^Max core file size +0 +0 ' "/proc/$pid/limits" ||
        fail "$*: the core-file limit is not 0"
    for signal in "${list[@]}"; do
        kill -s "$signal" "$pid"
        if [ "$signal" != "$last" ] && ! asleep "$pid"; then
            fail "SIG$signal $what ended the program"
        fi
    done
    ended "$pid" 2>/dev/null
    got=$?
    want=$((128 + $(kill -l "$last")))
    [ "$got" -eq "$want" ] || fail "SIG$last $what: exit $got, not $want ($(cat ../err.txt))"
    [ "$(ls -A)" = "$before" ] || fail "SIG$last $what left $(ls -A)"
    [ -s ../err.txt ] && fail "SIG$last $what: '$(cat ../err.txt)'"
}

# A job waiting on a stream that never comes (a FIFO the shell holds open) is stopped by each
# signal, leaves nothing, and the program ends by the signal. Background jobs of a script
# ignore SIGINT and SIGQUIT, so those are given back their default first.
mkfifo ../feed
exec 3<>../feed
for signal in INT TERM HUP QUIT; do
    RUN_ENV=--default-signal=INT,QUIT signal_row "$signal" "while reading a stream" \
        ../feed ../out.txt -- encrypt - -o streamed.enc
done
# A signal ignored at the start (here SIGINT, as a script's background job has it) stays
# ignored; the job goes on until another one comes.
signal_row INT,TERM "after an ignored SIGINT" ../feed ../out.txt -- encrypt - -o streamed.enc
# Waiting for a key line: the signal ends the program at once.
RUN_ENV=--default-signal=INT signal_row INT "while waiting for the key line" \
    ../feed ../out.txt -- encrypt plain.bin --key-stdin
exec 3>&-
# A write blocked on a full pipe that nobody reads.
mkfifo ../drain
exec 4<>../drain
head -c 3000000 /dev/zero >big.bin
signal_row HUP "while writing to a full pipe" - ../drain -- decrypt big.bin -o -
exec 4>&-
# A file-size limit is an ordinary write error, and nothing is left behind.
(ulimit -f 100 && exec "$PROGRAM" encrypt big.bin 2>../err.txt)
got=$?
[ "$got" -eq 1 ] || fail "encrypting past the file-size limit: exit $got, not 1"
matches "$P: cannot write 'big.bin.enc': File too large$N" ../err.txt ||
    fail "encrypting past the file-size limit: '$(cat ../err.txt)'"
[ -e big.bin.enc ] && fail "encrypting past the file-size limit left big.bin.enc"
rm -f big.bin

# --- A terminal ---------------------------------------------------------------------------
# Encrypted bytes are not written to a terminal unless --force.
script -qec "'$PROGRAM' encrypt tiny.bin -o -" ../typescript.txt >../tty.txt 2>&1
got=$?
[ "$got" -eq 1 ] || fail "encrypting to a terminal: exit $got, not 1"
grep -q 'encrypted data is not written to a terminal' ../tty.txt || fail "encrypting to a terminal: '$(cat ../tty.txt)'"
script -qec "'$PROGRAM' encrypt tiny.bin -q -o - --force" ../typescript.txt >../tty.txt 2>&1 ||
    fail "encrypting to a terminal with --force failed: '$(cat ../tty.txt)'"
# It is standard output that must not be a terminal, whatever standard error is.
script -qec "'$PROGRAM' encrypt tiny.bin -o - >../tty.enc" ../typescript.txt >../tty.txt 2>&1 &&
    cmp -s ../tty.enc ../tiny.enc || fail "stdout to a file from a terminal: '$(cat ../tty.txt)'"
script -qec "'$PROGRAM' encrypt tiny.bin -o - 2>../tty.err" ../typescript.txt >../tty.txt 2>&1
got=$?
[ "$got" -eq 1 ] && grep -q 'encrypted data is not written to a terminal' ../tty.err ||
    fail "stdout on a terminal, stderr to a file: exit $got, '$(cat ../tty.err)'"
rm -f ../tty.enc ../tty.err
# A name of standard output is standard output: the same rule.
script -qec "'$PROGRAM' encrypt tiny.bin -o /dev/stdout" ../typescript.txt >../tty.txt 2>&1
got=$?
[ "$got" -eq 1 ] && grep -q 'encrypted data is not written to a terminal' ../tty.txt ||
    fail "encrypting onto /dev/stdout on a terminal: exit $got, '$(cat ../tty.txt)'"
script -qec "'$PROGRAM' encrypt tiny.bin -q -o /dev/stdout --force" ../typescript.txt >../tty.txt 2>&1 ||
    fail "encrypting onto /dev/stdout on a terminal with --force failed: '$(cat ../tty.txt)'"

# --- The window, through the front program --------------------------------------------------
row 1 - '' "$P: no display found.*" --
row 1 - '' "$P: no display found.*" -- -style fusion
if command -v timeout >/dev/null; then
    # The offscreen window stays up until it is stopped, whether an option or the variable
    # names the platform; both are watched at once.
    timeout 3 "$PROGRAM" -platform offscreen >../out.txt 2>../err.txt &
    by_option=$!
    env QT_QPA_PLATFORM=offscreen timeout 3 "$PROGRAM" >../out2.txt 2>../err2.txt &
    by_variable=$!
    wait "$by_option"
    got=$?
    [ "$got" -eq 124 ] || fail "-platform offscreen: the window ended with $got ($(cat ../err.txt))"
    wait "$by_variable"
    got=$?
    [ "$got" -eq 124 ] ||
        fail "QT_QPA_PLATFORM=offscreen: the window ended with $got ($(cat ../err2.txt))"
fi
# Without the window's program (only the command line installed) the commands still run.
mkdir ../alone
cp "$PROGRAM" ../alone/
"../alone/xxtea-workbench" >../out.txt 2>../err.txt
got=$?
[ "$got" -eq 1 ] || fail "no window's program: exit $got, not 1"
grep -q 'the window is not installed' ../err.txt || fail "no window's program: '$(cat ../err.txt)'"
"../alone/xxtea-workbench" self-test >/dev/null || fail "no window's program: self-test failed"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the command line behaves as expected"
