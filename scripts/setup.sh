#!/usr/bin/env bash
# Shared set-up of the scripts: installs the Debian packages that are missing, and configures
# and builds a preset of CMakePresets.json. Quick when nothing is missing or changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Where the default preset builds.
BUILD_DIR="$ROOT/build"

PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev libgl-dev libqt6svg6 fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev
    libcrypto++-dev locales
    desktop-file-utils dpkg-dev fakeroot libxml2-utils
    appstream librsvg2-bin lintian man-db file qt6-translations-l10n
    clang libclang-rt-14-dev
    # The window's tests on real X screens of their own sizes.
    xvfb
    # The command line's checks: its syncs (strace), its completion (bash-completion).
    strace bash-completion
    # Static analysis of the sources as tests (the tests' driver reads the build's
    # compilation database with python3).
    clang-tidy cppcheck python3
    # The power-cut tests: file systems to make on loop images.
    e2fsprogs xfsprogs btrfs-progs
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
