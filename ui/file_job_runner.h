// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Runs a file job on a thread of its own while the window goes on painting, with a progress
// dialog once the job takes longer than a moment, and gives back how it ended.

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "cipher/xxtea.h"

class QByteArray;
class QEventLoop;
class QWidget;

// The job a runner calls, on its own thread: the core's XxteaFileJob by default.
using FileJobCall = std::function<int32_t(std::string_view fileName, const XxteaKey& key,
                                          int32_t direction, const FileProgress& progress,
                                          const FileJobOptions& options, FileJobReport& report)>;

// The core's file job, with the options the runner gives (its cancel among them).
int32_t CoreFileJob(std::string_view fileName, const XxteaKey& key, int32_t direction,
                    const FileProgress& progress, const FileJobOptions& options,
                    FileJobReport& report);

class FileJobRunner {
  public:
    // The progress dialog is `window`'s, which shows the busy cursor while a job runs;
    // `panels` are disabled meanwhile, since the job owns the cipher engine's shared state.
    FileJobRunner(QWidget* window, QList<QWidget*> panels);
    // A job still running is cancelled and waited for, so its thread never outlives what it
    // reads.
    ~FileJobRunner();
    FileJobRunner(const FileJobRunner&) = delete;
    FileJobRunner& operator=(const FileJobRunner&) = delete;

    // Runs `Job` on the file named `fileName` (as typed) and returns its report once it has
    // ended; the event loop runs meanwhile. Without `replace`, an existing output ends the job
    // with OutputExists; with `replaceOnly` set, any output but that file does. Rethrows what the
    // job threw. Nothing when the application's event loops were told to exit meanwhile: the
    // program is ending, so the job was cancelled and waited for, and there is no outcome to show.
    std::optional<FileJobReport> Run(const QString& fileName, const XxteaKey& key,
                                     int32_t direction, bool replace = true,
                                     const FileIdentity& replaceOnly = {});
    bool Running() const { return job_ != nullptr; }
    // A running job stops at its next report and ends as cancelled.
    void Cancel();

    FileJobCall Job = CoreFileJob;

  private:
    struct State;
    class Progress;
    // While a job runs, the panels are disabled and the window shows the busy cursor; then the
    // job's state goes and the focus comes back to `focused`, where it was.
    void HoldWindow();
    void ReleaseWindow(const QPointer<QWidget>& focused);
    // Starts `Job` on a thread of its own, which quits `loop` once the job ended.
    void StartJob(State& job, QEventLoop& loop, const QByteArray& name, const XxteaKey& key,
                  int32_t direction, const FileJobOptions& options, FileJobReport& report) const;

    QWidget* const window_;
    const QList<QWidget*> panels_;
    std::unique_ptr<State> job_;
};
