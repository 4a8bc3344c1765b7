// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "block/block_trace.h"

#include <array>

#include "block/block_text.h"
#include "cipher/byte_order.h"
#include "cipher/xxtea_trace.h"
#include "text/hex.h"

namespace {

// Builds a block's trace as text by observing the cipher at work. TraceBlockBytes loads the bytes
// into a local word array and writes the head line, then hands a TraceWriter to XxteaTrace, whose
// callbacks append to that same string. The head must be finished first, since the writer only
// appends.
constexpr int32_t WordsPerLine = 8;

class TraceWriter : public XxteaTraceObserver {
  public:
    TraceWriter(std::string& out, TraceDetail detail) : out_(out), detail_(detail) {}

    void RoundBegins(int32_t round, uint32_t sum, uint32_t e) override {
        out_ += "round " + std::to_string(round) + " sum=" + FormatHexWord(sum) +
                " e=" + std::to_string(e) + '\n';
    }
    void Step(const XxteaTraceStep& step) override {
        // Rounds detail drops only the step lines; round heads and words are still written.
        if (detail_ != TraceDetail::Steps) {
            return;
        }
        out_ += "  p=" + std::to_string(step.P) + " k=" + std::to_string(step.KeyIndex) +
                " z=" + FormatHexWord(step.Z) + " y=" + FormatHexWord(step.Y) +
                " mx=" + FormatHexWord(step.Mx) + " v=" + FormatHexWord(step.Word) + '\n';
    }
    void RoundEnds(const uint32_t* words, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) {
            out_ += i % WordsPerLine == 0 ? "  " : " ";
            out_ += FormatHexWord(words[i]);
            // One test covers both breaks, so 8 words end in a single newline; 10 words break
            // after i = 7 and i = 9.
            if (i % WordsPerLine == WordsPerLine - 1 || i == n - 1) {
                out_ += '\n';
            }
        }
    }

  private:
    // Refers to the caller's string, which must outlive the writer.
    std::string& out_;
    TraceDetail detail_;
};

}  // namespace

std::string TraceBlockBytes(std::string_view bytes, const XxteaKey& key, int32_t direction,
                            TraceDetail detail) {
    // Must precede the load, as LoadLittleEndian does no bounds check on the fixed array.
    if (bytes.size() > BlockBufferBytes) {
        throw TooLongBlockError();
    }
    std::array<uint32_t, BlockBufferBytes / 4> words{};
    LoadLittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), words.data());
    // Rounds down: 11 bytes give n = 2, leaving the partial third word loaded but untraced.
    const auto n = static_cast<int32_t>(bytes.size() / 4);
    std::string out = "n=" + std::to_string(n) +
                      " q=" + std::to_string(n < 2 ? 0 : XxteaRounds(n)) +
                      " delta=" + FormatHexWord(XxteaDelta) + " key=";
    for (size_t i = 0; i < key.size(); ++i) {
        out += (i == 0 ? "" : " ") + FormatHexWord(key[i]);
    }
    out += '\n';
    TraceWriter writer(out, detail);
    XxteaTrace(words.data(), n, key, direction, writer);
    return out;
}
