#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# check_catalogues.sh complete SOURCE_DIR: every language of po/LINGUAS translates every entry
# of the template (none untranslated or fuzzy, none missing), with the template's placeholders
# and one Alt+letter where the English has one.
# check_catalogues.sh template SOURCE_DIR: the template is what the sources give now, so that
# no text of the program is left out of the catalogues.
set -eu
mode="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
case "$mode" in
complete)
    for language in $(grep -v '^#' "$src/po/LINGUAS"); do
        po="$src/po/$language.po"
        if ! msgfmt --check --check-accelerators='&' --statistics -o "$work/$language.mo" \
            "$po" 2>"$work/statistics"; then
            cat "$work/statistics"
            status=1
            continue
        fi
        # msgfmt says "N translated messages." and names fuzzy and untranslated ones after it.
        if ! grep -Eq '^[0-9]+ translated messages?\.$' "$work/statistics"; then
            echo "$po: $(cat "$work/statistics")"
            status=1
        fi
        if ! msgcmp --use-untranslated "$po" "$src/po/xxtea-workbench.pot" 2>"$work/missing"; then
            echo "$po lacks entries of the template:"
            cat "$work/missing"
            status=1
        fi
    done
    ;;
template)
    "$src/po/update_pot.sh" "$src" "$work/now.pot"
    if ! diff -u "$src/po/xxtea-workbench.pot" "$work/now.pot"; then
        echo "po/xxtea-workbench.pot is not what the sources give:" \
            "cmake --build build --target update-po"
        status=1
    fi
    ;;
*)
    echo "usage: $0 complete|template SOURCE_DIR" >&2
    exit 2
    ;;
esac
exit "$status"
