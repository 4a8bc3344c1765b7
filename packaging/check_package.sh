#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the two .debs of the source with debian/ (xxtea-workbench-cli, the command line;
# xxtea-workbench, the window; the tests left out, which the build tree runs) and checks them
# as Debian and a user would: lintian at its
# pedantic level, the control fields, the files with their modes, hardened and stripped
# programs, a command line that runs in a root holding nothing but it and the C and C++
# libraries, valid menu entry and AppStream data, a manual page that renders; then installs and
# removes both with dpkg in a scratch root. Last, checks that `cmake --install` of the built
# tree lays out the same files.
# Everything it writes goes to a private temporary directory, so it can run beside other tests.
# Inside the package build itself (XXTEA_PACKAGE_BUILD set by debian/rules) it skips (77): the
# packages are made after the tests there.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR BUILD_DIR" >&2; exit 2; }
if [ -n "${XXTEA_PACKAGE_BUILD:-}" ]; then
    echo "skipped: this is the package build, whose packages do not exist yet (./package checks them)"
    exit 77
fi
SOURCE_DIR="$(cd "$1" && pwd)"
BUILD_DIR="$(cd "$2" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CMAKE="${CMAKE_COMMAND:-cmake}"
APPSTREAM_ID="${APPSTREAM_ID:?the AppStream component id}"
ICON_SIZES="${ICON_SIZES:?the icon sizes}"

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-package.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
# Nothing the checks run may read or write the real home or need a display.
export HOME="$SCRATCH/home"
mkdir "$HOME"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XXTEA_WORKBENCH_KEY

N=$'\n'
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The files a user gets, relative to the prefix (/usr for the packages), by package.
# The command line's files are listed once, for this check and check_install_without_qt.sh.
CLI_FILES="$(LC_ALL=C sort "$HERE/cli_files.txt")"
WINDOW_FILES="$(
    {
        echo libexec/xxtea-workbench/xxtea-workbench-window
        echo share/applications/xxtea-workbench.desktop
        echo share/doc/xxtea-workbench/changelog.gz
        echo share/doc/xxtea-workbench/copyright
        for size in $ICON_SIZES; do
            echo "share/icons/hicolor/${size}x${size}/apps/xxtea-workbench.png"
        done
        echo share/icons/hicolor/scalable/apps/xxtea-workbench.svg
        echo "share/metainfo/$APPSTREAM_ID.metainfo.xml"
    } | LC_ALL=C sort
)"
ALL_FILES="$(LC_ALL=C sort <<<"$CLI_FILES$N$WINDOW_FILES")"
PROGRAMS="bin/xxtea-workbench${N}libexec/xxtea-workbench/xxtea-workbench-window"

