# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# i386 (32-bit x86) with Debian's g++-i686-linux-gnu. The programs run natively, through the
# cross compiler's own loader and C and C++ libraries, so the host needs no i386 packages.
set(XXTEA_CROSS_TRIPLET i686-linux-gnu)
set(XXTEA_MULTIARCH i386-linux-gnu)
set(XXTEA_DEB_HOST_ARCH i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
