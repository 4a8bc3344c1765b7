# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
# Shared by the cross toolchains: Debian's cross compiler for XXTEA_CROSS_TRIPLET, set by the
# including file with CMAKE_SYSTEM_PROCESSOR, XXTEA_DEB_HOST_ARCH, XXTEA_MULTIARCH (the
# Debian multiarch name of its libraries) and CMAKE_CROSSCOMPILING_EMULATOR.
#
# Libraries, headers and CMake packages come only from the target's trees: the cross
# compiler's own, and XXTEA_CROSS_DEPS, where scripts/cross.sh puts GoogleTest built for the
# target and Crypto++ from Debian's package for it. The host's packages (Qt among them) are
# never found; programs (dpkg-buildflags, clang-format, git) are the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${XXTEA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XXTEA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${XXTEA_MULTIARCH})

set(CMAKE_FIND_ROOT_PATH /usr/${XXTEA_CROSS_TRIPLET} ${XXTEA_CROSS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Crypto++, which the tests link by name, from the same tree; its static library only, as the
# target's shared one is not installed.
if(XXTEA_CROSS_DEPS)
    set(CMAKE_CXX_FLAGS_INIT "-isystem ${XXTEA_CROSS_DEPS}/usr/include")
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${XXTEA_CROSS_DEPS}/usr/lib/${XXTEA_MULTIARCH}")
endif()
