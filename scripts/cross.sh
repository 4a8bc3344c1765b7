#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Builds the core libraries, the command-line program and their tests for another Debian
# architecture with Debian's cross compiler, into build-ARCH/, and runs the tests: natively for
# i386 (through the cross compiler's own loader and libraries), under qemu-user for the others.
# Then checks the command-line program as a user would: its self-test, files whose encrypted
# bytes must equal the x86-64 program's (and decrypt back), on i386 a sparse file past 4 GiB,
# and `calc` on every case of tests/data/math_table.tsv, whose texts must be x86-64's.
#
# Usage: scripts/cross.sh [--prepare|--program-only] i386|arm64|s390x|armel|armhf|mipsel|mips64el|ppc64el|riscv64|wasm32
#
# --prepare only installs and unpacks what the architecture needs, so that runs side by side
# (.ci/run) do not meet in apt and dpkg. --program-only builds the command-line program alone
# and runs only its checks, not the test programs (for a machine with few cores).
#
# Installs what is missing: the cross compiler, qemu-user, GoogleTest's sources. The target's
# Crypto++ (the tests' reference cipher) and, on armel, armhf and mipsel, GNU MPFR and GMP (the
# binary128 sine of processors without a binary128 type) come from Debian's packages for that
# architecture, downloaded and unpacked into build-ARCH/deps/ rather than installed, so that no
# host package changes version (installing a foreign library pulls the host's C library up to
# the archive's newest); their static libraries are linked. That needs the architecture in
# dpkg's list, which is added with one apt-get update. Debian 12 has no riscv64 packages: there
# the tests that compare with Crypto++ are left out, and the known-answer table and the x86-64
# program's bytes check the cipher. The window is not built: Qt for a foreign architecture
# would upgrade host packages too.
#
# wasm32 is WebAssembly through Debian's emscripten, run under node: the core's test programs
# (GoogleTest built with emscripten; no Crypto++ there either) and the same checks of the
# command-line program, built for node with the files of the machine (NODERAWFS), once plain
# and once with WebAssembly's SIMD (build-wasm32-simd/), which gets the same checks but calc.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

usage="usage: scripts/cross.sh [--prepare|--program-only] i386|arm64|s390x|armel|armhf|mipsel|mips64el|ppc64el|riscv64|wasm32"
prepare=0
program_only=0
if [ "${1:-}" = --prepare ]; then
    prepare=1
    shift
elif [ "${1:-}" = --program-only ]; then
    program_only=1
    shift
fi
arch="${1:-}"
# The target's libraries unpacked from Debian's packages: Crypto++ everywhere Debian 12 has it,
# MPFR and GMP where the sine needs them.
libraries=(libcrypto++-dev)
case "$arch" in
    i386)
        multiarch=i386-linux-gnu
        run=(/usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
        packages=(g++-i686-linux-gnu)
        ;;
    arm64)
        multiarch=aarch64-linux-gnu
        run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
        packages=(g++-aarch64-linux-gnu qemu-user)
        ;;
    s390x)
        multiarch=s390x-linux-gnu
        run=(qemu-s390x -L /usr/s390x-linux-gnu)
        packages=(g++-s390x-linux-gnu qemu-user)
        ;;
    armel)
        multiarch=arm-linux-gnueabi
        run=(qemu-arm -L /usr/arm-linux-gnueabi)
        packages=(g++-arm-linux-gnueabi qemu-user)
        libraries+=(libmpfr-dev libgmp-dev)
        ;;
    armhf)
        multiarch=arm-linux-gnueabihf
        run=(qemu-arm -L /usr/arm-linux-gnueabihf)
        packages=(g++-arm-linux-gnueabihf qemu-user)
        libraries+=(libmpfr-dev libgmp-dev)
        ;;
    mipsel)
        multiarch=mipsel-linux-gnu
        run=(qemu-mipsel -L /usr/mipsel-linux-gnu)
        packages=(g++-mipsel-linux-gnu qemu-user)
        libraries+=(libmpfr-dev libgmp-dev)
        ;;
    mips64el)
        multiarch=mips64el-linux-gnuabi64
        run=(qemu-mips64el -L /usr/mips64el-linux-gnuabi64)
        packages=(g++-mips64el-linux-gnuabi64 qemu-user)
        ;;
    ppc64el)
        multiarch=powerpc64le-linux-gnu
        run=(qemu-ppc64le -L /usr/powerpc64le-linux-gnu)
        packages=(g++-powerpc64le-linux-gnu qemu-user)
        ;;
    riscv64)
        multiarch=riscv64-linux-gnu
        run=(qemu-riscv64 -L /usr/riscv64-linux-gnu)
        packages=(g++-riscv64-linux-gnu qemu-user)
        libraries=()
        ;;
    wasm32)
        # GoogleTest installs without a multiarch folder here.
        multiarch=
        run=(node)
        packages=(emscripten)
        libraries=()
        # Emscripten's optimizer loads Debian's acorn from here.
        export NODE_PATH=/usr/share/nodejs
        ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
