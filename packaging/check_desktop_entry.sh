#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Checks a menu entry with desktop-file-validate. Its exit status counts errors only, so any
# warning or hint it prints fails the check too.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FILE.desktop" >&2; exit 2; }
report="$(desktop-file-validate "$1" 2>&1)" || { echo "$report" >&2; exit 1; }
if [ -n "$report" ]; then
    echo "$report" >&2
    exit 1
fi
echo "valid: $1"