# check_tree ROOT PREFIX LABEL FILES: ROOT (where PREFIX was installed) holds exactly FILES,
# each usable as installed.
check_tree() {
    local root="$1" prefix="$2" label="$3" expected="$4"
    local found
    found="$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
    if [ "$found" != "$expected" ]; then
        fail "$label holds other files than expected:"
        diff <(echo "$expected") <(echo "$found") >&2 || true
    fi

    # Only the programs are executable; everything else is plain data, directories are 755.
    local path mode
    while IFS= read -r path; do
        mode="$(stat -c '%a' "$root/$path")"
        if grep -qxF "$path" <<<"$PROGRAMS"; then
            [ "$mode" = 755 ] || fail "$label: $path has mode $mode, not 755"
        else
            [ "$mode" = 644 ] || fail "$label: $path has mode $mode, not 644"
        fi
    done < <(cd "$root" && find . -type f | sed 's|^\./||')
    local odd_dirs
    odd_dirs="$(find "$root" -type d ! -perm 755)"
    [ -z "$odd_dirs" ] || fail "$label: directories not of mode 755: $odd_dirs"

    local entry="$root/share/applications/xxtea-workbench.desktop"
    if [ -f "$entry" ]; then
        "$HERE/check_desktop_entry.sh" "$entry" >/dev/null || fail "$label: the menu entry is not valid"
        # The menu starts the window's program by its installed path and finds the icon by
        # theme name.
        local exec icon
        exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
        icon="$(sed -n 's/^Icon=//p' "$entry")"
        [ "$exec" = "$prefix/libexec/xxtea-workbench/xxtea-workbench-window" ] ||
            fail "$label: Exec=$exec is not the window's installed program"
        [ -x "$root/${exec#"$prefix"/}" ] || fail "$label: Exec=$exec names no installed program"
        [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
            fail "$label: Icon=$icon names no installed icon"
    fi

    local size png
    for size in $ICON_SIZES; do
        png="$root/share/icons/hicolor/${size}x${size}/apps/xxtea-workbench.png"
        [ -f "$png" ] || continue
        grep -q "^PNG image data, $size x $size," <<<"$(file -b "$png")" ||
            fail "$label: the ${size}x${size} icon is $(file -b "$png")"
    done

    local metainfo="$root/share/metainfo/$APPSTREAM_ID.metainfo.xml"
    if [ -f "$metainfo" ]; then
        "$HERE/check_metainfo.sh" "$metainfo" >/dev/null || fail "$label: the AppStream data is not valid"
    fi

    local manual="$root/share/man/man1/xxtea-workbench.1.gz"
    if [ -f "$manual" ]; then
        local warnings shown part
        warnings="$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)" ||
            fail "$label: man cannot show the manual page"
        [ -z "$warnings" ] || fail "$label: the manual page has warnings: $warnings"
        shown="$(MANWIDTH=80 man -l "$manual" 2>/dev/null)"
        for part in XXTEA_WORKBENCH_KEY --no-sync --output --force calc 'age(1)' 'openssl-enc(1)'; do
            grep -qF -- "$part" <<<"$shown" || fail "$label: the manual page does not mention $part"
        done
    fi

    local completion="$root/share/bash-completion/completions/xxtea-workbench"
    if [ -f "$completion" ]; then
        bash -n "$completion" || fail "$label: the bash completion is not valid bash"
    fi

    # The installed command line runs without a display and finds everything it needs.
    local program="$root/bin/xxtea-workbench"
    if [ -x "$program" ]; then
        "$program" --version >/dev/null 2>&1 || fail "$label: xxtea-workbench --version failed"
        "$program" self-test >/dev/null 2>&1 || fail "$label: xxtea-workbench self-test failed"
    fi
}

# check_program PATH: stripped, the compiler's notes and comments too; hardened; no run path.
check_program() {
    local program="$1" name="${1##*/}"
    local sections dynamic section
    sections="$(readelf -S -W "$program")"
    for section in .debug_info .symtab .comment '.note '; do
        if grep -qF " $section" <<<"$sections"; then
            fail "the packaged $name keeps its ${section% } section"
        fi
    done
    # (Each output is read whole first: `grep -q` would stop its writer early, failing the pipe.)
    grep -q 'Type: *DYN' <<<"$(readelf -h "$program")" || fail "the packaged $name is not position-independent"
    dynamic="$(readelf -d -W "$program")"
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "the packaged $name is not linked with -z now"
    if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then
        fail "the packaged $name carries a run path"
    fi
    grep -q GNU_RELRO <<<"$(readelf -l -W "$program")" || fail "the packaged $name has no RELRO segment"
    grep -q '__[a-z]*_chk@' <<<"$(readelf -s -W --dyn-syms "$program")" ||
        fail "the packaged $name calls no fortified function"
}

# --- The .debs ----------------------------------------------------------------------------
debs="$SCRATCH/debs"
if ! DEB_BUILD_OPTIONS=nocheck "$HERE/build_debs.sh" "$SOURCE_DIR" "$debs" >"$SCRATCH/build.log" 2>&1; then
    tail -n 60 "$SCRATCH/build.log" >&2
    echo "FAIL: dpkg-buildpackage could not build the packages" >&2
    exit 1
fi
shopt -s nullglob
cli_debs=("$debs"/xxtea-workbench-cli_*.deb)
window_debs=("$debs"/xxtea-workbench_*.deb)
changes=("$debs"/*.changes)
all_debs=("$debs"/*.deb)
shopt -u nullglob
# Beside the two, debhelper's packages of their debugging symbols.
if [ ${#cli_debs[@]} -ne 1 ] || [ ${#window_debs[@]} -ne 1 ] || [ ${#changes[@]} -ne 1 ] ||
    [ "$(printf '%s\n' "${all_debs[@]##*/}" | grep -vc -- '-dbgsym_')" -ne 2 ]; then
    tail -n 60 "$SCRATCH/build.log" >&2
    echo "FAIL: expected one xxtea-workbench-cli_*.deb, one xxtea-workbench_*.deb and one .changes, found: ${all_debs[*]##*/} ${changes[*]##*/}" >&2
    exit 1
fi
cli_deb="${cli_debs[0]}"
window_deb="${window_debs[0]}"
echo "built ${cli_deb##*/} and ${window_deb##*/}"

# Every tag lintian knows, down to the pedantic ones, on everything the build made: a tag that
# is accepted gets an override with its reason, so anything it prints is something to fix.
if ! lintian_report="$("$HERE/run_lintian.sh" "${changes[0]}")"; then
    echo "$lintian_report" >&2
    fail "lintian reports tags on ${changes[0]##*/} (or failed)"
