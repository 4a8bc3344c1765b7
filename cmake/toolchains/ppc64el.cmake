# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# ppc64el (64-bit POWER8, little-endian) with Debian's g++-powerpc64le-linux-gnu; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET powerpc64le-linux-gnu)
set(XXTEA_MULTIARCH powerpc64le-linux-gnu)
set(XXTEA_DEB_HOST_ARCH ppc64el)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-ppc64le -L /usr/powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
