# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# s390x (64-bit, big-endian) with Debian's g++-s390x-linux-gnu; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET s390x-linux-gnu)
set(XXTEA_MULTIARCH s390x-linux-gnu)
set(XXTEA_DEB_HOST_ARCH s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-s390x -L /usr/s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