else
    echo "lintian: no tags on ${changes[0]##*/} and its packages"
fi

for deb in "$cli_deb" "$window_deb"; do
    name="${deb##*/}"
    [ "$(dpkg-deb -f "$deb" Package)" = "${name%%_*}" ] || fail "$name is not named ${name%%_*}"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
        fail "$name: the architecture is not this machine's"
    grep -Eq '^[^<@]+ <[^@>]+@[^@>]+\.[a-z]+>$' <<<"$(dpkg-deb -f "$deb" Maintainer)" ||
        fail "$name: the Maintainer field is not a name with a mail address"
done

# relations DEB FIELD: Depends or Recommends, one name or alternative group a line without
# versions.
relations() {
    dpkg-deb -f "$1" "$2" | tr ',' '\n' | sed 's/^ *//; s/ *([^)]*)//g' | sed '/^$/d'
}
echo "xxtea-workbench-cli Depends: $(dpkg-deb -f "$cli_deb" Depends)"
echo "xxtea-workbench Depends: $(dpkg-deb -f "$window_deb" Depends)"
echo "xxtea-workbench Recommends: $(dpkg-deb -f "$window_deb" Recommends)"
# The command line: the C and C++ libraries, from the binary by dpkg-shlibdeps, and nothing else.
cli_depends="$(relations "$cli_deb" Depends)"
for library in libstdc++6 libc6; do
    grep -qxF "$library" <<<"$cli_depends" || fail "xxtea-workbench-cli: Depends lacks $library"
done
others="$(grep -vxE 'libc6|libstdc\+\+6|libgcc-s1' <<<"$cli_depends" || true)"
[ -z "$others" ] || fail "xxtea-workbench-cli depends on more than the C and C++ libraries: $others"
[ -z "$(dpkg-deb -f "$cli_deb" Recommends)" ] || fail "xxtea-workbench-cli recommends something"
# The window: Qt from the binary, and the command line of the same version, which starts it.
window_depends="$(relations "$window_deb" Depends)"
for library in xxtea-workbench-cli libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 libc6; do
    grep -qxF "$library" <<<"$window_depends" || fail "xxtea-workbench: Depends lacks $library"
done
grep -qF "xxtea-workbench-cli (= $(dpkg-deb -f "$window_deb" Version))" <<<"$(dpkg-deb -f "$window_deb" Depends)" ||
    fail "xxtea-workbench does not depend on xxtea-workbench-cli of its own version"
if grep -Eq 'svg|fonts|translations' <<<"$window_depends"; then
    fail "xxtea-workbench: Depends names what belongs in Recommends"
fi
# A version bound shows the Qt names came from the shared-library data, not typed by hand.
grep -Eq 'libqt6widgets6 \(>= [^)]+\)' <<<"$(dpkg-deb -f "$window_deb" Depends)" ||
    fail "Depends has no version bound on libqt6widgets6: was dpkg-shlibdeps run?"
