#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Shared set-up of the scripts: installs the Debian packages that are missing, and configures
# and builds a preset of CMakePresets.json. Quick when nothing is missing or changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Where the default preset builds. (This and the lists below are read by the scripts that
# source this one.)
# shellcheck disable=SC2034
BUILD_DIR="$ROOT/build"

# What the build and its tests need is debian/control's Build-Depends; install_missing installs
# those first. The lists below are what the tests need beyond them, installed by ./test (the
# root and window tests' also by scripts/clang.sh, which runs those again); the other compilers
# (clang for scripts/fuzz.sh and scripts/clang.sh, the cross compilers for scripts/cross.sh) are
# installed by the scripts that build with them.
#
# The checks of the sources, which are no part of the package build (a newer tool finds new
# things in old sources): static analysis, the format, every script (tests/shellcheck.sh), the
# licence notices (reuse), and lintian on the packages ./test builds. Their tools are the
# project's own set-up's, not build dependencies; without them those tests skip and say why.
# shellcheck disable=SC2034
SOURCE_CHECK_PACKAGES=(clang-format clang-tidy cppcheck git python3 shellcheck reuse lintian)
# What the tests that run as root need, installed by ./test: the file job's tests on file
# systems without unnamed files, links or permission bits (exFAT and FAT through FUSE on loop
# images the tests make themselves). Without them those tests skip and say why.
ROOT_TEST_PACKAGES=(fuse3 exfat-fuse exfatprogs fusefat dosfstools)
# The power-cut tests, as root: the file systems they make on loop images (ext4, xfs, btrfs).
ROOT_TEST_PACKAGES+=(e2fsprogs xfsprogs btrfs-progs)
# What the window's tests need, installed by ./test: a window manager for the tests under Xvfb,
# and a D-Bus session (dbus-run-session), the accessibility bus and its Python bindings to walk
# the window as a screen reader does. Without them those tests skip and say why.
# shellcheck disable=SC2034
WINDOW_TEST_PACKAGES=(openbox dbus at-spi2-core python3-pyatspi)
# The WebAssembly builds' compiler, Debian's emscripten (it brings node), installed by ./test
# for the builds of the core for a web page, and by scripts/cross.sh wasm32.
# shellcheck disable=SC2034
WASM_PACKAGES=(emscripten)

# The web page's build (scripts/web.sh): Debian's emscripten, and Node.js for the page's
# bundler. Its tests in real browsers, installed by ./test: Debian's Chromium and Firefox ESR,
# which the tests' npm packages (tests/web/package.json, installed into tests/web/node_modules
# without downloading any browser) drive. Without them the browser tests skip and say why.
# shellcheck disable=SC2034
WEB_BUILD_PACKAGES=(emscripten nodejs)
# shellcheck disable=SC2034
WEB_TEST_PACKAGES=(chromium firefox-esr)

# as_root COMMAND...: runs it as root, through sudo unless already root.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# apt_get ARGUMENTS...: apt-get without questions, waiting for another install to finish.
apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "$@"
}

APT_UPDATED=0
apt_update_once() {
    if [ "$APT_UPDATED" -eq 0 ]; then
        apt_get update
        APT_UPDATED=1
    fi
}

# install_missing [PACKAGE...]: the build dependencies, then the packages named, that are not
# installed yet. dpkg-checkbuilddeps (of dpkg-dev, which build-essential brings, as every
# Debian build assumes) tells whether a build dependency is missing; apt-get build-dep reads
# debian/control and installs them.
install_missing() {
    if ! dpkg-query -W -f='${Status}' build-essential 2>/dev/null | grep -q "install ok installed"; then
        echo "Installing: build-essential"
        apt_update_once
        apt_get install build-essential
    fi
    if ! (cd "$ROOT" && dpkg-checkbuilddeps >/dev/null 2>&1); then
        echo "Installing the build dependencies of debian/control:" \
            "$(cd "$ROOT" && dpkg-checkbuilddeps 2>&1 | sed 's/^dpkg-checkbuilddeps: error: //')"
        apt_update_once
        (cd "$ROOT" && apt_get build-dep ./)
    fi
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_update_once
    apt_get install "${missing[@]}"
}

# install_web_test_packages: the browser tests' npm packages (tests/web/package-lock.json)
# into tests/web/node_modules, when that is missing or older than the lock. No package may
# download a browser or run an install script: the tests drive Debian's browsers.
install_web_test_packages() {
    local folder="$ROOT/tests/web"
    if [ -d "$folder/node_modules" ] && [ "$folder/node_modules" -nt "$folder/package-lock.json" ]; then
        return 0
    fi
    command -v npm >/dev/null || install_missing npm
    echo "Installing the browser tests' npm packages into $folder/node_modules"
    (cd "$folder" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    touch "$folder/node_modules"
}

# configure_and_build [PRESET]: the default preset unless another is named. The build runs as
# many jobs as Ninja chooses, or CMAKE_BUILD_PARALLEL_LEVEL when that is set.
configure_and_build() {
    local preset="${1:-default}"
    (
        cd "$ROOT"
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset"
    )
}

# run_tests PRESET [CTEST ARGUMENTS]: every test of the preset's build, in parallel
# (CTEST_PARALLEL_LEVEL jobs when that is set, otherwise one per processor).
run_tests() {
    local preset="$1"
    shift
    (cd "$ROOT" && ctest --preset "$preset" --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@")
}
