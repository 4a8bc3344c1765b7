#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# The chunk kernel under node with WebAssembly's 128-bit SIMD against the native SSE2 path, on
# one core: builds xxtea_chunk_bench natively (build/, as ./test makes it, -O2) and for node
# (build-wasm-bench/, the wasm-bench preset, -O2 -msimd128), then runs the two in turn, each
# pinned to the same core, PAIRS times. Each run prints each path's cycles per byte at the
# core's clock measured beside it; the ratios are taken pair by pair and their median printed,
# SIMD128 against SSE2 and the plain routine in WebAssembly against the native one.
#
# Usage: scripts/wasm-bench.sh [PAIRS [CORE]]    (5 pairs on the last core by default)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

pairs="${1:-5}"
core="${2:-$(($(nproc) - 1))}"
install_missing "${WASM_PACKAGES[@]}"
export NODE_PATH=/usr/share/nodejs
(
    cd "$ROOT"
    cmake --preset default >/dev/null
    cmake --build --preset default --target xxtea_chunk_bench
    cmake --preset wasm-bench >/dev/null
    cmake --build --preset wasm-bench
)

# cycles/byte of path $2 in the output $1
cycles() {
    awk -v path="$2" '$1 == path { print $4 }' <<<"$1"
}

echo "nproc $(nproc), core $core, load average $(cut -d' ' -f1-3 /proc/loadavg)"
simd=()
plain=()
for pair in $(seq 1 "$pairs"); do
    native="$(taskset -c "$core" "$BUILD_DIR/bench/xxtea_chunk_bench")"
    wasm="$(taskset -c "$core" node "$ROOT/build-wasm-bench/bench/xxtea_chunk_bench.js")"
    echo "pair $pair, native:"
    echo "$native"
    echo "pair $pair, node:"
    echo "$wasm"
    simd+=("$(awk -v a="$(cycles "$wasm" Simd128)" -v b="$(cycles "$native" Sse2)" \
        'BEGIN { printf "%.3f", a / b }')")
    plain+=("$(awk -v a="$(cycles "$wasm" Plain)" -v b="$(cycles "$native" Plain)" \
        'BEGIN { printf "%.3f", a / b }')")
done

# median of the arguments
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
echo "SIMD128 against SSE2, cycles/byte pair by pair: ${simd[*]}; median $(median "${simd[@]}")"
echo "plain in WebAssembly against native plain: ${plain[*]}; median $(median "${plain[@]}")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
