#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# ui_in_locale.sh LOCALE COMMAND [ARGUMENT...]: runs the command with LC_ALL and LANG set to
# LOCALE (such as de_DE.UTF-8), made with localedef into a scratch folder when the system has
# not installed it. Exits 77 (skipped) where it cannot be made.
set -euo pipefail
locale="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! locale -a 2>/dev/null | grep -qix "$(echo "$locale" | sed 's/UTF-8/utf8/I')"; then
    name="${locale%%.*}"
    if [ ! -f "/usr/share/i18n/locales/$name" ] ||
        ! localedef -i "$name" -f UTF-8 "$work/$locale" 2>/dev/null; then
        echo "skipped: the locale $locale is not installed and cannot be made here (localedef)"
        exit 77
    fi
    export LOCPATH="$work"
fi
LC_ALL="$locale" LANG="$locale" "$@"
