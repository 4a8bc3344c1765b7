// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// An output stream onto a file descriptor that keeps the reason of its first failed or short
// write, so that the program can say "write error: No space left on device" at the end, as
// GNU tools do; iostreams over stdio lose errno on the way.

#include <atomic>
#include <ostream>
#include <streambuf>

class DescriptorBuffer : public std::streambuf {
  public:
    // `cancel`, when set, stops retrying a write a signal interrupted.
    explicit DescriptorBuffer(int fd, const std::atomic<bool>* cancel = nullptr);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // errno of the first write that failed or wrote nothing, 0 while all went out.
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    int fd_;
    const std::atomic<bool>* cancel_;
    int error_ = 0;
    char buffer_[4096];
};

// A std::ostream that owns its DescriptorBuffer.
class DescriptorStream : public std::ostream {
  public:
    explicit DescriptorStream(int fd, const std::atomic<bool>* cancel = nullptr);
    int Error() const { return buffer_.Error(); }

  private:
    DescriptorBuffer buffer_;
};
