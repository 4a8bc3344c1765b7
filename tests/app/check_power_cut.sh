#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Power cuts on loop-mounted ext4, xfs and btrfs images. A copy of the image's file taken at a
# moment is the device as a power cut would leave it then, for a disk that keeps every write it
# received; mounted read-write, its journal or log is replayed as at the next boot.
#
#   check_power_cut.sh PROGRAM WINDOW_JOB_TOOL
#
# Right after exit 0 every output is whole: one file, a batch of many, the window's job. With
# --no-sync the same check must find an output missing or short, or it could never fail.
# After a SIGKILL in the middle of a job that replaces an old output, and a sync of the file
# system, the old output is there byte for byte and nothing new has the final name.
# Needs root, mkfs.ext4, mkfs.xfs, mkfs.btrfs and loop devices; exits 77 (skipped) without.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PROGRAM WINDOW_JOB_TOOL" >&2
    exit 2
fi
PROGRAM="$(realpath "$1")"
WINDOW_JOB="$(realpath "$2")"
KEY=1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809
export LC_ALL=C.UTF-8
unset XXTEA_WORKBENCH_KEY

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "loop mounts need root"
for tool in mkfs.ext4 mkfs.xfs mkfs.btrfs mount umount; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

# The images lie on the disk the tests run on: a tmpfs would hold them in memory twice.
SCRATCH="$(mktemp -d "$PWD/power-cut.XXXXXX")"
MOUNT="$SCRATCH/mnt"
COPY_MOUNT="$SCRATCH/copy-mnt"
mkdir "$MOUNT" "$COPY_MOUNT" "$SCRATCH/source"
cleanup() {
    umount "$COPY_MOUNT" 2>/dev/null
    umount "$MOUNT" 2>/dev/null
    rm -rf "$SCRATCH"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The inputs, made once, and the outputs they must give, made outside the images.
random_file() { head -c "$2" /dev/urandom >"$1"; }
random_file "$SCRATCH/source/one.bin" $((3 * 1048576 + 5))
mkdir "$SCRATCH/source/many"
# More than two groups of the batch, so that groups are synced while others are written.
for i in $(seq 1 300); do
    random_file "$SCRATCH/source/many/f$i" $((i % 40 * 997 + 1))
done
random_file "$SCRATCH/source/window.bin" $((1048576 + 7))
random_file "$SCRATCH/source/big.bin" $((160 * 1048576))
(
    cd "$SCRATCH/source" &&
        "$PROGRAM" encrypt -q --no-sync --key "$KEY" one.bin many/* window.bin
) || skip "the program cannot encrypt in $SCRATCH"

IMAGE="$SCRATCH/fs.img"
FS=""
mount_options() {
    # The copy has the original's UUID; xfs refuses a second one without nouuid.
    [ "$FS" = xfs ] && echo loop,nouuid || echo loop
}

make_fs() {
    FS="$1"
    rm -f "$IMAGE"
    truncate -s 600M "$IMAGE"
    case "$FS" in
        ext4) mkfs.ext4 -q -F "$IMAGE" ;;
        xfs) mkfs.xfs -q -f "$IMAGE" ;;
        btrfs) mkfs.btrfs -q -f "$IMAGE" ;;
    esac >/dev/null 2>&1 || {
        fail "mkfs.$FS failed"
        return 1
    }
    if ! mount -o loop "$IMAGE" "$MOUNT" 2>"$SCRATCH/mount.log"; then
        [ "$FS" = ext4 ] && skip "no loop mount here: $(cat "$SCRATCH/mount.log")"
        fail "mount -o loop of $FS failed: $(cat "$SCRATCH/mount.log")"
        return 1
    fi
    cp -r "$SCRATCH/source/." "$MOUNT/"
    find "$MOUNT" -name '*.enc' -delete
    sync -f "$MOUNT"
}

# The device as it is now, mounted (the original unmounted first: btrfs refuses two of one
# file system), then the original back. Runs CHECK with the copy's mount point.
at_power_cut() {
    local check="$1"
    cp --sparse=always "$IMAGE" "$SCRATCH/copy.img"
    umount "$MOUNT"
    if mount -o "$(mount_options)" "$SCRATCH/copy.img" "$COPY_MOUNT" 2>"$SCRATCH/mount.log"; then
        "$check" "$COPY_MOUNT"
        umount "$COPY_MOUNT"
    else
        fail "$FS: the copy does not mount: $(cat "$SCRATCH/mount.log")"
    fi
    rm -f "$SCRATCH/copy.img"
    mount -o loop "$IMAGE" "$MOUNT"
}

# whole ROOT NAME...: each output under ROOT holds the bytes made outside; says which do not.
WHOLE_NAMES=()
whole_outputs() {
    local root="$1" name lost=0
    for name in "${WHOLE_NAMES[@]}"; do
        cmp -s "$SCRATCH/source/$name.enc" "$root/$name.enc" || lost=$((lost + 1))
    done
    echo "$lost"
}
LOST=0
count_lost() { LOST="$(whole_outputs "$1")"; }

# row LABEL SYNC COMMAND...: the command run in the image with or without its sync, the copy
# taken at its exit. Synced, every output must be whole; with --no-sync, some must be lost.
row() {
    local label="$1" sync="$2"
    shift 2
    if ! (cd "$MOUNT" && "$@" >"$SCRATCH/run.log" 2>&1); then
        fail "$FS, $label: exit $?: $(cat "$SCRATCH/run.log")"
        return
    fi
    at_power_cut count_lost
    if [ "$sync" = sync ] && [ "$LOST" -ne 0 ]; then
        fail "$FS, $label: $LOST of ${#WHOLE_NAMES[@]} outputs missing or short after exit 0"
    elif [ "$sync" = no-sync ] && [ "$LOST" -eq 0 ]; then
        fail "$FS, $label with --no-sync: every output was whole, so the check cannot fail"
    else
        echo "ok: $FS, $label: ${LOST} of ${#WHOLE_NAMES[@]} outputs lost"
    fi
    (cd "$MOUNT" && rm -f "${WHOLE_NAMES[@]/%/.enc}" && sync -f .)
}

rows() {
    local sync="$1" flag=()
    [ "$sync" = no-sync ] && flag=(--no-sync)
    WHOLE_NAMES=(one.bin)
    row "one file" "$sync" "$PROGRAM" encrypt -q "${flag[@]}" --key "$KEY" one.bin
    WHOLE_NAMES=()
    for i in $(seq 1 300); do WHOLE_NAMES+=("many/f$i"); done
    row "a batch of 300" "$sync" "$PROGRAM" encrypt -q "${flag[@]}" --key "$KEY" "${WHOLE_NAMES[@]}"
    WHOLE_NAMES=(window.bin)
    row "the window's job" "$sync" "$WINDOW_JOB" encrypt "$KEY" window.bin "${flag[@]}"
}

# An old output, on the disk; a job replacing it killed while it writes; a sync of the file
# system; then the copy must hold the old output and nothing else new in the folder.
OLD_LISTING=""
old_output_kept() {
    cmp -s "$SCRATCH/old.enc" "$1/big.bin.enc" ||
        fail "$FS: after the kill, big.bin.enc is not the old output"
    local listing
    listing="$(cd "$1" && ls -A)"
    [ "$listing" = "$OLD_LISTING" ] || fail "$FS: after the kill the folder holds $listing"
}
kill_row() {
    random_file "$SCRATCH/old.enc" 70001
    cp "$SCRATCH/old.enc" "$MOUNT/big.bin.enc"
    sync -f "$MOUNT"
    OLD_LISTING="$(cd "$MOUNT" && ls -A)"
    (cd "$MOUNT" && exec "$PROGRAM" encrypt -q -f --key "$KEY" big.bin) &
    local pid=$! written=0
    # In the middle: once it wrote 16 MiB of the 160.
    while [ "$written" -lt 16777216 ] && [ -r "/proc/$pid/io" ]; do
        written="$(sed -n 's/^wchar: //p' "/proc/$pid/io" 2>/dev/null)"
        written="${written:-0}"
    done
    kill -KILL "$pid" 2>/dev/null
    { wait "$pid"; } 2>/dev/null
    local status=$?
    if [ "$status" -ne 137 ]; then
        fail "$FS: the job ended with $status before the kill; no kill in the middle"
        return
    fi
    sync -f "$MOUNT"
    at_power_cut old_output_kept
    echo "ok: $FS, killed at $((written / 1048576)) MiB of 160: the old output stays"
}

for fs in ext4 xfs btrfs; do
    make_fs "$fs" || continue
    rows sync
    rows no-sync
    kill_row
    umount "$MOUNT"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "power cuts: every check passed"
