// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The traced rounds against the cipher itself: the trace runs the same steps, so its last round
// is the cipher's result, and it tells every round and step in the order they run.

#include "cipher/xxtea_trace.h"

#include <gtest/gtest.h>

#include <vector>

#include "cipher/xxtea.h"
#include "tests/test_random.h"

namespace {

// Keeps a copy of what the trace reports, one Round for each RoundBegins. Steps and closing words
// go to the newest round, so RoundBegins has to come before the other two calls.
struct Recorded : XxteaTraceObserver {
    struct Round {
        int32_t number;
        uint32_t sum;
        uint32_t e;
        std::vector<XxteaTraceStep> steps;
        std::vector<uint32_t> after;
    };
    std::vector<Round> rounds;

    void RoundBegins(int32_t round, uint32_t sum, uint32_t e) override {
        rounds.push_back({round, sum, e, {}, {}});
    }
    void Step(const XxteaTraceStep& step) override { rounds.back().steps.push_back(step); }
    void RoundEnds(const uint32_t* words, int32_t n) override {
        // Copied, not kept as a pointer: the trace works in the caller's buffer, which the next
        // round changes.
        rounds.back().after.assign(words, words + n);
    }
};

TEST(XxteaTraceTest, TheLastRoundIsTheCiphersResultBothWays) {
    TestRandom random;
    XxteaKey key{};
    for (uint32_t& word : key) {
        word = static_cast<uint32_t>(random.rng());
    }
    // By 6 + 52 / n these sizes run 32, 23, 7, 6 and 6 rounds; 52 and 53 lie on either side of the
    // last change in the count.
    for (const int32_t n : {2, 3, 52, 53, 512}) {
        for (const int32_t direction : {DirectionEncrypt, DirectionDecrypt}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " direction " << direction);
            std::vector<uint32_t> block(static_cast<size_t>(n));
            for (uint32_t& word : block) {
                word = static_cast<uint32_t>(random.rng());
            }
            std::vector<uint32_t> ciphered = block;
            XxteaBlock(ciphered.data(), key, n, direction);
            std::vector<uint32_t> traced = block;
            Recorded recorded;
            XxteaTrace(traced.data(), n, key, direction, recorded);
            EXPECT_EQ(traced, ciphered);
            // Asserted rather than expected, so that back() below is not reached with an empty
            // list.
            ASSERT_EQ(recorded.rounds.size(), static_cast<size_t>(XxteaRounds(n)));
            EXPECT_EQ(recorded.rounds.back().after, ciphered);

            const bool encrypting = direction == DirectionEncrypt;
            for (size_t r = 0; r < recorded.rounds.size(); ++r) {
                const Recorded::Round& round = recorded.rounds[r];
                ASSERT_EQ(round.number, static_cast<int32_t>(r) + 1);
                // Encrypting, the sum after the round's addition; decrypting, before its
                // subtraction, so the rounds' sums run back down to delta.
                const auto k = static_cast<uint32_t>(encrypting ? r + 1 : XxteaRounds(n) - r);
                // The product wraps modulo 2^32, as the cipher's sum does. For 52 words, k goes
                // from 1 up to 7 when encrypting and from 7 down to 1 when decrypting.
                EXPECT_EQ(round.sum, k * XxteaDelta);
                EXPECT_EQ(round.e, (round.sum >> 2) & 3);
                ASSERT_EQ(round.steps.size(), static_cast<size_t>(n));
                for (size_t i = 0; i < round.steps.size(); ++i) {
                    const XxteaTraceStep& step = round.steps[i];
                    // Encrypting visits the words from first to last, decrypting from last to
                    // first: with 3 words, 0, 1, 2 against 2, 1, 0.
                    const auto p = static_cast<uint32_t>(encrypting ? i : n - 1 - i);
                    ASSERT_EQ(step.P, p);
                    // For example, p = 5 and e = 2 give 1 ^ 2, key word 3.
                    EXPECT_EQ(step.KeyIndex, (p & 3) ^ round.e);
                    // A round writes each position once, so the word a step reported still stands
                    // there when the round ends.
                    EXPECT_EQ(step.Word, round.after[p]);
                }
            }
        }
    }
}

// The buffer is a single word, so running even one step over a neighbour would leave its bounds.
TEST(XxteaTraceTest, FewerThanTwoWordsRunNoRound) {
    const XxteaKey key{1, 2, 3, 4};
    for (const int32_t n : {0, 1}) {
        uint32_t word = 0x12345678;
        Recorded recorded;
        XxteaTrace(&word, n, key, DirectionEncrypt, recorded);
        EXPECT_EQ(word, 0x12345678U);
        EXPECT_TRUE(recorded.rounds.empty());
    }
}

}  // namespace
