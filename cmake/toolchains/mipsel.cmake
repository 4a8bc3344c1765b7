# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# mipsel (32-bit MIPS, little-endian) with Debian's g++-mipsel-linux-gnu; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET mipsel-linux-gnu)
set(XXTEA_MULTIARCH mipsel-linux-gnu)
set(XXTEA_DEB_HOST_ARCH mipsel)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-mipsel -L /usr/mipsel-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
