// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/file_job_runner.h"

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <utility>

#include "ui/enter_presses_button.h"
#include "ui/file_job_outcome.h"

namespace {

// The progress dialog shows only for a job that lasts longer than this, so that a short one
// does not flash a dialog.
constexpr int ProgressDelayMs = 500;
constexpr int ProgressRefreshMs = 100;

}  // namespace

// What the window's thread and the job's thread share while a job runs.
struct FileJobRunner::State {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::exception_ptr error;  // set by the job's thread before `finished`
    std::thread worker;

    void Stop() {
        cancel = true;
        if (worker.joinable()) {
            worker.join();
        }
    }
};

int32_t CoreFileJob(std::string_view fileName, const XxteaKey& key, int32_t direction,
                    const FileProgress& progress, const FileJobOptions& options,
                    FileJobReport& report) {
    return XxteaFileJob(fileName, key, direction, progress, options, report);
}

FileJobRunner::FileJobRunner(QWidget* window, QList<QWidget*> panels)
    : window_(window), panels_(std::move(panels)) {}

FileJobRunner::~FileJobRunner() {
    if (job_ != nullptr) {
        job_->Stop();
    }
}

void FileJobRunner::Cancel() {
    if (job_ != nullptr) {
        job_->cancel = true;
    }
}

// The job's progress dialog on the window: shown only once the job lasts longer than a moment,
// then following it until closed; its Cancel cancels the job.
class FileJobRunner::Progress {
  public:
    Progress(QWidget* window, State& job, const QString& fileName, int32_t direction)
        : window_(window), job_(job), fileName_(fileName), direction_(direction) {
        showTimer_.setSingleShot(true);
        QObject::connect(&showTimer_, &QTimer::timeout, window_, [this] { Show(); });
        QObject::connect(&refreshTimer_, &QTimer::timeout, window_, [this] { Refresh(); });
        showTimer_.start(ProgressDelayMs);
        refreshTimer_.start(ProgressRefreshMs);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Close() {
        refreshTimer_.stop();
        // The dialog took the activation from the window: the window gets it back, which not
        // every platform does by itself (offscreen does not). A dialog the user left for
        // another program is not active, and nothing is taken from that program.
        const bool active = dialog_ != nullptr && dialog_->isActiveWindow();
        dialog_.reset();
        if (active) {
            window_->activateWindow();
        }
    }

  private:
    void Show() {
        if (job_.finished || job_.cancel) {
            return;
        }
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setWindowTitle(window_->windowTitle());
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, 100);
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, window_,
                         [&job = job_] { job.cancel = true; });
        // The window's quit key closes it from here too, which cancels the job.
        LetQuitKeyClose(dialog_.get(), window_);
        Refresh();
        dialog_->show();
    }

    void Refresh() {
        if (dialog_ == nullptr) {
            return;
        }
        const uint64_t total = job_.total;
        const uint64_t done = std::min<uint64_t>(job_.done, total);
        dialog_->setLabelText(FileJobProgressText(fileName_, direction_, done, total));
        dialog_->setValue(total == 0 ? 0 : static_cast<int>(done * 100 / total));
    }

    QWidget* const window_;
    State& job_;
    const QString fileName_;
    const int32_t direction_;
    std::unique_ptr<QProgressDialog> dialog_;
    QTimer showTimer_;
    QTimer refreshTimer_;
};

void FileJobRunner::HoldWindow() {
    // The busy cursor is the window's only, so the progress dialog's Cancel keeps the usual
    // one.
    for (QWidget* panel : panels_) {
        panel->setEnabled(false);
    }
    window_->setCursor(Qt::BusyCursor);
}

void FileJobRunner::ReleaseWindow(const QPointer<QWidget>& focused) {
    job_->Stop();
    job_.reset();
    window_->unsetCursor();
    for (QWidget* panel : panels_) {
        panel->setEnabled(true);
    }
    if (focused != nullptr && window_->isAncestorOf(focused) && focused->isEnabled()) {
        focused->setFocus();
    }
}

void FileJobRunner::StartJob(State& job, QEventLoop& loop, const QByteArray& name,
                             const XxteaKey& key, int32_t direction, const FileJobOptions& options,
                             FileJobReport& report) const {
    job.worker = std::thread([&job, &loop, &name, &key, direction, &options, &report, call = Job] {
        try {
            call(
                std::string_view(name.constData(), static_cast<size_t>(name.size())), key,
                direction,
                [&job](uint64_t done, uint64_t total) {
                    job.done = done;
                    job.total = total;
                    return !job.cancel;
                },
                options, report);
        } catch (...) {
            job.error = std::current_exception();
        }
        job.finished = true;
        // Qt deletes the queued call once it has run; the analyzer cannot see that.
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
}

std::optional<FileJobReport> FileJobRunner::Run(const QString& fileName, const XxteaKey& key,
                                                int32_t direction, bool replace,
                                                const FileIdentity& replaceOnly) {
    // The job's thread ends the wait through the loop, so the loop outlives the thread.
    QEventLoop loop;
    job_ = std::make_unique<State>();
    State& job = *job_;
    // Focus comes back to where it was.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    HoldWindow();
    const auto restore = qScopeGuard([this, focused] { ReleaseWindow(focused); });

    // The name with its length: the core refuses one that holds a NUL.
    const QByteArray name = QFile::encodeName(fileName);
    FileJobOptions options;
    options.Replace = replace;
    options.ReplaceOnly = replaceOnly;
    options.Cancel = &job.cancel;
    FileJobReport report;
    StartJob(job, loop, name, key, direction, options, report);
    Progress progress(window_, job, fileName, direction);

    // Only the job's own end quits the loop with 0 after the job finished; anything else is
    // the application's event loops being told to exit.
    const bool ending = loop.exec() != 0 || !job.finished;
    job.Stop();
    progress.Close();
    if (ending) {
        return std::nullopt;
    }
    if (job.error) {
        std::rethrow_exception(job.error);
    }
    return report;
}
