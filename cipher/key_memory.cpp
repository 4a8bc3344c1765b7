// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cipher/key_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cipher/key_memory_platform.h"
#include "cipher/secure_wipe.h"
#include "text/translation.h"

namespace {

// Every piece starts on a cache line of its own, so that no two threads share one.
constexpr size_t Granule = 64;

struct Piece {
    size_t Offset;
    size_t Size;  // a whole number of granules
};

struct Region {
    std::mutex Mutex;
    char* Start = nullptr;
    bool Locked = false;
    size_t Touched = 0;         // the end of the furthest piece given out since it was mapped
    std::vector<Piece> Pieces;  // given out, by offset
};

// Never destroyed: a key may go after the static objects' destructors ran.
Region& TheRegion() {
    static Region* const region = new Region;
    return *region;
}

// "<what>: <system's reason>".
std::string Failure(const char* what) {
    return Formatted(Translated("%s: %s"), {Translated(what), std::strerror(errno)});
}

std::string NoRoom(size_t size) {
    return Formatted(Translated("the key memory has no room for %s bytes"), {std::to_string(size)});
}

void Map(Region& region) {
    void* const start =
        mmap(nullptr, KeyRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        throw KeyMemoryError(Failure(N_("cannot map memory for the key")));
    }
    if (!KeepPagesOutOfCoreDumps(start, KeyRegionBytes)) {
        const std::string reason = Failure(N_("cannot keep the key out of core dumps"));
        munmap(start, KeyRegionBytes);
        throw KeyMemoryError(reason);
    }
    if (!MakeProcessUndumpable()) {
        const std::string reason = Failure(N_("cannot keep other programs from reading the key"));
        munmap(start, KeyRegionBytes);
        throw KeyMemoryError(reason);
    }
    region.Locked = LockPages(start, KeyRegionBytes);
    region.Start = static_cast<char*>(start);
    region.Touched = 0;
}

void Unmap(Region& region) {
    SecureWipe(region.Start, region.Touched);
    munmap(region.Start, KeyRegionBytes);  // unlocks it too
    region.Start = nullptr;
    region.Locked = false;
}

}  // namespace

SecretBytes::SecretBytes(size_t size) {
    const size_t granules = std::max<size_t>(1, (size + Granule - 1) / Granule);
    if (size > KeyRegionBytes || granules * Granule > KeyRegionBytes) {
        throw KeyMemoryError(NoRoom(size));
    }
    const size_t rounded = granules * Granule;
    Region& region = TheRegion();
    const std::lock_guard<std::mutex> lock(region.Mutex);
    // The first gap that fits.
    size_t offset = 0;
    size_t place = 0;
    for (; place < region.Pieces.size() && region.Pieces[place].Offset - offset < rounded;
         ++place) {
        offset = region.Pieces[place].Offset + region.Pieces[place].Size;
    }
    if (KeyRegionBytes - offset < rounded) {
        throw KeyMemoryError(NoRoom(size));
    }
    region.Pieces.reserve(region.Pieces.size() + 1);  // nothing throws once the region is mapped
    if (region.Start == nullptr) {
        Map(region);
    }
    region.Pieces.insert(region.Pieces.begin() + static_cast<std::ptrdiff_t>(place),
                         Piece{offset, rounded});
    region.Touched = std::max(region.Touched, offset + rounded);
    data_ = region.Start + offset;
    size_ = size;
    // Fresh pages are zero, but a piece given out before was wiped only to its own size.
    std::memset(data_, 0, rounded);
}

SecretBytes::~SecretBytes() {
    Release();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecretBytes::Release() noexcept {
    if (data_ == nullptr) {
        return;
    }
    Region& region = TheRegion();
    const std::lock_guard<std::mutex> lock(region.Mutex);
    const auto offset = static_cast<size_t>(data_ - region.Start);
    const auto piece =
        std::find_if(region.Pieces.begin(), region.Pieces.end(),
                     [offset](const Piece& given) { return given.Offset == offset; });
    SecureWipe(data_, piece->Size);
    region.Pieces.erase(piece);
    data_ = nullptr;
    size_ = 0;
    if (region.Pieces.empty()) {
        Unmap(region);
    }
}

KeyRegionState KeyRegion() {
    Region& region = TheRegion();
    const std::lock_guard<std::mutex> lock(region.Mutex);
    KeyRegionState state;
    state.Start = region.Start;
    state.Locked = region.Locked;
    for (const Piece& piece : region.Pieces) {
        state.BytesInUse += piece.Size;
    }
    return state;
}
