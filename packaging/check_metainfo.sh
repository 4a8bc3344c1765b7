#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Checks AppStream metadata with appstreamcli, offline and pedantic. Its exit status counts
# errors and warnings only, so any hint it prints fails the check too.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FILE.metainfo.xml" >&2; exit 2; }
report="$(LC_ALL=C.UTF-8 appstreamcli validate --no-net --pedantic --explain "$1" 2>&1)" ||
    { echo "$report" >&2; exit 1; }
# AppStream before 1.0 (Debian 12's 0.16) does not know the <developer> element that 1.0
# puts in place of <developer_name>; it says so in one info, which is all it may say.
if [ "$(LC_ALL=C.UTF-8 appstreamcli --version | sed -n 's/^AppStream version: \([0-9]*\)\..*/\1/p')" = 0 ]; then
    report="$(grep -v '^I: [^ ]*:[0-9]*: unknown-tag developer$' <<<"$report" |
        grep -v '^   ' || true)"
fi
if grep -Eq '^[EWIP]: ' <<<"$report"; then
    echo "$report" >&2
    exit 1
fi
echo "valid: $1"
