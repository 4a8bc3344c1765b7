// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The key memory: where its pieces live, what the kernel is told about the region (smaps'
// VmFlags: "dd" not dumped, "lo" locked), the process's dumpable flag, and the wipe.

#include "cipher/key_memory.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cipher/xxtea.h"

namespace {

// The VmFlags of the mapping that starts at `start`, from /proc/self/smaps; nullopt when no
// mapping starts there.
std::optional<std::string> VmFlagsAt(const void* start) {
    std::ifstream smaps("/proc/self/smaps");
    std::ostringstream address;
    address << std::hex << reinterpret_cast<uintptr_t>(start) << '-';
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind(address.str(), 0) == 0) {
            inside = true;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return std::nullopt;
}

bool HasFlag(const std::string& flags, const std::string& flag) {
    return (flags + ' ').find(' ' + flag + ' ') != std::string::npos;
}

// Under qemu-user the kernel sees the emulator's process, which is named after it.
bool UnderEmulator() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name.rfind("qemu-", 0) == 0;
}

bool Inside(const void* piece, size_t size, const void* start) {
    const auto* first = static_cast<const char*>(piece);
    const auto* region = static_cast<const char*>(start);
    return first >= region && first + size <= region + KeyRegionBytes;
}

TEST(KeyMemoryTest, KeysLiveInOneRegionKeptOutOfCoreDumpsAndTheProcessIsNotDumpable) {
    ASSERT_EQ(KeyRegion().Start, nullptr) << "no key is held before the test";
    const Secret<XxteaKey> key(XxteaKey{1, 2, 3, 4});
    const SecretBytes text(1026);
    const KeyRegionState region = KeyRegion();
    ASSERT_NE(region.Start, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region.Start) % static_cast<uintptr_t>(getpagesize()),
              0U);
    EXPECT_TRUE(Inside(&*key, sizeof(XxteaKey), region.Start));
    EXPECT_TRUE(Inside(text.Data(), text.Size(), region.Start));
    EXPECT_EQ(*key, (XxteaKey{1, 2, 3, 4}));

    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);

    if (UnderEmulator()) {
        GTEST_SKIP() << "qemu-user takes madvise without passing it on, and maps a 32-bit "
                        "program's memory elsewhere in its own: the kernel's flags of the "
                        "region cannot be seen here";
    }
    const std::optional<std::string> flags = VmFlagsAt(region.Start);
    ASSERT_TRUE(flags.has_value()) << "the region is no mapping of its own";
    struct rlimit lockable = {};
    ASSERT_EQ(getrlimit(RLIMIT_MEMLOCK, &lockable), 0);
    if (lockable.rlim_cur == RLIM_INFINITY || lockable.rlim_cur >= 2 * KeyRegionBytes) {
        EXPECT_TRUE(region.Locked);
    }
    EXPECT_EQ(HasFlag(*flags, "lo"), region.Locked) << *flags;
    EXPECT_TRUE(HasFlag(*flags, "dd")) << *flags;
}

TEST(KeyMemoryTest, PiecesAreApartWipedWhenTheyGoAndTheRegionGoesWithTheLast) {
    std::optional<SecretBytes> keeper(8);
    const void* const start = KeyRegion().Start;
    std::vector<SecretBytes> pieces;
    for (size_t size : {1, 63, 64, 65, 1000}) {
        pieces.emplace_back(size);
        std::fill_n(pieces.back().Data(), size, '\xA5');
    }
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].Data() + pieces[i].Size(), pieces[i + 1].Data()) << "piece " << i;
    }
    const char* const gone = pieces[3].Data();
    pieces.erase(pieces.begin() + 3);
    EXPECT_EQ(std::count(gone, gone + 65, '\0'), 65) << "a piece that went was not wiped";
    // The gap is given out again, zeroed.
    const SecretBytes again(65);
    EXPECT_EQ(again.Data(), gone);
    EXPECT_EQ(std::count(again.Data(), again.Data() + 65, '\0'), 65);

    pieces.clear();
    EXPECT_EQ(KeyRegion().Start, start);
    EXPECT_EQ(KeyRegion().BytesInUse, 3 * 64U);  // the keeper's granule and the 65 bytes' two
}

TEST(KeyMemoryTest, AFullRegionRefusesAndTheLastPieceUnmapsIt) {
    {
        std::vector<SecretBytes> pieces;
        pieces.emplace_back(KeyRegionBytes - 64);
        pieces.emplace_back(64);
        EXPECT_THROW(SecretBytes(1), KeyMemoryError);
        EXPECT_THROW(SecretBytes(KeyRegionBytes + 1), KeyMemoryError);
        const void* const start = KeyRegion().Start;
        pieces.clear();
        EXPECT_EQ(KeyRegion().Start, nullptr);
        EXPECT_FALSE(VmFlagsAt(start).has_value()) << "the region is still mapped";
    }
    // Once a key was held, the process stays not dumpable.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

}  // namespace
