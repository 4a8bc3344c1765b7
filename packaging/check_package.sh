#!/usr/bin/env bash
# Builds the .deb from a built tree and checks it as Debian and a user would: lintian at its
# pedantic level, the control fields, the files with their modes, a hardened and stripped
# program that runs without a display, valid menu entry and AppStream data, a manual page that
# renders; then installs and removes it with dpkg in a scratch root. Last, checks that
# `cmake --install` lays out the same files.
# Everything it writes goes to a private temporary directory, so it can run beside other tests.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
BUILD_DIR="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CMAKE="${CMAKE_COMMAND:-cmake}"
CPACK="${CPACK_COMMAND:-cpack}"
APPSTREAM_ID="${APPSTREAM_ID:?the AppStream component id}"
ICON_SIZES="${ICON_SIZES:?the icon sizes}"

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-package.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
# Nothing the checks run may read or write the real home or need a display.
export HOME="$SCRATCH/home"
mkdir "$HOME"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The files a user gets, relative to the prefix (/usr for the package).
EXPECTED_FILES="$(
    {
        echo bin/xxtea-workbench
        echo share/applications/xxtea-workbench.desktop
        echo share/doc/xxtea-workbench/changelog.gz
        echo share/doc/xxtea-workbench/copyright
        for size in $ICON_SIZES; do
            echo "share/icons/hicolor/${size}x${size}/apps/xxtea-workbench.png"
        done
        echo share/icons/hicolor/scalable/apps/xxtea-workbench.svg
        echo share/man/man1/xxtea-workbench.1.gz
        echo "share/metainfo/$APPSTREAM_ID.metainfo.xml"
    } | LC_ALL=C sort
)"

# check_tree ROOT LABEL: ROOT holds exactly the expected files, each usable as installed.
check_tree() {
    local root="$1" label="$2"
    local found
    found="$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
    if [ "$found" != "$EXPECTED_FILES" ]; then
        fail "$label holds other files than expected:"
        diff <(echo "$EXPECTED_FILES") <(echo "$found") >&2 || true
    fi

    # Only the program is executable; everything else is plain data, directories are 755.
    local path mode
    while IFS= read -r path; do
        mode="$(stat -c '%a' "$root/$path")"
        if [ "$path" = bin/xxtea-workbench ]; then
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
        # The menu starts the program by name through PATH and finds the icon by theme name.
        local exec icon
        exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
        icon="$(sed -n 's/^Icon=//p' "$entry")"
        [ -x "$root/bin/$exec" ] || fail "$label: Exec=$exec names no installed program"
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
        local warnings
        warnings="$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)" ||
            fail "$label: man cannot show the manual page"
        [ -z "$warnings" ] || fail "$label: the manual page has warnings: $warnings"
        grep -q 'XXTEA_WORKBENCH_KEY' <<<"$(MANWIDTH=80 man -l "$manual" 2>/dev/null)" ||
            fail "$label: the manual page does not describe the command line"
    fi

    # The installed program runs without a display and finds everything it needs.
    local program="$root/bin/xxtea-workbench"
    if [ -x "$program" ]; then
        "$program" --version >/dev/null 2>&1 || fail "$label: xxtea-workbench --version failed"
        "$program" self-test >/dev/null 2>&1 || fail "$label: xxtea-workbench self-test failed"
    fi
}

# --- The .deb ---------------------------------------------------------------------------
if ! "$CPACK" --config "$BUILD_DIR/CPackConfig.cmake" -B "$SCRATCH/cpack" >"$SCRATCH/cpack.log" 2>&1; then
    cat "$SCRATCH/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
shopt -s nullglob
debs=("$SCRATCH"/cpack/xxtea-workbench_*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
    cat "$SCRATCH/cpack.log" >&2
    echo "FAIL: expected one xxtea-workbench_*.deb, found ${#debs[@]}" >&2
    exit 1
fi
deb="${debs[0]}"
echo "built ${deb##*/}"

# Every tag lintian knows, down to the pedantic ones: a tag that is accepted gets an override
# with its reason, so anything it prints is something to fix.
if ! lintian_report="$(lintian --pedantic --display-info --display-experimental \
    --tag-display-limit 0 --fail-on error,warning,info,pedantic "$deb" 2>"$SCRATCH/lintian.err")"; then
    echo "$lintian_report" >&2
    grep -v 'running with root privileges' "$SCRATCH/lintian.err" >&2 || true
    fail "lintian reports tags (or failed)"
elif [ -n "$lintian_report" ]; then
    echo "$lintian_report" >&2
    fail "lintian reports tags"
else
    echo "lintian: no tags"
fi

[ "$(dpkg-deb -f "$deb" Package)" = xxtea-workbench ] || fail "the package is not named xxtea-workbench"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "the package's architecture is not this machine's"
grep -Eq '^[^<@]+ <[^@>]+@[^@>]+\.[a-z]+>$' <<<"$(dpkg-deb -f "$deb" Maintainer)" ||
    fail "the Maintainer field is not a name with a mail address"

# Depends and Recommends, one name or alternative group a line without versions.
relations() {
    dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ *([^)]*)//g' | sed '/^$/d'
}
depends="$(relations Depends)"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# Derived from the binary by dpkg-shlibdeps, and nothing the program can run without.
for library in libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 libc6; do
    grep -qxF "$library" <<<"$depends" || fail "Depends lacks $library"
