// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The file panel's texts for the page, as the window words them: the progress while a job
// runs and the box when it has ended. Exported from the module beside binding.h's functions,
// with the same conventions (UTF-8 in, an answer valid until the next call of a function here).
//
// A job the page runs has no output path: the output is named by the input's name (File.name,
// without a folder) and saved where the browser saves it. Its report comes in as numbers and
// the name of the step it stopped at.

#include <cstdint>

extern "C" {

// The box after a job ended: {"text":"Success!","note":"Written to 'a.txt.enc', 8 bytes."},
// "Failure!" with the step's words, or "Cancelled.". `result` is a result code of
// cipher/xxtea.h (1 done, 0 failed, -1 not opened, -2 cancelled); `step` a FileStep's name
// ("None", "OpenInput", "CreateOutput", "Read", "InputChanged", "Write",
// "Cancelled"); `error` the system's reason by its errno
// name ("EIO", "ENOSPC", "ENOENT", "EACCES") or "". An empty `inputName` is no file chosen, as an
// empty name is in the window.
const char* xw_file_outcome(int32_t result, const char* step, const char* error,
                            const char* inputName, double inputBytes, double outputBytes,
                            int32_t direction);

// "Encrypting 'a.txt' into 'a.txt.enc'" over "12.5 of 100.0 MiB" (plain text).
const char* xw_file_progress(const char* inputName, int32_t direction, double done, double total);

// The box that refuses, before any work, a file larger than a page opened from disk can save
// (`limitBytes`): it says to open the page from a server.
const char* xw_file_too_large_from_disk(const char* inputName, double limitBytes);
}
