#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# ui_top_left.sh RUN_UNDER_XVFB SCREEN_TESTS: the window, framed by a window manager, opens
# showing its layout's top left on a screen too small for it (640x480, where it scrolls) just
# as on one that holds it all (1280x800): ui_screen_tests saves those pixels on the large
# screen and compares them on the small one. Exits 77 (skipped) where Xvfb or openbox is
# missing.
set -euo pipefail
run="$1"
tests="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 1280x800 640x480; do
    echo "== $size"
    XXTEA_TOP_LEFT="$work/top-left.png" "$run" --window-manager "$size" \
        "$tests" --gtest_filter=ScreenTest.TheWindowOpensAtItsLayoutsTopLeft
done
[ -s "$work/top-left.png" ] || { echo "no picture was taken" >&2; exit 1; }
