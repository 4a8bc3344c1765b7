#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Static analysis of the product's sources as a test: clang-tidy with the checks of
# .clang-tidy, or cppcheck, over the translation units the build compiles from cipher/, text/,
# numeric/, block/, panels/, ui/, cli/, web/ and app/ (not the tests, fuzz targets or benchmarks), and the headers
# of those folders. Any finding fails the test and is listed at the end as file:line: check.
#
#   static_analysis.sh clang-tidy|cppcheck SOURCE_DIR BUILD_DIR
#
# Reads BUILD_DIR/compile_commands.json; runs one process per processor. Exits 77 (skipped)
# when the tool is not installed.
set -euo pipefail

if [ $# -ne 3 ] || { [ "$1" != clang-tidy ] && [ "$1" != cppcheck ]; }; then
    echo "usage: $0 clang-tidy|cppcheck SOURCE_DIR BUILD_DIR" >&2
    exit 2
fi
TOOL="$1"
ROOT="$(cd "$2" && pwd)"
BUILD="$(cd "$3" && pwd)"

# Files left out until their findings are mended, each with what it was found to have. A file
# leaves this list once it is clean; the list is the only place where files are left out.
EXCLUDED=()

# cppcheck's checks that are off, each for its reason.
CPPCHECK_OFF=(
    # Suggests an algorithm for every loop that searches or copies; a style, not a fault.
    --suppress=useStlAlgorithm
)

if ! command -v "$TOOL" >/dev/null; then
    echo "$TOOL is not installed: skipped (scripts/setup.sh installs it)"
    exit 77
fi
if ! command -v python3 >/dev/null; then
    echo "python3 is not installed: skipped (scripts/setup.sh installs it)"
    exit 77
fi

WORK="$BUILD/static-analysis/$TOOL"
rm -rf "$WORK"
mkdir -p "$WORK"

# The product's translation units, each once, as the build compiles them: a compilation
# database of their own for the tools, and their paths.
select_units='
import json, os, re, sys
root, source, target, excluded = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:])
product = re.compile(r"(cipher|text|numeric|block|panels|ui|cli|web|app)/")
kept, seen = [], set()
for entry in json.load(open(source)):
    name = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if (product.match(name) and not name.endswith("_test.cpp") and name not in excluded
            and name not in seen):
        seen.add(name)
        kept.append(entry)
json.dump(kept, open(target, "w"), indent=1)
for entry in kept:
    print(os.path.join(entry["directory"], entry["file"]))
'
mapfile -t UNITS < <(python3 -c "$select_units" "$ROOT" "$BUILD/compile_commands.json" \
    "$WORK/compile_commands.json" "${EXCLUDED[@]}")
[ ${#UNITS[@]} -gt 0 ] || { echo "no translation units found in $BUILD" >&2; exit 1; }

# A text as a regular expression that matches it alone.
escape() { sed 's/[].*^$()+?{}|\\[]/\\&/g'; }

# The product's headers that are not left out, as one regular expression of whole paths.
excluded_pattern="^($(printf '%s\n' "${EXCLUDED[@]}" | escape | paste -sd '|'))\$"
mapfile -t HEADERS < <(cd "$ROOT" && find cipher text numeric block panels ui cli web app -name '*.h' |
    grep -Ev "$excluded_pattern" | sort)
header_filter="^$(printf '%s' "$ROOT" | escape)/($(printf '%s\n' "${HEADERS[@]}" | escape |
    paste -sd '|'))\$"

jobs="$(nproc)"
status=0
case "$TOOL" in
    clang-tidy)
        # The build's GCC options that clang does not know (-Wno-restrict) are not errors here.
        printf '%s\0' "${UNITS[@]}" |
            xargs -0 -n 1 -P "$jobs" clang-tidy -p "$WORK" --quiet \
                --config-file="$ROOT/.clang-tidy" --header-filter="$header_filter" \
                --extra-arg=-Wno-unknown-warning-option >"$WORK/findings.txt" 2>"$WORK/log.txt" ||
            status=$?
        ;;
    cppcheck)
        suppress_excluded=()
        for file in "${EXCLUDED[@]}"; do
            suppress_excluded+=("--suppress=*:$ROOT/$file")
        done
        # Qt's macros come from cppcheck's description of Qt, as its headers are not read.
        cppcheck --project="$WORK/compile_commands.json" --library=qt \
            --enable=warning,style,performance,portability --inline-suppr --quiet \
            -j "$jobs" --error-exitcode=1 "${CPPCHECK_OFF[@]}" "${suppress_excluded[@]}" \
            --template='{file}:{line}:{column}: warning: {message} [{id}]' \
            >"$WORK/log.txt" 2>"$WORK/findings.txt" || status=$?
        ;;
esac

findings="$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$WORK/findings.txt" |
    sed -E "s|^$(printf '%s' "$ROOT" | escape)/||; s|^([^:]+:[0-9]+):[0-9]+: [a-z]+: .*\[([^],]+)[^]]*\]\$|\1: \2|" |
    sort -u || true)"
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    cat "$WORK/findings.txt"
    grep -v -E '^[0-9]+ warnings? (generated|treated as errors)\.$' "$WORK/log.txt" || true
    echo
    echo "$TOOL: findings in the product's sources (file:line: check):"
    echo "${findings:-(none listed; exit status $status)}"
    exit 1
fi
echo "$TOOL: no findings in ${#UNITS[@]} translation units and ${#HEADERS[@]} headers"
