// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Preloaded into mount.exfat-fuse by the mounts test. exfat-fuse always asks the kernel for a
// block device's FUSE mount (fuseblk), which an image file is not; this makes that mount a
// plain FUSE one of the image, so that the test needs no loop device, only /dev/fuse. The
// daemon serves the file system the same either way.

#include <dlfcn.h>

#include <string>
#include <string_view>

namespace {

using MountCall = int (*)(const char*, const char*, const char*, unsigned long, const void*);

// The mount's options less the block size, which only a block device's mount takes.
std::string WithoutBlockSize(std::string_view options) {
    std::string kept;
    while (!options.empty()) {
        const size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        if (!option.starts_with("blksize=")) {
            kept += kept.empty() ? "" : ",";
            kept += option;
        }
        options = comma == std::string_view::npos ? std::string_view{} : options.substr(comma + 1);
    }
    return kept;
}

}  // namespace

extern "C" int mount(const char* source, const char* target, const char* type, unsigned long flags,
                     const void* data) {
    static const auto real = reinterpret_cast<MountCall>(dlsym(RTLD_NEXT, "mount"));
    if (type == nullptr || data == nullptr || std::string_view(type) != "fuseblk") {
        return real(source, target, type, flags, data);
    }
    const std::string options = WithoutBlockSize(static_cast<const char*>(data));
    return real(source, target, "fuse", flags, options.c_str());
}
