// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's binding as the page calls it: the streaming transform gives the bytes the file
// engine writes, and a refusal names the field the core found at fault.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/test_files.h"
#include "web/binding.h"
#include "web/form_export.h"

namespace {

const XxteaKey Key{0x7310592, 0x8402916, 0x5190273, 0x6023815};

// The input through xw_transform_chunks in pieces of `piece` bytes (a multiple of the chunk
// size), each in a buffer of its own with room for the padding.
std::string Streamed(const std::string& input, size_t piece, int32_t direction) {
    std::string output;
    for (size_t at = 0; at == 0 || at < input.size(); at += piece) {
        const size_t length = std::min(piece, input.size() - at);
        std::vector<uint32_t> buffer((length + 3) / 4 + 1, 0xAAAAAAAAu);
        std::memcpy(buffer.data(), input.data() + at, length);
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        const size_t written = xw_transform_chunks(Key.data(), bytes, length, direction);
        output.append(reinterpret_cast<const char*>(bytes), written);
        if (input.empty()) {
            break;
        }
    }
    return output;
}

TEST(WebBindingTest, StreamedPiecesGiveTheFileEnginesBytes) {
    const ScratchFolder folder("web-binding");
    std::mt19937 random(7);
    // Empty, a one-word last chunk left as it is, a padded one, whole chunks, a chunk and a bit.
    for (const size_t size : {0, 3, 4, 5, 10, 16384, 16385, 16388, 3 * 16384 + 7, 70000}) {
        std::string input(size, '\0');
        for (char& c : input) {
            c = static_cast<char>(random());
        }
        const std::string path = (folder.Path() / ("in" + std::to_string(size))).string();
        Write(path, input);
        ASSERT_EQ(XxteaFile(path.c_str(), Key, DirectionEncrypt), FileDone);
        const std::string encrypted = Contents(path + ".enc");
        for (const size_t piece : {size_t{16384}, size_t{2 * 16384}}) {
            EXPECT_EQ(Streamed(input, piece, DirectionEncrypt), encrypted) << size << " " << piece;
        }
        ASSERT_EQ(XxteaFile((path + ".enc").c_str(), Key, DirectionDecrypt), FileDone);
        EXPECT_EQ(Streamed(encrypted, 16384, DirectionDecrypt), Contents(path + ".enc.dec"));
    }
}

TEST(WebBindingTest, RefusalsNameTheCoresFieldAndTheBoxText) {
    struct Case {
        std::string Answer;
        std::string Expected;
    };
    const Case cases[] = {
        {xw_calc("1", "0", "."),
         R"({"ok":false,"message":"Floating point division by zero.","field":"None","index":0})"},
        {xw_calc("1,5", "2", "."),
         R"({"ok":false,"message":"'1,5' is not a valid floating point value.","field":"X","index":0})"},
        {xw_calc("1", "2x", "."),
         R"({"ok":false,"message":"'2x' is not a valid integer value.","field":"Y","index":0})"},
        {xw_block("0g", "x", "1", "1", "1", DirectionEncrypt),
         R"({"ok":false,"message":"'$0g' is not a valid integer value.","field":"BlockText","index":0})"},
        {xw_block("0000000000000000", "1", "2", "3 ", "4", DirectionEncrypt),
         R"({"ok":false,"message":"'$3 ' is not a valid integer value.","field":"KeyWord","index":3})"},
        {xw_block("\"\\", "1", "2", "3", "4", DirectionEncrypt),
         R"({"ok":false,"message":"'$\"\\' is not a valid integer value.","field":"BlockText","index":0})"},
        {xw_calc("743312921.2573", "-1344567890123456789", "."),
         R"({"ok":true,"text":"-0.399455815905235"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Answer, c.Expected);
    }
    uint32_t key[4] = {1, 1, 1, 1};
    EXPECT_EQ(std::string(xw_parse_key("7310592", "8402916", "5190273", "6023815", key)),
              R"({"ok":true,"text":""})");
    EXPECT_EQ(std::vector<uint32_t>(key, key + 4), std::vector<uint32_t>(Key.begin(), Key.end()));
}

TEST(WebBindingTest, CaptionsGiveTheirAltLetter) {
    const Mnemonic cases[] = {SplitMnemonic("Enc&rypt"), SplitMnemonic("Key&4:"),
                              SplitMnemonic("A && B"), SplitMnemonic("Vector Test")};
    EXPECT_EQ(cases[0].Text, "Encrypt");
    EXPECT_EQ(cases[0].Key, 'r');
    EXPECT_EQ(cases[0].At, 3);
    EXPECT_EQ(cases[1].Text, "Key4:");
    EXPECT_EQ(cases[1].At, 3);
    EXPECT_EQ(cases[2].Text, "A & B");
    EXPECT_EQ(cases[2].Key, '\0');
    EXPECT_EQ(cases[3].At, -1);
}

}  // namespace
