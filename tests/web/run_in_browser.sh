#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Runs tests/web/run.mjs (the page's cases, with the math table) or file_panel.mjs (the file
# panel's) for one browser under a scratch home, removed afterwards; skips (77) where the site
# was not built.
#
#   run_in_browser.sh NODE BROWSER SITE COMMAND_LINE MATH_TABLE|file_panel.mjs
set -eu
node="$1"
browser="$2"
site="$3"
if [ ! -f "$site/index.html" ]; then
    echo "skipped: the site $site was not built (scripts/web.sh builds it)"
    exit 77
fi
home="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-web-$browser-XXXXXX")"
trap 'rm -rf "$home"' EXIT
status=0
if [ "$5" = file_panel.mjs ]; then
    set -- "$(dirname "$0")/file_panel.mjs" "$browser" "$site" "$4"
else
    set -- "$(dirname "$0")/run.mjs" "$browser" "$site" "$4" "$5"
fi
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" "$node" "$@" ||
    status=$?
exit "$status"
