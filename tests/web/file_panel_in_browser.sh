#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Runs tests/web/file_panel.mjs in one mode under a scratch home, removed afterwards; skips (77)
# where the site was not built.
#
#   file_panel_in_browser.sh NODE chromium|firefox|chromium-1gib SITE COMMAND_LINE
set -eu
node="$1"
mode="$2"
site="$3"
if [ ! -f "$site/index.html" ]; then
    echo "skipped: the site $site was not built (scripts/web.sh builds it)"
    exit 77
fi
home="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-file-panel-$mode-XXXXXX")"
trap 'rm -rf "$home"' EXIT
status=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" TMPDIR="$home" \
    "$node" "$(dirname "$0")/file_panel.mjs" "$mode" "$site" "$4" || status=$?
exit "$status"
