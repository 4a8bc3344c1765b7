#!/usr/bin/env bash
# Checks AppStream metadata with appstreamcli, offline and pedantic. Its exit status counts
# errors and warnings only, so any hint it prints fails the check too.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FILE.metainfo.xml" >&2; exit 2; }
report="$(appstreamcli validate --no-net --pedantic --explain "$1" 2>&1)" ||
    { echo "$report" >&2; exit 1; }
if grep -Eq '^[EWIP]: ' <<<"$report"; then
    echo "$report" >&2
    exit 1
fi
echo "valid: $1"
