// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/descriptor_output.h"

#include <unistd.h>

#include <cerrno>

// Puts a fixed buffer between an ostream and a file descriptor: text gathers there until Drain
// writes it out, when the buffer is full, on a flush or on destruction, and the first error stops
// all later writing.
DescriptorBuffer::DescriptorBuffer(int fd, const std::atomic<bool>* cancel)
    : fd_(fd), cancel_(cancel) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

DescriptorBuffer::~DescriptorBuffer() {
    Drain();
}

bool DescriptorBuffer::Drain() {
    const char* next = pbase();
    const char* const end = pptr();
    while (error_ == 0 && next < end) {
        const ssize_t put = write(fd_, next, static_cast<size_t>(end - next));
        if (put > 0) {
            next += put;
        } else if (put < 0 && errno == EINTR && (cancel_ == nullptr || !cancel_->load())) {
            // Once the cancel is set, EINTR is kept as the error instead, so a blocked write
            // cannot hold up the end.
            continue;
        } else {
            error_ = put < 0 ? errno : ENOSPC;
        }
    }
    // What could not be written is dropped: the error is what gets reported.
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

DescriptorStream::DescriptorStream(int fd, const std::atomic<bool>* cancel)
    : std::ostream(nullptr), buffer_(fd, cancel) {
    // The base is built before buffer_, so it starts with none; rdbuf also clears the bad state
    // this left.
    rdbuf(&buffer_);
}
