// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Key words and the key line: the words the window's fields accept, and one line of standard
// input read without leaving its bytes behind.

#include "cli/key_input.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "text/conversion_error.h"
#include "text/hex.h"

namespace {

// The window parses its key fields with ParseHexWord: a word is good exactly when that parse
// succeeds. The command line must take the same words, though it never lets an error name one.
bool WindowAccepts(const std::string& word) {
    try {
        ParseHexWord(word);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// Each word in each place of the key text.
TEST(KeyWords, AreThoseTheWindowAccepts) {
    for (const std::string word :
         {"0",         "1",   "ffffffff",    "FFFFFFFF", "0FFFFFFFF", "0000000000001",
          "100000000", "",    " 1",          "1 ",       "+1",        "-1",
          "0x1",       "$1",  "g",           "12345678", "123456789", "00000000000",
          "ABCDEFab",  "1\n", "\xef\xbc\x91"}) {
        for (int place = 1; place <= 4; ++place) {
            std::string text;
            for (int i = 1; i <= 4; ++i) {
                text += (i == place ? word : "0") + (i < 4 ? "," : "");
            }
            XxteaKey key{};
            const KeyTextCheck check = ParseKeyText(text, key);
            EXPECT_EQ(check.problem == KeyTextCheck::None, WindowAccepts(word))
                << '"' << word << "\" in place " << place;
            if (check.problem == KeyTextCheck::BadWord) {
                EXPECT_EQ(check.word, place) << '"' << word << '"';
            }
        }
    }
}

TEST(KeyText, GivesTheWordsOrThePlaceOfTheFirstBadOne) {
    XxteaKey key{};
    EXPECT_EQ(ParseKeyText("1,a2,00003,FFFFFFFF", key).problem, KeyTextCheck::None);
    EXPECT_EQ(key, (XxteaKey{1, 0xA2, 3, 0xFFFFFFFF}));
    for (const auto& [text, word] :
         {std::pair<std::string, int>{"x,y,z,w", 1}, {"1,2,3,", 4}, {"1,2,1ffffffff,x", 3}}) {
        XxteaKey untouched{7, 7, 7, 7};
        const KeyTextCheck check = ParseKeyText(text, untouched);
        EXPECT_EQ(check.problem, KeyTextCheck::BadWord) << text;
        EXPECT_EQ(check.word, word) << text;
        EXPECT_EQ(untouched, (XxteaKey{7, 7, 7, 7}));
    }
    for (const std::string text : {"", "1,2,3", "1,2,3,4,", "1;2;3;4"}) {
        EXPECT_EQ(ParseKeyText(text, key).problem, KeyTextCheck::WordCount) << text;
    }
}

// The line as a pipe delivers it, in pieces of any size.
KeyLine::Outcome ReadThroughPipe(const std::string& bytes, KeyLine& line) {
    // The reader stops at the longest line; the rest of a long one meets a closed pipe.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&bytes, fd = fds[1]] {
        for (size_t at = 0; at < bytes.size(); at += 7) {
            if (write(fd, bytes.data() + at, std::min<size_t>(7, bytes.size() - at)) < 0) {
                break;
            }
        }
        close(fd);
    });
    const KeyLine::Outcome outcome = line.ReadFrom(fds[0], nullptr);
    close(fds[0]);
    writer.join();
    return outcome;
}

TEST(KeyLine, ReadsOneLineOfAtMostAKibibyte) {
    const std::string longest(KeyLineMaxBytes, 'a');
    const std::vector<std::tuple<std::string, KeyLine::Outcome, std::string>> cases{
        {"1,2,3,4\n", KeyLine::Read, "1,2,3,4"},
        {"1,2,3,4\r\nrest\n", KeyLine::Read, "1,2,3,4"},
        {"1,2,3,4", KeyLine::Read, "1,2,3,4"},
        {"\n", KeyLine::Read, ""},
        {"", KeyLine::Empty, ""},
        {longest + "\n", KeyLine::Read, longest},
        {longest + "\r\n", KeyLine::Read, longest},
        {longest, KeyLine::Read, longest},
        {longest + "a\n", KeyLine::TooLong, ""},
        {longest + "a", KeyLine::TooLong, ""},
        {std::string(100000, 'z'), KeyLine::TooLong, ""},
    };
    for (const auto& [bytes, outcome, text] : cases) {
        SCOPED_TRACE(bytes.size());
        KeyLine line;
        EXPECT_EQ(ReadThroughPipe(bytes, line), outcome);
        if (outcome == KeyLine::Read) {
            EXPECT_EQ(line.Text(), text);
        }
    }
}

// What follows the line is the data's (a FILE of -, the next command's input): whether it
// waits whole in a pipe or in a regular file, the next read after the line gets all of it.
TEST(KeyLine, LeavesWhatFollowsTheLineUnread) {
    const std::string rest = "data that follows\n1,2,3,4\nmore";
    for (const std::string end : {"\n", "\r\n"}) {
        const std::string bytes = "1,2,3,4" + end + rest;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fds[1]);
        char name[] = "/tmp/key_line_XXXXXX";
        const int file = mkstemp(name);
        ASSERT_GE(file, 0);
        unlink(name);
        ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
        for (const auto& [kind, fd] : {std::pair{"a pipe", fds[0]}, std::pair{"a file", file}}) {
            SCOPED_TRACE(kind);
            KeyLine line;
            ASSERT_EQ(line.ReadFrom(fd, nullptr), KeyLine::Read);
            EXPECT_EQ(line.Text(), "1,2,3,4");
            std::string after(bytes.size(), '\0');
            const ssize_t got = read(fd, after.data(), after.size());
            EXPECT_EQ(after.substr(0, static_cast<size_t>(std::max<ssize_t>(got, 0))), rest);
            close(fd);
        }
    }
}

// The line's bytes are gone with the line: its storage, the test's own, is all zero after it.
TEST(KeyLine, WipesItsBufferWhenItGoes) {
    alignas(KeyLine) unsigned char storage[sizeof(KeyLine)] = {};
    auto* line = new (storage) KeyLine;
    ASSERT_EQ(ReadThroughPipe("1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809\n", *line), KeyLine::Read);
    ASSERT_EQ(line->Text(), "1A2B3C4D,5E6F7081,92A3B4C5,D6E7F809");
    line->~KeyLine();
    EXPECT_EQ(std::count(storage, storage + sizeof storage, 0), static_cast<long>(sizeof storage));
}

}  // namespace
