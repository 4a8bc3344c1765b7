#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Time-bounded fuzzing with libFuzzer: builds the fuzz targets with clang in build-fuzz/ and
# runs each one, all at once, for SECONDS (default 60) on a scratch copy of its committed
# corpus (build-fuzz/corpus/<target>/, kept between runs). An input that breaks a property,
# crashes, leaks, or runs longer than 10 s is saved in build-fuzz/artifacts/<target>/ and
# printed with the end of its target's log and a hex dump; the exit status is then non-zero.
#
#   scripts/fuzz.sh [SECONDS] [--merge] [TARGET...]
#
# --merge adds to fuzz/corpus/<target>/ only the scratch inputs that reach new coverage.
# The build runs CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, as many as Ninja chooses
# otherwise.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

SECONDS_PER_TARGET=60
MERGE=0
TARGETS=()
for arg in "$@"; do
    case "$arg" in
        --merge) MERGE=1 ;;
        ''|*[!0-9]*) TARGETS+=("$arg") ;;
        *) SECONDS_PER_TARGET="$arg" ;;
    esac
done
if [ ${#TARGETS[@]} -eq 0 ]; then
    for source in "$ROOT"/fuzz/*_fuzz.cpp; do
        name="$(basename "$source")"
        TARGETS+=("${name%_fuzz.cpp}")
    done
fi

FUZZ_DIR="${FUZZ_DIR:-$ROOT/build-fuzz}"
# The fuzz build's compiler: clang, with its sanitizer and libFuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
install_missing "${FUZZ_PACKAGES[@]}"
(cd "$ROOT" && cmake --preset fuzz -B "$FUZZ_DIR" >/dev/null)
cmake --build "$FUZZ_DIR" --target "${TARGETS[@]/%/_fuzzer}"

# libFuzzer stops at the first broken property; these make the report readable.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# The window's target loads fontconfig, whose caches live until exit.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"

pids=()
for target in "${TARGETS[@]}"; do
    corpus="$FUZZ_DIR/corpus/$target"
    mkdir -p "$corpus" "$FUZZ_DIR/artifacts/$target" "$FUZZ_DIR/logs"
    rm -f "$FUZZ_DIR/artifacts/$target/"*
    cp -n "$ROOT/fuzz/corpus/$target/"* "$corpus/"
    nice "$FUZZ_DIR/fuzz/${target}_fuzzer" "$corpus" \
        -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$FUZZ_DIR/artifacts/$target/" \
        >"$FUZZ_DIR/logs/$target.log" 2>&1 &
    pids+=($!)
done

status=0
echo "target            executions   coverage   corpus   result"
for i in "${!TARGETS[@]}"; do
    target="${TARGETS[$i]}"
    log="$FUZZ_DIR/logs/$target.log"
    result="ok"
    if ! wait "${pids[$i]}"; then
        result="FAILED, see $log and $FUZZ_DIR/artifacts/$target/"
        status=1
    fi
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
    coverage="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
    size="$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$last")"
    printf '%-17s %10s %10s %8s   %s\n' "$target" "${executions:-?}" "${coverage:-?}" \
        "${size:-?}" "$result"
done

# What broke, where, and on which input: enough to reproduce from the CI log alone.
for target in "${TARGETS[@]}"; do
    for artifact in "$FUZZ_DIR/artifacts/$target/"*; do
        [ -f "$artifact" ] || continue
        echo
        echo "=== $target: $(basename "$artifact") ($(stat -c %s "$artifact") bytes)"
        grep -E 'property broken|ERROR|SUMMARY|runtime error|ALARM|#[0-9]+ 0x' \
            "$FUZZ_DIR/logs/$target.log" | head -n 30 || true
        echo "--- input, hex:"
        od -A x -t x1z -v "$artifact" | head -n 64
        echo "--- replay: $FUZZ_DIR/fuzz/${target}_fuzzer $artifact"
    done
done

if [ "$MERGE" -eq 1 ]; then
    for target in "${TARGETS[@]}"; do
        "$FUZZ_DIR/fuzz/${target}_fuzzer" -merge=1 "$ROOT/fuzz/corpus/$target" \
            "$FUZZ_DIR/corpus/$target" >>"$FUZZ_DIR/logs/$target.merge.log" 2>&1
    done
    echo "Merged new inputs into fuzz/corpus/ (see git status)."
fi
exit "$status"
