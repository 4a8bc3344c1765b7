# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# arm64 with Debian's g++-aarch64-linux-gnu; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET aarch64-linux-gnu)
set(XXTEA_MULTIARCH aarch64-linux-gnu)
set(XXTEA_DEB_HOST_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L /usr/aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