done
if grep -Eq 'svg|fonts|translations' <<<"$depends"; then
    fail "Depends names what belongs in Recommends"
fi
# A version bound shows the Qt names came from the shared-library data, not typed by hand.
grep -Eq 'libqt6widgets6 \(>= [^)]+\)' <<<"$(dpkg-deb -f "$deb" Depends)" ||
    fail "Depends has no version bound on libqt6widgets6: was dpkg-shlibdeps run?"
# What the program loads or asks for at run time: the SVG plugins, the layout's font, Qt's
# translations.
[ "$(relations Recommends)" = "fonts-liberation2 | fonts-liberation
libqt6svg6
qt6-translations-l10n" ] || fail "Recommends is not the font, the SVG plugins and Qt's translations"

dpkg-deb -x "$deb" "$SCRATCH/root"
if [ -d "$SCRATCH/root/usr" ]; then
    outside="$(cd "$SCRATCH/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
    [ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
    check_tree "$SCRATCH/root/usr" "the package"
    program="$SCRATCH/root/usr/bin/xxtea-workbench"
    # Stripped for the package, the compiler's notes and comments too; hardened; no run path.
    sections="$(readelf -S -W "$program")"
    for section in .debug_info .symtab .comment '.note '; do
        if grep -qF " $section" <<<"$sections"; then
            fail "the packaged program keeps its ${section% } section"
        fi
    done
    # (Each output is read whole first: `grep -q` would stop its writer early, failing the pipe.)
    grep -q 'Type: *DYN' <<<"$(readelf -h "$program")" || fail "the packaged program is not position-independent"
    dynamic="$(readelf -d -W "$program")"
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "the packaged program is not linked with -z now"
    if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then
        fail "the packaged program carries a run path"
    fi
    grep -q GNU_RELRO <<<"$(readelf -l -W "$program")" || fail "the packaged program has no RELRO segment"
    grep -q '__[a-z]*_chk@' <<<"$(readelf -s -W --dyn-syms "$program")" ||
        fail "the packaged program calls no fortified function"
else
    fail "the package has no usr/ tree"
fi

# --- Installing and removing with dpkg, in a scratch root ---------------------------------
if [ "$(id -u)" -eq 0 ]; then
    target="$SCRATCH/dpkg-root"
    admin="$target/var/lib/dpkg"
    mkdir -p "$admin/updates" "$admin/info" "$admin/triggers"
    touch "$admin/status" "$admin/available"
    # Its dependencies are this system's, not the scratch root's.
    dpkg_in_root=(dpkg --root="$target" --log=/dev/null --force-depends)
    if "${dpkg_in_root[@]}" -i "$deb" >"$SCRATCH/dpkg.log" 2>&1; then
        [ "$(dpkg-query --admindir="$admin" -W -f='${Status}' xxtea-workbench)" = "install ok installed" ] ||
            fail "dpkg does not list the package as installed"
        check_tree "$target/usr" "the dpkg install"
        if "${dpkg_in_root[@]}" --purge xxtea-workbench >>"$SCRATCH/dpkg.log" 2>&1; then
            left="$(cd "$target" && find . -mindepth 1 ! -path './var/lib/dpkg*' ! -type d)"
            [ -z "$left" ] || fail "removing the package left files behind: $left"
            left="$(cd "$target" && find ./usr -mindepth 1 2>/dev/null || true)"
            [ -z "$left" ] || fail "removing the package left directories behind: $left"
        else
            cat "$SCRATCH/dpkg.log" >&2
            fail "dpkg could not remove the package"
        fi
    else
        cat "$SCRATCH/dpkg.log" >&2
        fail "dpkg could not install the package"
    fi
else
    echo "not root: the install with dpkg --root is left out"
fi

# --- cmake --install into a staging directory --------------------------------------------
prefix=/opt/xxtea-workbench
if DESTDIR="$SCRATCH/stage" "$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >"$SCRATCH/install.log" 2>&1; then
    check_tree "$SCRATCH/stage$prefix" "cmake --install"
else
    cat "$SCRATCH/install.log" >&2
    fail "cmake --install failed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package, install and removal are as expected"
