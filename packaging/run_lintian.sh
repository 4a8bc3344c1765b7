#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# lintian as every check of the project runs it: every tag it knows down to the pedantic and
# experimental ones, each shown, and any tag fails. One tag is left out: Debian 12's lintian
# knows the standards up to 4.6.2 and calls a newer Standards-Version an error of the
# package's, while the package names the newest Debian 13 knows.
#
#   run_lintian.sh FILE.changes   prints the tags and exits non-zero when there are any
#   run_lintian.sh --options      prints the options, for lintian run elsewhere (by sbuild)
set -euo pipefail
fail_on=error,warning,info,pedantic
options=(--pedantic --display-info --display-experimental --tag-display-limit 0
    --fail-on "$fail_on" --suppress-tags newer-standards-version)
if [ "${1:-}" = --options ]; then
    echo "${options[*]}"
    exit 0
fi
[ $# -eq 1 ] || { echo "usage: $0 FILE.changes | --options" >&2; exit 2; }
status=0
tags="$(lintian "${options[@]}" "$1" 2>&1)" || status=$?
tags="$(grep -v 'running with root privileges' <<<"$tags" || true)"
if [ -n "$tags" ]; then
    echo "$tags"
    exit 1
fi
exit "$status"
