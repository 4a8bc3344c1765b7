#!/usr/bin/env bash
# Shared set-up of ./run and ./test: installs the Debian packages that are missing,
# then configures and builds the project in build/. Quick when nothing is missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev libgl-dev libqt6svg6 fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev
    libcrypto++-dev locales
    desktop-file-utils dpkg-dev fakeroot libxml2-utils
    appstream librsvg2-bin lintian man-db file
    clang libclang-rt-14-dev
)

install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
    cmake --build "$BUILD_DIR" --parallel
}
