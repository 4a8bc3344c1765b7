// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// std::bit_cast where the standard library has it; elsewhere (libc++ 13, as Emscripten 3.1
// ships it) a copy of the bytes, which compilers make the same move between registers.

#include <bit>
#include <cstring>
#include <type_traits>

template <class To, class From>
[[nodiscard]] inline To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}