# What the window loads or asks for at run time: the SVG plugins, the layout's font, Qt's
# translations.
[ "$(relations "$window_deb" Recommends)" = "fonts-liberation2 | fonts-liberation
qt6-svg-plugins | libqt6svg6
qt6-translations-l10n" ] || fail "Recommends is not the font, the SVG plugins and Qt's translations"

dpkg-deb -x "$cli_deb" "$SCRATCH/cli"
dpkg-deb -x "$window_deb" "$SCRATCH/window"
for label in cli window; do
    if [ -d "$SCRATCH/$label/usr" ]; then
        outside="$(cd "$SCRATCH/$label" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
        [ -z "$outside" ] || fail "the $label package puts files outside /usr: $outside"
    else
        fail "the $label package has no usr/ tree"
    fi
done
check_tree "$SCRATCH/cli/usr" /usr "${cli_deb##*/}" "$CLI_FILES"
check_tree "$SCRATCH/window/usr" /usr "${window_deb##*/}" "$WINDOW_FILES"
check_program "$SCRATCH/cli/usr/bin/xxtea-workbench"
check_program "$SCRATCH/window/usr/libexec/xxtea-workbench/xxtea-workbench-window"
if grep -qi qt <<<"$(readelf -d -W "$SCRATCH/cli/usr/bin/xxtea-workbench")"; then
    fail "the packaged command line needs a Qt library"
fi

# --- The command line alone, on a system of the C and C++ libraries -------------------------
# A root holding the files of the packages the command line depends on, and it: no Qt, no
# shell. Every command runs there.
if [ "$(id -u)" -eq 0 ] && command -v chroot >/dev/null; then
    bare="$SCRATCH/bare"
    mkdir -p "$bare/tmp"
    chmod 1777 "$bare/tmp"
    # Debian's merged /usr: the loader every program names is /lib64/..., a link into /usr.
    for link in bin lib lib64 sbin; do
        if [ -L "/$link" ]; then
            mkdir -p "$bare/usr/$link"
            ln -s "$(readlink "/$link")" "$bare/$link"
        fi
    done
    for package in $cli_depends; do
        dpkg-query -L "$package" | while IFS= read -r path; do
            if [ -f "$path" ] || [ -L "$path" ]; then
                mkdir -p "$bare$(dirname "$path")"
                cp -a "$path" "$bare$path"
            fi
        done
    done
    dpkg-deb -x "$cli_deb" "$bare"
    if find "$bare" -iname '*qt*' | grep -q .; then
        fail "the bare root holds something of Qt"
    fi
    in_bare() {
        XXTEA_WORKBENCH_KEY=1,2,3,4 chroot "$bare" /usr/bin/xxtea-workbench "$@"
    }
    head -c 50000 /dev/urandom >"$bare/tmp/data"
    in_bare --version >/dev/null || fail "without Qt: --version failed"
    in_bare --help >/dev/null || fail "without Qt: --help failed"
    in_bare self-test >/dev/null || fail "without Qt: self-test failed"
    [ "$(in_bare calc 1.5 2)" = 0.902267594099095 ] || fail "without Qt: calc failed"
    in_bare encrypt /tmp/data || fail "without Qt: encrypt failed"
    in_bare decrypt /tmp/data.enc -o /tmp/back || fail "without Qt: decrypt failed"
    cmp -s "$bare/tmp/back" "$bare/tmp/data" || fail "without Qt: the round trip lost bytes"
    in_bare encrypt - <"$bare/tmp/data" | cmp -s - "$bare/tmp/data.enc" ||
        fail "without Qt: a stream gave other bytes"
    window="$(in_bare 2>&1 || true)"
    grep -q 'the window is not installed' <<<"$window" || fail "without Qt: no command said '$window'"
    echo "the command line runs in a root of $(echo $cli_depends) alone"
else
    echo "not root: the command line alone in a bare root is left out"
fi

# --- Installing and removing with dpkg, in a scratch root ---------------------------------
if [ "$(id -u)" -eq 0 ]; then
    target="$SCRATCH/dpkg-root"
    admin="$target/var/lib/dpkg"
    mkdir -p "$admin/updates" "$admin/info" "$admin/triggers"
    touch "$admin/status" "$admin/available"
    # Their libraries are this system's, not the scratch root's.
    dpkg_in_root=(dpkg --root="$target" --log=/dev/null --force-depends)
    if "${dpkg_in_root[@]}" -i "$cli_deb" "$window_deb" >"$SCRATCH/dpkg.log" 2>&1; then
        for package in xxtea-workbench-cli xxtea-workbench; do
            [ "$(dpkg-query --admindir="$admin" -W -f='${Status}' "$package")" = "install ok installed" ] ||
                fail "dpkg does not list $package as installed"
        done
        check_tree "$target/usr" /usr "the dpkg install" "$ALL_FILES"
        # Through the installed front program the installed window starts, and stays up.
        set +e
        timeout 3 "$target/usr/bin/xxtea-workbench" -platform offscreen >/dev/null 2>&1
        got=$?
        set -e
        [ "$got" -eq 124 ] || fail "the installed front program does not start the installed window ($got)"
        if "${dpkg_in_root[@]}" --purge xxtea-workbench xxtea-workbench-cli >>"$SCRATCH/dpkg.log" 2>&1; then
            left="$(cd "$target" && find . -mindepth 1 ! -path './var/lib/dpkg*' ! -type d)"
            [ -z "$left" ] || fail "removing the packages left files behind: $left"
            left="$(cd "$target" && find ./usr -mindepth 1 2>/dev/null || true)"
            [ -z "$left" ] || fail "removing the packages left directories behind: $left"
        else
            cat "$SCRATCH/dpkg.log" >&2
            fail "dpkg could not remove the packages"
        fi
    else
        cat "$SCRATCH/dpkg.log" >&2
        fail "dpkg could not install the packages"
    fi
else
    echo "not root: the install with dpkg --root is left out"
fi

# --- cmake --install into a staging directory --------------------------------------------
prefix=/opt/xxtea-workbench
if DESTDIR="$SCRATCH/stage" "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >"$SCRATCH/install.log" 2>&1; then
    check_tree "$SCRATCH/stage$prefix" "$prefix" "cmake --install" "$ALL_FILES"
else
    cat "$SCRATCH/install.log" >&2
    fail "cmake --install failed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "packages, install and removal are as expected"
