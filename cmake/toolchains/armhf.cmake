# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# armhf (32-bit ARMv7, hard float) with Debian's g++-arm-linux-gnueabihf; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET arm-linux-gnueabihf)
set(XXTEA_MULTIARCH arm-linux-gnueabihf)
set(XXTEA_DEB_HOST_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm -L /usr/arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
