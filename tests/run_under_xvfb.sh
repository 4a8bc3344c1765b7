#!/usr/bin/env bash
# run_under_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]: runs the command on an X screen of that
# size of its own (an Xvfb started for it, no window manager, on a free display) and exits with
# its status. Exits 77, which the tests take as skipped, when Xvfb is not installed.
set -euo pipefail

size="$1"
shift
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb is not installed (Debian's package xvfb; ./test installs it)"
    exit 77
fi

work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb writes its display number once it accepts clients.
for _ in $(seq 100); do
    if [ -s "$work/display" ]; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb gave no display within 10 s" >&2
    exit 1
fi

# The screen comes with no session bus: D-Bus is told so, rather than starting one for it.
status=0
DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$@" || status=$?
exit "$status"
