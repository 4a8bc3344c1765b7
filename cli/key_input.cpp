// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/key_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "block/block_text.h"
#include "cipher/secure_wipe.h"

KeyTextCheck ParseKeyText(std::string_view text, XxteaKey& key) {
    std::array<std::string_view, 4> words;
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string_view::npos ? text.size() : comma;
        if (count < words.size()) {
            words[count] = text.substr(start, end - start);
        }
        ++count;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != words.size()) {
        return {KeyTextCheck::WordCount};
    }
    // Read into a key of its own first, so that `key` changes only when every word is good.
    const Secret<XxteaKey> read;
    if (const int bad = ReadKeyWords(words, *read); bad != 0) {
        return {KeyTextCheck::BadWord, bad};
    }
    key = *read;
    return {};
}

KeyLine::KeyLine() : bytes_(KeyLineMaxBytes + 2) {}

KeyLine::~KeyLine() {
    SecureWipe(&size_, sizeof size_);  // even the key's length is not left behind
}

KeyLine::Outcome KeyLine::ReadFrom(int fd, const std::atomic<bool>* cancel) {
    // What follows the line in a pipe, a terminal or a socket is someone else's (the data of
    // `-`, the shell's next command): a byte at a time, so that no read takes any of it. A
    // regular file is read ahead, and its offset set back to the end of the line.
    struct stat status = {};
    const bool ahead = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    size_t got = 0;
    const char* lineEnd = nullptr;
    char* const bytes = bytes_.Data();
    const size_t room = bytes_.Size();
    while (lineEnd == nullptr && got < room) {
        const ssize_t put = read(fd, bytes + got, ahead ? room - got : 1);
        if (put < 0) {
            if (errno == EINTR) {
                if (cancel != nullptr && cancel->load()) {
                    return Interrupted;
                }
                continue;
            }
            return Failed;
        }
        if (put == 0) {
            break;
        }
        lineEnd =
            static_cast<const char*>(std::memchr(bytes + got, '\n', static_cast<size_t>(put)));
        got += static_cast<size_t>(put);
    }
    size_ = lineEnd != nullptr ? static_cast<size_t>(lineEnd - bytes) : got;
    if (lineEnd != nullptr && ahead) {
        // Set back to the end of the line; a file that cannot seek is left where it is.
        (void)lseek(fd, -static_cast<off_t>(got - size_ - 1), SEEK_CUR);
    }
    if (size_ > 0 && bytes[size_ - 1] == '\r') {
        --size_;
    }
    if (size_ > KeyLineMaxBytes || (lineEnd == nullptr && got == room)) {
        return TooLong;
    }
    return got == 0 ? Empty : Read;
}
