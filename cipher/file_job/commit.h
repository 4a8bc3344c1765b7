// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The commit of a job's output: its finished and checked file synced, then given the output's
// name (linked where it has none, renamed over the name where it has a temporary one), then
// its folder synced.

#include <atomic>
#include <string>

#include "cipher/xxtea.h"

// What naming a finished output needs, as the job leaves it.
struct FinishedOutput {
    int Output = -1;  // the output's descriptor
    int Folder = -1;  // its folder's, opened once for the whole job
    bool FolderSyncable = false;
    bool OutputExists = false;  // a file had the output's name when the job looked
    bool AppendOnly = false;    // the folder lets names be added, none replaced
    bool Replace = true;        // as FileJobOptions::Replace
    FileIdentity ReplaceOnly;   // as FileJobOptions::ReplaceOnly
    const std::atomic<bool>* Cancel = nullptr;
    std::string OutputName;  // in the folder
    std::string Temporary;   // empty: the output has no name yet

    bool Cancelled() const { return Cancel != nullptr && Cancel->load(); }
};

// A job's finished and checked output before its sync and its name. Until it is named it is
// discarded when it goes: an unnamed file vanishes with its descriptor, a temporary name is
// unlinked. Each step that fails discards it too and sets the report's result, step and error.
class FileJobPending {
  public:
    FileJobPending() = default;
    ~FileJobPending();
    FileJobPending(FileJobPending&& other) noexcept;
    FileJobPending& operator=(FileJobPending&& other) noexcept;

    // Takes the output and its folder, discarding what it held before.
    void Hold(FinishedOutput&& finished);
    bool Held() const { return held_.Output >= 0; }
    int Output() const { return held_.Output; }
    int Folder() const { return held_.Folder; }

    // The output's data on the disk (fdatasync).
    bool SyncData(FileJobReport& report);
    // The output under its name; a cancel up to that moment stops it.
    bool Name(FileJobReport& report);
    // The name on the disk: the folder synced, where it can be.
    bool SyncFolder(FileJobReport& report) const;
    void Discard();

  private:
    void Close();

    FinishedOutput held_;
};
