#!/usr/bin/env bash
# Builds the .deb from a built tree, unpacks it, and checks what a user would get: the program,
# its menu entry and icon, and dependencies on the Qt 6 libraries it was linked with. Then
# checks that `cmake --install` into a staging directory lays out the same files.
# Everything it writes goes to a private temporary directory, so it can run beside other tests.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
BUILD_DIR="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CMAKE="${CMAKE_COMMAND:-cmake}"
CPACK="${CPACK_COMMAND:-cpack}"

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/xxtea-package.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The files a user gets, relative to the prefix (/usr for the package).
EXPECTED_FILES="bin/xxtea-workbench
share/applications/xxtea-workbench.desktop
share/icons/hicolor/scalable/apps/xxtea-workbench.svg"

# check_tree ROOT LABEL: ROOT holds exactly the expected files, each usable as installed.
check_tree() {
    local root="$1" label="$2"
    local found
    found="$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
    if [ "$found" != "$EXPECTED_FILES" ]; then
        fail "$label holds other files than expected:"
        diff <(echo "$EXPECTED_FILES") <(echo "$found") >&2 || true
    fi

    [ -x "$root/bin/xxtea-workbench" ] || fail "$label: bin/xxtea-workbench is not executable"
    file_mode "$root/share/applications/xxtea-workbench.desktop" 644 "$label"
    file_mode "$root/share/icons/hicolor/scalable/apps/xxtea-workbench.svg" 644 "$label"

    local entry="$root/share/applications/xxtea-workbench.desktop"
    [ -f "$entry" ] || return 0
    "$HERE/check_desktop_entry.sh" "$entry" >/dev/null || fail "$label: the menu entry is not valid"
    # The menu starts the program by name through PATH and finds the icon by theme name.
    local exec icon
    exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    icon="$(sed -n 's/^Icon=//p' "$entry")"
    [ -x "$root/bin/$exec" ] || fail "$label: Exec=$exec names no installed program"
    [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "$label: Icon=$icon names no installed icon"
}

file_mode() {
    local path="$1" want="$2" label="$3"
    [ -e "$path" ] || return 0
    local mode
    mode="$(stat -c '%a' "$path")"
    [ "$mode" = "$want" ] || fail "$label: ${path##*/} has mode $mode, not $want"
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

[ "$(dpkg-deb -f "$deb" Package)" = xxtea-workbench ] || fail "the package is not named xxtea-workbench"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "the package's architecture is not this machine's"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no Maintainer"

# Depends, one name a line without versions.
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sed '/^$/d')"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
# Derived from the binary by dpkg-shlibdeps, plus the SVG plugins it loads at run time.
for library in libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 libc6 libqt6svg6; do
    grep -qx "$library" <<<"$depends" || fail "Depends lacks $library"
done
# A version bound shows the Qt names came from the shared-library data, not typed by hand.
dpkg-deb -f "$deb" Depends | grep -Eq 'libqt6widgets6 \(>= [^)]+\)' ||
    fail "Depends has no version bound on libqt6widgets6: was dpkg-shlibdeps run?"

dpkg-deb -x "$deb" "$SCRATCH/root"
if [ -d "$SCRATCH/root/usr" ]; then
    outside="$(cd "$SCRATCH/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
    [ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
    check_tree "$SCRATCH/root/usr" "the package"
    # Stripped for the package: only the tree's own build carries the debugging sections.
    if readelf -S "$SCRATCH/root/usr/bin/xxtea-workbench" | grep -q '\.debug_info'; then
        fail "the packaged program is not stripped"
    fi
else
    fail "the package has no usr/ tree"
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
echo "package and install layout are as expected"
