// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The page's one way into the core: plain C functions, exported from the WebAssembly module
// (no embind, whose glue needs `new Function`, which the page's Content-Security-Policy
// forbids). Built natively too, for its tests and the static checks.
//
// Texts go in as UTF-8, NUL-terminated, in the module's memory (the page's script copies them
// there). A function that gives text back returns a pointer to the module's answer buffer,
// valid until the next call of any function here: copy it out at once (UTF8ToString).
//
// Most answers are JSON. A panel's answer is either
//     {"ok":true,"text":"<what the panel shows>"}
// or, when the core refuses a field,
//     {"ok":false,"message":"<the error box's text>","field":"<kind>","index":<n>}
// where kind is the core's FieldAtFault: "None" (the error is about no one field), "X", "Y",
// "BlockText" or "KeyWord" (index 1 to 4, the word's place; 0 for the others). The face maps
// the kind onto its panel's element, as the window does onto its widgets.
//
// The file panel's streaming: a file is cut into independent 16 KiB chunks from its start
// (xw_file_chunk_size). A caller reads it in pieces that start at a chunk boundary, each a
// whole number of chunks, except the last, which may be of any length. xw_transform_chunks
// transforms one piece in place exactly as the command line's engine transforms those bytes
// of the file: whole chunks as 4096-word blocks, a short last chunk completed with zero bytes
// to whole words (so the buffer, aligned to 4 bytes as malloc's are, must have room for 3
// bytes past `length`) and transformed as one block (1 to 4 bytes are one word, left as they
// are). It returns the bytes to write: `length` rounded up to a multiple of 4. The output
// file is the pieces' results in order.
// The file job's texts (its outcome, its progress) are file_binding.h's.

#include <cstddef>
#include <cstdint>

extern "C" {

// The window's form as JSON, for the page to build its elements from (form_export.cpp).
// `separator` is the user's decimal separator, which the math panel's starting x and its
// description use.
const char* xw_form(const char* separator);

// The math panel: sin(x^2 / y) of the two field texts, as a panel answer (fields "X", "Y").
const char* xw_calc(const char* x, const char* y, const char* separator);

// The block panel: the block text through XXTEA in `direction` (1 encrypts, 0 decrypts) under
// the four key texts, as a panel answer (fields "BlockText", "KeyWord" 1 to 4).
const char* xw_block(const char* block, const char* key1, const char* key2, const char* key3,
                     const char* key4, int32_t direction);

// The vector list's entries in order: ["Not testing", the 20 rows' names].
const char* xw_vector_names();

// Row p (1 to 20) as the panel loads it:
//     {"keyBytes":"..","keyWords":["..",".."x4],"plainText":"..","expectedCiphertext":".."}
// or null for any other p.
const char* xw_vector_row(int32_t p);

// The verdict on an encryption while a vector is armed: "MATCH" or "FAILURE" (plain text).
const char* xw_vector_verdict(const char* ciphertext, const char* expected);

// What "Vector Test" locks while checked: {"readOnly":[names],"disabled":[names]}.
const char* xw_vector_locks();

// The error box's text for a message (plain text).
const char* xw_error_box_text(const char* message);

// The file panel's key: the four texts read by the one rule of a key word into key4Out[0..3]
// (memory of the caller's, which it wipes when done), as a panel answer whose text is "".
const char* xw_parse_key(const char* key1, const char* key2, const char* key3, const char* key4,
                         uint32_t* key4Out);

// The file panel's action button's caption for a direction, as the form's captions come:
// {"text":"Decrypt","accessKey":"r","accessKeyAt":2}.
const char* xw_file_action_caption(int32_t direction);

// The output's name for an input's (`name` + ".enc" encrypting, ".dec" decrypting).
const char* xw_output_name(const char* name, int32_t direction);

// The chunk size, 16384, and the streaming transform described above.
int32_t xw_file_chunk_size();
size_t xw_transform_chunks(const uint32_t* key4, uint8_t* data, size_t length, int32_t direction);

// Wipes `size` bytes at `data` so that the compiler cannot drop it (key words, key texts).
void xw_wipe(void* data, size_t size);
}
