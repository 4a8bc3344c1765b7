#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# separator_in_locales.sh UI_TESTS COMMAND_LINE: the window (offscreen) and the command line's
# calc read and write the math panel's numbers with the same decimal separator in each locale,
# the C library's: '.' under C and ar_EG, ',' under de_DE and fr_FR. Each locale not installed is
# made with localedef into a scratch folder (ui_in_locale.sh); where one cannot be made, the rest
# are checked and the test is skipped (77) with the reason.
set -uo pipefail
ui_tests="$1"
command_line="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
skipped=""
for row in "C.UTF-8 ." "de_DE.UTF-8 ," "fr_FR.UTF-8 ," "ar_EG.UTF-8 ."; do
    read -r locale separator <<<"$row"
    [ "$separator" = . ] && other=, || other=.
    # The settings Qt might look for stay in the scratch folder.
    HOME="$work" XDG_CONFIG_HOME="$work/config" "$here/ui_in_locale.sh" "$locale" bash -c '
        set -u
        status=0
        QT_QPA_PLATFORM=offscreen XXTEA_EXPECT_SEPARATOR="$2" "$1" \
            --gtest_filter=MathPanelTest.TheLocalesSeparatorIsReadAndShown >"$5/window.log" 2>&1 ||
            { cat "$5/window.log"; status=1; }
        got="$("$4" calc "1${2}5" 2 2>&1)"
        [ "$got" = "0${2}902267594099095" ] || { echo "calc 1${2}5 2 printed: $got"; status=1; }
        got="$("$4" calc "1${3}5" 2 2>&1)" && status=1
        [ "$got" = "xxtea-workbench: '"'"'1${3}5'"'"' is not a valid floating point value." ] ||
            { echo "calc 1${3}5 2 printed: $got"; status=1; }
        exit "$status"
    ' bash "$ui_tests" "$separator" "$other" "$command_line" "$work"
    case $? in
        0) echo "$locale: '$separator' in the window and in calc" ;;
        77) skipped="$skipped $locale" ;;
        *) echo "FAIL: $locale, whose separator is '$separator'" >&2; failures=$((failures + 1)) ;;
    esac
done
[ "$failures" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
    echo "skipped: cannot make the locales$skipped here (localedef)"
    exit 77
fi
