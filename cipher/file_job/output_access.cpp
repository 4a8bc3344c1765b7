// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Who may read a job's output: the input's group, permission bits and POSIX ACL, copied onto
// the output before a byte of it is written. The ACL travels as the kernel's extended
// attribute, so the program needs no ACL library.

#include "cipher/file_job/output_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#if XXTEA_HAVE_ACL_ATTRIBUTES
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>
#endif

namespace {

#if !XXTEA_HAVE_ACL_ATTRIBUTES
// A C library without extended attributes (Emscripten's): every file system there keeps no ACL,
// as one that refuses them does, and the ACL built from the permission bits uses the kernel's
// tags.
enum : uint16_t {
    ACL_USER_OBJ = 0x01,
    ACL_USER = 0x02,
    ACL_GROUP_OBJ = 0x04,
    ACL_GROUP = 0x08,
    ACL_MASK = 0x10,
    ACL_OTHER = 0x20,
};
constexpr uint32_t POSIX_ACL_XATTR_VERSION = 2;
struct posix_acl_xattr_header {
    uint32_t a_version;
};
struct posix_acl_xattr_entry {
    uint16_t e_tag;
    uint16_t e_perm;
    uint32_t e_id;
};
ssize_t fgetxattr(int /*fd*/, const char* /*name*/, void* /*value*/, size_t /*size*/) {
    errno = ENOTSUP;
    return -1;
}
int fsetxattr(int /*fd*/, const char* /*name*/, const void* /*value*/, size_t /*size*/,
              int /*flags*/) {
    errno = ENOTSUP;
    return -1;
}
int fremovexattr(int /*fd*/, const char* /*name*/) {
    errno = ENOTSUP;
    return -1;
}
#endif

constexpr char AclAttribute[] = "system.posix_acl_access";

// One entry of a POSIX ACL: an ACL_* tag, the rights (4 read, 2 write, 1 execute), the user
// or group id of a named entry.
struct AclEntry {
    uint16_t Tag;
    uint16_t Rights;
    uint32_t Id;
};
using Acl = std::vector<AclEntry>;

uint32_t LittleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

void PutLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// The kernel's form of an ACL in its extended attribute: a 4-byte version, then 8-byte
// entries of tag, rights and id, all little-endian.
bool ParseAcl(const std::vector<unsigned char>& bytes, Acl& acl) {
    constexpr size_t Header = sizeof(posix_acl_xattr_header);
    constexpr size_t Entry = sizeof(posix_acl_xattr_entry);
    if (bytes.size() < Header || (bytes.size() - Header) % Entry != 0 ||
        LittleEndian(bytes.data(), 4) != POSIX_ACL_XATTR_VERSION) {
        return false;
    }
    for (size_t at = Header; at < bytes.size(); at += Entry) {
        acl.push_back({static_cast<uint16_t>(LittleEndian(&bytes[at], 2)),
                       static_cast<uint16_t>(LittleEndian(&bytes[at + 2], 2) & 7),
                       LittleEndian(&bytes[at + 4], 4)});
    }
    return true;
}

std::vector<unsigned char> AclBytes(const Acl& acl) {
    std::vector<unsigned char> bytes;
    PutLittleEndian(bytes, POSIX_ACL_XATTR_VERSION, 4);
    for (const AclEntry& entry : acl) {
        PutLittleEndian(bytes, entry.Tag, 2);
        PutLittleEndian(bytes, entry.Rights, 2);
        PutLittleEndian(bytes, entry.Id, 4);
    }
    return bytes;
}

// The input's ACL; false when it has none (error 0: its file system keeps none, or the file
// only has permission bits) or it cannot be read (error set).
bool ReadAcl(int fd, Acl& acl, int& error) {
    ssize_t size = fgetxattr(fd, AclAttribute, nullptr, 0);
    std::vector<unsigned char> bytes;
    if (size >= 0) {
        bytes.resize(static_cast<size_t>(size));
        size = fgetxattr(fd, AclAttribute, bytes.data(), bytes.size());
    }
    if (size < 0) {
        error = errno == ENODATA || errno == EOPNOTSUPP ? 0 : errno;
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    error = ParseAcl(bytes, acl) ? 0 : EINVAL;
    return error == 0;
}

// The rights an ACL's entries give, and the least that any named user or group gets.
struct AclRights {
    uint16_t Owner = 0;
    uint16_t Group = 0;
    uint16_t Other = 0;
    uint16_t Mask = 7;
    uint16_t LeastNamedUser = 7;
    uint16_t LeastNamedGroup = 7;
};

AclRights RightsOf(const Acl& acl) {
    AclRights rights;
    for (const AclEntry& entry : acl) {
        switch (entry.Tag) {
            case ACL_USER_OBJ:
                rights.Owner = entry.Rights;
                break;
            case ACL_GROUP_OBJ:
                rights.Group = entry.Rights;
                break;
            case ACL_OTHER:
                rights.Other = entry.Rights;
                break;
            case ACL_MASK:
                rights.Mask = entry.Rights;
                break;
            case ACL_USER:
                rights.LeastNamedUser &= entry.Rights;
                break;
            case ACL_GROUP:
                rights.LeastNamedGroup &= entry.Rights;
                break;
            default:
                break;
        }
    }
    return rights;
}

// Where the output cannot have the input's group: the ACL loses its group entries, and
// "other" gets no more than any of them gave, since the members of those groups are only
// "other" on the output.
void DropGroups(Acl& acl) {
    const AclRights rights = RightsOf(acl);
    const uint16_t leastGroup = rights.Group & rights.LeastNamedGroup & rights.Mask;
    bool namedUsers = false;
    std::erase_if(acl, [](const AclEntry& entry) { return entry.Tag == ACL_GROUP; });
    for (AclEntry& entry : acl) {
        if (entry.Tag == ACL_GROUP_OBJ) {
            entry.Rights = 0;
        } else if (entry.Tag == ACL_OTHER) {
            entry.Rights &= leastGroup;
        }
        namedUsers |= entry.Tag == ACL_USER;
    }
    if (!namedUsers) {  // the mask would show as the group's bits
        std::erase_if(acl, [](const AclEntry& entry) { return entry.Tag == ACL_MASK; });
    }
}

// Permission bits no wider than the ACL allows, for a file system that keeps no ACL: the
// named users and groups lose their entries and fall to the group or "other" class, so those
// classes get no more than the least that any of them had.
mode_t BitsWithin(const Acl& acl) {
    const AclRights rights = RightsOf(acl);
    const uint16_t leastUser = rights.LeastNamedUser & rights.Mask;
    const uint16_t group = rights.Group & rights.Mask & leastUser;
    const uint16_t other = rights.Other & leastUser & (rights.LeastNamedGroup & rights.Mask);
    return static_cast<mode_t>(rights.Owner << 6 | group << 3 | other);
}

// No rights beyond `ceiling`'s permission bits. The group class is the mask where there is
// one, as the kernel keeps it.
void Narrow(Acl& acl, mode_t ceiling) {
    const bool masked = std::any_of(acl.begin(), acl.end(),
                                    [](const AclEntry& entry) { return entry.Tag == ACL_MASK; });
    for (AclEntry& entry : acl) {
        if (entry.Tag == ACL_USER_OBJ) {
            entry.Rights &= static_cast<uint16_t>(ceiling >> 6 & 7);
        } else if (entry.Tag == (masked ? ACL_MASK : ACL_GROUP_OBJ)) {
            entry.Rights &= static_cast<uint16_t>(ceiling >> 3 & 7);
        } else if (entry.Tag == ACL_OTHER) {
            entry.Rights &= static_cast<uint16_t>(ceiling & 7);
        }
    }
}

// A file system that keeps no permission bits has no fchmod (ENOSYS, FAT through FUSE) or
// refuses it (EPERM); what it gives instead is read back.
bool ChmodRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// A file system that keeps no ACL refuses to set one: EOPNOTSUPP (ENOTSUP), or EPERM from
// FUSE file systems such as exfat-fuse. The bits, already no wider than the ACL, decide there.
bool KeepsNoAcl(int error) {
    return error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

// Whether a failed removal of the output's ACL (`error`) leaves it with none: the file system
// keeps none, or the output has none to remove. An ACL that is there and stays is a failure.
bool NoAclToRemove(int output, int error) {
    if (error == ENODATA || error == EOPNOTSUPP || error == ENOTSUP) {
        return true;
    }
    if (error != EPERM) {
        return false;
    }
    const bool none =
        fgetxattr(output, AclAttribute, nullptr, 0) < 0 && (errno == ENODATA || KeepsNoAcl(errno));
    errno = error;
    return none;
}

// Whether the output's group or other users may read it where `asked` does not let them. What
// else a file system without permission bits adds (write and execute bits) exposes nothing.
bool WiderThan(int output, mode_t asked, bool& wider, int& error) {
    struct stat info;
    if (fstat(output, &info) != 0) {
        error = errno;
        return false;
    }
    wider = (info.st_mode & (S_IRGRP | S_IROTH) & ~asked) != 0;
    return true;
}

}  // namespace

// Gives the output, still empty and open to its owner alone, the input's access: its group
// where allowed, else no group rights; then its bits (never setuid, setgid or sticky) and its
// ACL. A file made in a folder with a default ACL inherits entries the input may not have;
// they go first. File systems that keep no permission bits or no ACL refuse the change, and
// that is no failure: bits no wider than the input's ACL are the output's then, or, where the
// file system keeps no bits either, whatever it gives, read back before the ACL is set.
bool CopyAccess(int output, int input, const struct stat& inputInfo, mode_t ceiling, bool& wider,
                int& error) {
    wider = false;
    Acl acl;
    const bool hasAcl = ReadAcl(input, acl, error);
    if (!hasAcl && error != 0) {
        return false;
    }
    if (!hasAcl) {
        const mode_t bits = inputInfo.st_mode;
        acl = {{ACL_USER_OBJ, static_cast<uint16_t>(bits >> 6 & 7), 0},
               {ACL_GROUP_OBJ, static_cast<uint16_t>(bits >> 3 & 7), 0},
               {ACL_OTHER, static_cast<uint16_t>(bits & 7), 0}};
    }
    struct stat outputInfo;
    if (fstat(output, &outputInfo) != 0) {
        error = errno;
        return false;
    }
    // In a setgid folder, or with another primary group, the file has a group the input
    // never let in.
    if (outputInfo.st_gid != inputInfo.st_gid &&
        fchown(output, static_cast<uid_t>(-1), inputInfo.st_gid) != 0) {
        DropGroups(acl);
    }
    Narrow(acl, ceiling);
    if (fremovexattr(output, AclAttribute) != 0 && !NoAclToRemove(output, errno)) {
        error = errno;
        return false;
    }
    const mode_t bits = BitsWithin(acl);
    if (fchmod(output, bits) != 0 && !ChmodRefused(errno)) {
        error = errno;
        return false;
    }
    if (!WiderThan(output, bits, wider, error)) {
        return false;
    }
    if (hasAcl) {
        const std::vector<unsigned char> bytes = AclBytes(acl);
        if (fsetxattr(output, AclAttribute, bytes.data(), bytes.size(), 0) != 0 &&
            !KeepsNoAcl(errno)) {
            error = errno;
            return false;
        }
    }
    return true;
}

bool NarrowAccess(int output, mode_t created, mode_t ceiling, bool& wider, int& error) {
    wider = false;
    struct stat info;
    if (fstat(output, &info) != 0) {
        error = errno;
        return false;
    }
    const mode_t bits = info.st_mode & 0777;
    if ((bits & ~ceiling) != 0 && fchmod(output, bits & ceiling) != 0 && !ChmodRefused(errno)) {
        error = errno;
        return false;
    }
    return WiderThan(output, created & ceiling, wider, error);
}
