# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# armel (32-bit ARMv5, soft float) with Debian's g++-arm-linux-gnueabi; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET arm-linux-gnueabi)
set(XXTEA_MULTIARCH arm-linux-gnueabi)
set(XXTEA_DEB_HOST_ARCH armel)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm -L /usr/arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
