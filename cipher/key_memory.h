// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The memory every copy of a key lives in: one region of anonymous pages of its own, mapped when
// the first key comes and wiped, then unmapped, when the last one goes. The region is always
// kept out of core dumps, and locked against swap where the limits allow (where they do not,
// it is used unlocked, and nothing is said). Once a key was held the process is not dumpable,
// for the rest of its life: no core handler (not even a piped core_pattern, which ignores the
// core limit) and no other process of the same user (ptrace, /proc/PID/mem) can read it.

#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>

// The region could not be mapped or kept out of core dumps, or has no room left.
class KeyMemoryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Room for the texts the window's four key fields can hold (up to 32767 characters each) and
// every key beside them; locking it faults in only the pages that are used.
inline constexpr size_t KeyRegionBytes = size_t{512} * 1024;

// `size` bytes in the key region, zeroed at first and wiped when they go. They move, never copy.
class SecretBytes {
  public:
    SecretBytes() = default;            // no bytes
    explicit SecretBytes(size_t size);  // throws KeyMemoryError
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    char* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    void Release() noexcept;

    char* data_ = nullptr;
    size_t size_ = 0;
};

// One value (a key, a word read from one) in the key region.
template <typename T>
class Secret {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a secret is wiped as bytes");

  public:
    Secret() : bytes_(sizeof(T)) { new (bytes_.Data()) T{}; }
    explicit Secret(const T& value) : Secret() { **this = value; }

    T& operator*() const { return *std::launder(reinterpret_cast<T*>(bytes_.Data())); }
    T* operator->() const { return &**this; }

  private:
    SecretBytes bytes_;
};

// The region as it is now: where it starts (nullptr while no key is held), whether it is locked
// and how many of its bytes are given out.
struct KeyRegionState {
    const void* Start = nullptr;
    bool Locked = false;
    size_t BytesInUse = 0;
};
KeyRegionState KeyRegion();
