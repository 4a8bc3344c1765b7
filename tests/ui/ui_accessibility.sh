#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# ui_accessibility.sh RUN_UNDER_XVFB WINDOW_PROGRAM: walks the window as a screen reader does
# (ui_accessibility.py) on an X screen with a window manager, in a D-Bus session of its own with
# the accessibility bus. Exits 77 (skipped) where a part of that is not installed.
set -euo pipefail
run="$1"
program="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "skipped: dbus-run-session is not installed (Debian's package dbus; ./test installs it)"
    exit 77
fi
if [ ! -x "$launcher" ]; then
    echo "skipped: $launcher is not installed (Debian's package at-spi2-core)"
    exit 77
fi
# Debian's own python3, which has the bindings (python3-pyatspi).
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "skipped: /usr/bin/python3 cannot import pyatspi (Debian's package python3-pyatspi)"
    exit 77
fi
# Inside the session: the accessibility bus first, then the walk.
exec "$run" --window-manager 1280x800 dbus-run-session -- bash -c '
    "$1" --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    /usr/bin/python3 "$2" "$3"
' bash "$launcher" "$here/ui_accessibility.py" "$program"
