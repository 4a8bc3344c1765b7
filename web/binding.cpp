// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The exported functions of web/binding.h: each reads its texts, calls the core's rule for the
// panel, and writes the answer into the one answer buffer. Nothing here decides what a panel
// shows; errors come back with the message and the field the core gave them.
#include "web/binding.h"

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "block/block_text.h"
#include "cipher/chunks/xxtea_chunks.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "numeric/field_at_fault.h"
#include "panels/form_layout.h"
#include "panels/math_panel.h"
#include "panels/messages.h"
#include "panels/vector_panel.h"
#include "text/test_vectors.h"
#include "web/form_export.h"
#include "web/json_text.h"

namespace {

// The answer of the last call; the page copies it out before its next call.
std::string& Answer() {
    // One buffer serves every text answer, so a returned pointer holds only until the next call
    // that gives one, and the caller must not free it.
    static std::string answer;
    return answer;
}

// The new text is complete before the old answer is replaced, so an argument that points into the
// last answer can still be read while the new one is built.
const char* Give(std::string text) {
    Answer() = std::move(text);
    return Answer().c_str();
}

std::string_view FieldKindName(Field kind) {
    switch (kind) {
        case Field::X:
            return "X";
        case Field::Y:
            return "Y";
        case Field::BlockText:
            return "BlockText";
        case Field::KeyWord:
            return "KeyWord";
        case Field::None:
            break;
    }
    return "None";
}

// The index tells key words apart: a refusal of the third one gives field "KeyWord" with index 3.
std::string Refusal(const std::string& message, FieldAtFault atFault) {
    return JsonObject()
        .AddBool("ok", false)
        .AddString("message", ErrorBoxText(message))
        .AddString("field", FieldKindName(atFault.Kind))
        .AddNumber("index", atFault.Index)
        .Text();
}

// Runs a panel's rule and gives its text, or its error as the error box words it.
template <typename Rule>
const char* PanelAnswer(Rule&& rule) {
    // The rule runs inside the try, so its exceptions become an answer with "ok" false instead of
    // leaving through the C interface. FieldError is caught ahead of the general handler, which
    // has no field to report and answers "None".
    try {
        return Give(JsonObject().AddBool("ok", true).AddString("text", rule()).Text());
    } catch (const FieldError& error) {
        return Give(Refusal(error.what(), error.AtFault()));
    } catch (const std::exception& error) {
        return Give(Refusal(error.what(), {}));
    }
}

// The views copy nothing: each argument must be a non-null, zero-terminated string that stays
// alive while the views are used.
std::array<std::string_view, 4> KeyTextsOf(const char* key1, const char* key2, const char* key3,
                                           const char* key4) {
    return {key1, key2, key3, key4};
}

}  // namespace