esac

BUILD="$ROOT/build-$arch"
DEPS="$BUILD/deps"
start=$SECONDS

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# The architecture goes into dpkg's list first, so that the package lists the installation
# fetches (when anything is missing) already hold it.
# (The list is read whole: grep -q would stop reading early, and pipefail would count dpkg's
# broken pipe as the architecture missing.)
if [ ${#libraries[@]} -gt 0 ] && ! grep -qx "$arch" <<<"$(dpkg --print-foreign-architectures)" &&
    [ "$(dpkg --print-architecture)" != "$arch" ]; then
    echo "Adding the $arch architecture to dpkg"
    as_root dpkg --add-architecture "$arch"
fi
install_missing "${packages[@]}" build-essential cmake ninja-build googletest dpkg-dev git \
    clang-format

# ---- the target's libraries, unpacked from Debian's packages ------------------------------
missing=()
for library in "${libraries[@]}"; do
    [ -f "$DEPS/.unpacked-$library" ] || missing+=("$library:$arch")
done
if [ ${#missing[@]} -gt 0 ]; then
    if ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
        as_root apt-get update -qq
    fi
    download="$(mktemp -d)"
    trap 'rm -rf "$download"' EXIT
    # apt fetches as its own unprivileged user, which must be able to write here.
    chmod 1777 "$download"
    # One call: each reads the package lists of every architecture anew.
    (cd "$download" && apt-get download -qq "${missing[@]}")
    mkdir -p "$DEPS"
    for deb in "$download"/*.deb; do
        dpkg-deb -x "$deb" "$DEPS"
    done
    # Only the static libraries: the shared ones' packages are not unpacked, so their links
    # dangle.
    rm -f "$DEPS/usr/lib/$multiarch"/*.so
    rm -rf "$download"
    trap - EXIT
    for library in "${missing[@]}"; do
        touch "$DEPS/.unpacked-${library%:*}"
    done
fi

if [ "$prepare" -eq 1 ]; then
    exit 0
fi

# ---- GoogleTest built for the target from Debian's sources ---------------------------------
if [ "$arch" = wasm32 ]; then
    # Exceptions on, as the core's; no threads, as the programs run on one.
    gtest_options=(-DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
        -DCMAKE_CXX_FLAGS=-fexceptions -Dgtest_disable_pthreads=ON)
else
    gtest_options=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/$arch.cmake"
        -DCMAKE_CXX_FLAGS="-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
fi
if [ ! -f "$DEPS/usr/lib/$multiarch/cmake/GTest/GTestConfig.cmake" ]; then
    echo "Building GoogleTest for $arch"
    cmake -S /usr/src/googletest -B "$BUILD/googletest" -G Ninja "${gtest_options[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    cmake --build "$BUILD/googletest"
    DESTDIR="$DEPS" cmake --install "$BUILD/googletest" >/dev/null
fi

# ---- build and test ------------------------------------------------------------------------
if [ "$program_only" -eq 1 ]; then
    (cd "$ROOT" && cmake --preset "$arch" >/dev/null &&
        cmake --build --preset "$arch" --target xxtea-workbench)
else
    configure_and_build "$arch"
fi

# The wasm32 preset's own filter leaves out what cannot run under node: the command line's
# and the packaging's tests (the checks below stand in), and the comparisons with Crypto++.
# Then the same built with WebAssembly's SIMD (its own chunk path, for the whole module), which
# shares the plain build's GoogleTest.
if [ "$arch" = wasm32 ] && [ "$program_only" -eq 0 ]; then
    run_tests wasm32
    configure_and_build wasm32-simd
    run_tests wasm32-simd
fi
# Every test runs, under emulation too, but these. The command line's script checks and the
# terminal's key prompt run the program directly, with no emulator, and the script expects the
# window beside it; the checks below stand in for them. Under qemu-user, the test that limits the address space (RLIMIT_AS) so that no
# thread can start limits the emulator's own reservations instead.
skip='^cli\.command_line_(program|installed)$|^cli\.KeyPromptTest\.'
if [ "$arch" != i386 ]; then
    skip+='|^FileFaultTest\.NoThreadsForThePipelineMeansOneThread$'
    # These start the built program itself, which only the emulator runs here; the block
    # command's checks below stand in for them.
    skip+='|^cli\.BlockCommandTest\.|^cli\.key_traces$|^cli\.not_dumpable_from_start$|^cli\.translated$'
fi
# Without Crypto++ the build links a stand-in reference that fails every test calling it.
if [[ " ${libraries[*]} " != *" libcrypto++-dev "* ]]; then
    skip+='|IndependentImplementation|^ChunkDispatchTest\.APathTheProcessorLacksRunsThePlainRoutine$'
fi
if [ "$arch" != wasm32 ] && [ "$program_only" -eq 0 ]; then
    run_tests "$arch" --exclude-regex "$skip"
fi

# ---- the command-line program --------------------------------------------------------------
cli="$BUILD/app/xxtea-workbench"
programs=("$cli")
if [ "$arch" = wasm32 ]; then
    cli+=.js  # the module with its WebAssembly inside, which node runs
    programs=("$cli")
    if [ "$program_only" -eq 0 ]; then
        programs+=("$ROOT/build-wasm32-simd/app/xxtea-workbench.js")
    fi
fi
if [ ! -f "$cli" ]; then
    echo "cross.sh $arch: this build has no command-line program (build-$arch/app/xxtea-workbench):" \
        "its checks are skipped"
    echo "cross.sh $arch: passed in $((SECONDS - start)) s"
    exit 0
fi

# The x86-64 program whose bytes the target's must reproduce.
native="$BUILD_DIR/app/xxtea-workbench"
if [ ! -x "$native" ]; then
    install_missing
    (cd "$ROOT" && cmake --preset default >/dev/null && cmake --build --preset default \
        --target xxtea-workbench)
fi

# In the build tree rather than /tmp, which may be memory: the i386 check writes 8 GiB.
work="$BUILD/cli-check"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
key=0123abcd,4567ef01,89abcdef,fedcba98
failures=0
fail() {
    echo "cross.sh $arch: $*" >&2
    failures=$((failures + 1))
}

for program in "${programs[@]}"; do
    if ! "${run[@]}" "$program" self-test >"$work/self-test.out" 2>&1; then
        cat "$work/self-test.out" >&2
        fail "self-test of $program failed"
    fi

    # The block command: every known-answer row matches, and the first row's rounds step by
    # step are the x86-64 program's.
    for row in $(seq 1 20); do
        if [ "$("${run[@]}" "$program" block encrypt --vector "$row" 2>&1 | tail -n 1)" != MATCH ]
        then
            fail "$program block encrypt --vector $row does not say MATCH"
        fi
    done
    if [ "$("${run[@]}" "$program" block encrypt --vector 1 --trace=steps 2>&1)" != \
        "$("$native" block encrypt --vector 1 --trace=steps 2>&1)" ]; then
        fail "$program block encrypt --vector 1 --trace=steps differs from the x86-64 program's"
    fi
done

# Encrypts $1 with the x86-64 program and each of the target's, each in a folder of its own,
# compares the outputs, and decrypts the target's back: the plaintext, then up to 3 zero bytes.
check_file() {
    local input="$1" name size digest out extra program
    name="$(basename "$input")"
    size=$(stat -c %s "$input")
    mkdir -p "$work/native"
    ln "$input" "$work/native/$name"
    if ! "$native" encrypt -q "$work/native/$name" --key "$key" >/dev/null 2>&1; then
        fail "the x86-64 program cannot encrypt $name"
        return
    fi
    digest="$(sha256sum <"$work/native/$name.enc")"
    rm -rf "$work/native"
    for program in "${programs[@]}"; do
        mkdir -p "$work/target"
        ln "$input" "$work/target/$name"
        if ! "${run[@]}" "$program" encrypt -q "$work/target/$name" --key "$key" >/dev/null; then
            fail "$program: encrypting $name failed"
        elif [ "$(sha256sum <"$work/target/$name.enc")" != "$digest" ]; then
            fail "$program: encrypted $name differs from the x86-64 bytes"
        elif ! "${run[@]}" "$program" decrypt -q "$work/target/$name.enc" --key "$key" \
            >/dev/null; then
            fail "$program: decrypting $name failed"
        else
            out="$work/target/$name.enc.dec"
            extra=$(($(stat -c %s "$out") - size))
            if [ "$extra" -lt 0 ] || [ "$extra" -gt 3 ] || ! cmp -s -n "$size" "$input" "$out" ||
                [ -n "$(tail -c "$extra" "$out" | tr -d '\0')" ]; then
                fail "$program: $name does not decrypt back to its plaintext"
            fi
        fi
        rm -rf "$work/target"
    done
}

mkdir -p "$work/inputs"
for size in 0 1 2 3 4 5 16383 16384 16385 3000001 3145733; do
    head -c "$size" /dev/urandom >"$work/inputs/random-$size"
    check_file "$work/inputs/random-$size"
done
sizes="0-5, 16383-16385, 3000001 and 3145733 bytes"
if [ "$arch" = i386 ]; then
    # Past 4 GiB, where 32-bit offsets and sizes would wrap; sparse, so only the outputs take
    # room.
    truncate -s $((4 * 1024 * 1024 * 1024 + 5)) "$work/inputs/sparse-4GiB+5"
    check_file "$work/inputs/sparse-4GiB+5"
    sizes+=" and a sparse 4 GiB + 5"
fi
rm -rf "$work/inputs"
echo "cross.sh $arch: self-test run; files of $sizes encrypted as on x86-64 and decrypted back"

# calc on every case of the table: the result on stdout, or the error on stderr with status 1.
rows=0
while IFS=$'\t' read -r x y kind expected _; do
    rows=$((rows + 1))
    status=0
    out="$(LC_ALL=C "${run[@]}" "$cli" calc -- "$x" "$y" 2>"$work/calc.err")" || status=$?
    if [ "$kind" = ok ]; then
        [ "$status" -eq 0 ] && [ "$out" = "$expected" ] ||
            fail "calc '$x' '$y' gave '$out' (status $status), expected '$expected'"
    else
        [ "$status" -eq 1 ] && grep -qF -- "$expected" "$work/calc.err" ||
            fail "calc '$x' '$y' gave status $status and '$(cat "$work/calc.err")'," \
                "expected the error '$expected'"
    fi
done < <(grep -v '^#' "$ROOT/tests/data/math_table.tsv")
echo "cross.sh $arch: calc checked on $rows cases of the math table"

if [ "$failures" -ne 0 ]; then
    echo "cross.sh $arch: $failures command-line checks failed" >&2
    exit 1
fi
echo "cross.sh $arch: passed in $((SECONDS - start)) s"
