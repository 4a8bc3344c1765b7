#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# run_under_xvfb.sh [--window-manager] WIDTHxHEIGHT COMMAND [ARGUMENT...]: runs the command on an
# X screen of that size of its own (an Xvfb started for it, on a free display) and exits with
# its status. With --window-manager, openbox manages the screen's windows, framing and placing
# them as a desktop does; otherwise there is none. Exits 77, which the tests take as skipped,
# when Xvfb (or openbox, when asked for) is not installed.
set -euo pipefail

window_manager=no
if [ "${1:-}" = --window-manager ]; then
    window_manager=yes
    shift
fi
size="$1"
shift
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb is not installed (Debian's package xvfb; ./test installs it)"
    exit 77
fi
if [ "$window_manager" = yes ] && ! command -v openbox >/dev/null 2>&1; then
    echo "skipped: openbox is not installed (Debian's package openbox; ./test installs it)"
    exit 77
fi

work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
manager=
cleanup() {
    if [ -n "$manager" ]; then
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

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
display=":$(head -n 1 "$work/display")"

if [ "$window_manager" = yes ]; then
    # openbox runs its start-up command once it manages the screen. Its configuration is its
    # own default, not the user's.
    mkdir -p "$work/config"
    DISPLAY="$display" XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS=disabled: \
        openbox --startup "touch $work/managed" >"$work/openbox.log" 2>&1 &
    manager=$!
    for _ in $(seq 100); do
        [ -e "$work/managed" ] && break
        if ! kill -0 "$manager" 2>/dev/null; then
            echo "openbox did not start:" >&2
            cat "$work/openbox.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [ ! -e "$work/managed" ]; then
        echo "openbox did not manage the screen within 10 s" >&2
        exit 1
    fi
fi

# The screen comes with no session bus: D-Bus is told so, rather than starting one for it.
status=0
DISPLAY="$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$@" || status=$?
exit "$status"
