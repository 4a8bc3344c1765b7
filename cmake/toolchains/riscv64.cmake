# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# riscv64 (64-bit RISC-V) with Debian's g++-riscv64-linux-gnu; the programs run under qemu-user.
set(XXTEA_CROSS_TRIPLET riscv64-linux-gnu)
set(XXTEA_MULTIARCH riscv64-linux-gnu)
set(XXTEA_DEB_HOST_ARCH riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-riscv64 -L /usr/riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
