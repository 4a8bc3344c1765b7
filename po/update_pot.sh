#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# update_pot.sh SOURCE_DIR OUTPUT: extracts every text of the program (the product's folders,
# not the tests) into the template OUTPUT. The same sources give the same bytes: files in a
# fixed order, locations by file only (a line moved is no change), and no creation date.
set -eu
src="$1"
out="$2"
cd "$src"
files="$(find app block cipher cli numeric panels text ui -name '*.cpp' -o -name '*.h' |
    LC_ALL=C sort)"
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
extract() {
    xgettext --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file \
        --package-name=xxtea-workbench \
        --msgid-bugs-address=maintainers@xxtea-workbench.example.org \
        --copyright-holder="XXTEA Workbench developers" --output="$tmp" "$@"
}
# shellcheck disable=SC2086 # the file list is split on purpose; no name has a blank
extract --keyword --keyword=Translated --keyword=TranslatedPlural:1,2 --keyword=N_ \
    --keyword=Tr $files
sed -i -e 's/charset=CHARSET/charset=UTF-8/' "$tmp"
# The arithmetic's three messages sit below the translation seam, in a header of their own
# that holds nothing else; the math panel translates them.
extract --extract-all --join-existing numeric/arithmetic_error.h
# The template's header: what it is, its licence as the sources', and no placeholders.
spdx="SPDX"  # split, so that REUSE reads this script's own licence lines only
sed -e 's/^# SOME DESCRIPTIVE TITLE\.$/# Messages of XXTEA Workbench./' \
    -e "s/^# Copyright (C) YEAR .*/# $spdx-FileCopyrightText: 2026-2027 XXTEA Workbench developers/" \
    -e "s/^# This file is distributed .*/# $spdx-License-Identifier: MIT/" \
    -e '/^# FIRST AUTHOR/d' -e '/^"POT-Creation-Date: /d' "$tmp" >"$out"
