# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# mips64el (64-bit MIPS, little-endian) with Debian's g++-mips64el-linux-gnuabi64; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(XXTEA_MULTIARCH mips64el-linux-gnuabi64)
set(XXTEA_DEB_HOST_ARCH mips64el)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-mips64el -L /usr/mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
