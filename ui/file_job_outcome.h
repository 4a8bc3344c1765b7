// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// What the window says about a file job: the progress dialog's text while it runs and the
// outcome box when it has ended.

#include <QString>
#include <cstdint>

#include "cipher/xxtea.h"

struct FileJobOutcomeBox {
    QString Text;  // "Success!", "Failure!" or "Cancelled."
    QString Note;  // what was written, or why it failed; empty after a cancel
};

// The box after a job on the file named `inputName` (as typed) ended with `report`, which names
// the output.
// Success names the output's full path and size, and says so when a last piece of 1 to 4
// bytes was written untransformed; failure gives the step and the system's reason.
FileJobOutcomeBox FileJobOutcome(const FileJobReport& report, const QString& inputName,
                                 int32_t direction);

// "Encrypting 'a.txt' into 'a.txt.enc'" over "12.5 of 100.0 MiB": the names without their
// folder, the bytes read so far and the input's size.
QString FileJobProgressText(const QString& inputName, int32_t direction, uint64_t done,
                            uint64_t total);

// The question before a job replaces an output that exists: "'NAME' already exists. Replace
// it?", the output's full path in place of NAME.
QString ReplaceQuestion(const FileJobReport& report);