extern "C" {

const char* xw_form(const char* separator) {
    return Give(FormJson(separator));
}

const char* xw_calc(const char* x, const char* y, const char* separator) {
    return PanelAnswer([&] { return MathPanelResult(x, y, separator); });
}

const char* xw_block(const char* block, const char* key1, const char* key2, const char* key3,
                     const char* key4, int32_t direction) {
    const auto keys = KeyTextsOf(key1, key2, key3, key4);
    return PanelAnswer([&] { return TransformHexBlock(block, keys, direction); });
}

const char* xw_vector_names() {
    // This entry takes position 0, so the table's first row is at position 1, the numbering
    // xw_vector_row expects.
    std::string json = "[" + JsonString("Not testing");
    for (const TestVectorStruct& row : TestVectors) {
        json += ',' + JsonString(row.Name);
    }
    return Give(json + ']');
}

const char* xw_vector_row(int32_t p) {
    // Position 0, "Not testing", has no row and answers the JSON value null, as does a position
    // past the table. Position 1 reads element 0.
    if (p < 1 || p > TestVectorCount) {
        return Give("null");
    }
    const VectorRowTexts row = LoadVectorRow(TestVectors.at(static_cast<size_t>(p - 1)));
    return Give(JsonObject()
                    .AddString("keyBytes", row.Key.Bytes)
                    .Add("keyWords", JsonStrings(row.Key.Words))
                    .AddString("plainText", row.PlainText)
                    .AddString("expectedCiphertext", row.ExpectedCiphertext)
                    .Text());
}

// The answer is the bare verdict text, not JSON.
const char* xw_vector_verdict(const char* ciphertext, const char* expected) {
    return Give(std::string(VectorVerdict(ciphertext, expected)));
}

const char* xw_vector_locks() {
    std::string readOnly = "[";
    for (const std::string_view name : VectorTestReadOnly) {
        // A length above 1 means a name already follows the bracket, so the comma goes before the
        // second name and later ones, and an empty list ends as [].
        readOnly += (readOnly.size() > 1 ? "," : "") + JsonString(name);
    }
    std::string disabled = "[";
    for (const std::string_view name : VectorTestDisabled) {
        disabled += (disabled.size() > 1 ? "," : "") + JsonString(name);
    }
    return Give(
        JsonObject().Add("readOnly", readOnly + ']').Add("disabled", disabled + ']').Text());
}

const char* xw_error_box_text(const char* message) {
    return Give(ErrorBoxText(message));
}

// Parses the four key texts into the words at key4Out, which needs room for four. The answer
// carries only success or the refusal; on success its text is empty, so the key itself never
// enters the shared answer buffer.
const char* xw_parse_key(const char* key1, const char* key2, const char* key3, const char* key4,
                         uint32_t* key4Out) {
    XxteaKey key{};
    const auto keys = KeyTextsOf(key1, key2, key3, key4);
    const char* answer = PanelAnswer([&] {
        ParseKeyWords(keys, key);
        return std::string();
    });
    // The copy runs after a refusal too, so the caller may use these words only when the answer's
    // "ok" is true.
    for (size_t i = 0; i < key.size(); ++i) {
        key4Out[i] = key.at(i);
    }
    // Wiped only after the copy. The answer lies in its own buffer and stays readable.
    SecureWipe(key.data(), sizeof(key));
    return answer;
}

const char* xw_file_action_caption(int32_t direction) {
    // The access key leaves the caption as a separate letter with its position. Without one the
    // letter is an empty string, since a string made from '\0' would hold one zero character.
    const Mnemonic caption = SplitMnemonic(FileActionCaption(direction));
    return Give(JsonObject()
                    .AddString("text", caption.Text)
                    .AddString("accessKey",
                               caption.Key != '\0' ? std::string(1, caption.Key) : std::string())
                    .AddNumber("accessKeyAt", caption.At)
                    .Text());
}

const char* xw_output_name(const char* name, int32_t direction) {
    return Give(XxteaOutputName(name, direction));
}

int32_t xw_file_chunk_size() {
    return FileChunkSize;
}

// Works on one piece of a file and returns the count TransformPiece reports. The key is four
// words, and the data must be aligned for 32-bit access. The scratch space is static, so calls
// must not overlap.
size_t xw_transform_chunks(const uint32_t* key4, uint8_t* data, size_t length, int32_t direction) {
    static std::array<uint32_t, ChunkScratchWords> scratch{};
    XxteaKey key{key4[0], key4[1], key4[2], key4[3]};
    // The chunk routine works on words; the caller's bytes are word-aligned by malloc.
    const size_t written =
        TransformPiece(reinterpret_cast<uint32_t*>(data), length, key, direction, scratch.data());
    // The local key copy and the scratch words are cleared on each call, because the static
    // scratch would otherwise keep its contents until the next piece. The caller's own key and
    // data are left for it to clear with xw_wipe.
    SecureWipe(key.data(), sizeof(key));
    SecureWipe(scratch.data(), sizeof(scratch));
    return written;
}

void xw_wipe(void* data, size_t size) {
    SecureWipe(data, size);
}
}
