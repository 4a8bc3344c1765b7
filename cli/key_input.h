// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The key of the file commands as text: four hexadecimal words separated by commas, from an
// option, the environment or one line of standard input. No text that held a key is copied
// where it is not wiped, and a bad word is named by its place, never shown.

#include <atomic>
#include <cstddef>
#include <string_view>

#include "cipher/key_memory.h"
#include "cipher/xxtea.h"

struct KeyTextCheck {
    enum Problem { None, WordCount, BadWord } problem = None;
    int word = 0;  // for BadWord, the first bad word's place, from 1
};

// Fills `key` from "K1,K2,K3,K4", each word by the rule of the window's key fields
// (ReadKeyWords); `key` is left as it was unless the text is good. No error names a word:
// throws only KeyMemoryError, for the key it reads into first.
KeyTextCheck ParseKeyText(std::string_view text, XxteaKey& key);

// The longest key line --key-stdin reads, without its line break.
inline constexpr size_t KeyLineMaxBytes = 1024;

// One line of standard input, a key file or the terminal, in the key memory.
class KeyLine {
  public:
    KeyLine();  // throws KeyMemoryError
    ~KeyLine();
    KeyLine(const KeyLine&) = delete;
    KeyLine& operator=(const KeyLine&) = delete;

    enum Outcome { Read, Empty, TooLong, Failed, Interrupted };

    // Reads with read(2) up to the first line break (a "\r\n" counts as one) or the end of
    // the input, never more than the longest line and its break. Nothing after the line break
    // is taken from `fd`: anything but a regular file is read a byte at a time, and a regular
    // file's offset is left just after the break. Interrupted: a signal stopped the wait and
    // `cancel` is set; Failed: errno says why.
    Outcome ReadFrom(int fd, const std::atomic<bool>* cancel);

    std::string_view Text() const { return {bytes_.Data(), size_}; }

  private:
    SecretBytes bytes_;
    size_t size_ = 0;
};
