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

std::optional<FileJobReport> FileJobRunner::Run(const QString& fileName, const XxteaKey& key,
                                                int32_t direction, bool replace) {
    // The job's thread ends the wait through the loop, so the loop outlives the thread.
    QEventLoop loop;
    job_ = std::make_unique<State>();
    State& job = *job_;
    // The busy cursor is the window's only, so the progress dialog's Cancel keeps the usual
    // one. Focus comes back to where it was.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    for (QWidget* panel : panels_) {
        panel->setEnabled(false);
    }
    window_->setCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([this, focused] {
        job_->Stop();
        job_.reset();
        window_->unsetCursor();
        for (QWidget* panel : panels_) {
            panel->setEnabled(true);
        }
        if (focused != nullptr && window_->isAncestorOf(focused) && focused->isEnabled()) {
            focused->setFocus();
        }
    });

    // The name with its length: the core refuses one that holds a NUL.
    const QByteArray name = QFile::encodeName(fileName);
    FileJobOptions options;
    options.Replace = replace;
    options.Cancel = &job.cancel;
    FileJobReport report;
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

    std::unique_ptr<QProgressDialog> progress;
    const auto refresh = [&] {
        if (progress == nullptr) {
            return;
        }
        const uint64_t total = job.total;
        const uint64_t done = std::min<uint64_t>(job.done, total);
        progress->setLabelText(FileJobProgressText(fileName, direction, done, total));
        progress->setValue(total == 0 ? 0 : static_cast<int>(done * 100 / total));
    };
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, window_, [&] {
        if (job.finished || job.cancel) {
            return;
        }
        progress = std::make_unique<QProgressDialog>(window_);
        progress->setWindowTitle(window_->windowTitle());
        progress->setWindowModality(Qt::WindowModal);
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        progress->setMinimumDuration(0);
        progress->setRange(0, 100);
        QObject::connect(progress.get(), &QProgressDialog::canceled, window_,
                         [&job] { job.cancel = true; });
        refresh();
        progress->show();
    });
    QTimer refreshTimer;
    QObject::connect(&refreshTimer, &QTimer::timeout, window_, refresh);
    showTimer.start(ProgressDelayMs);
    refreshTimer.start(ProgressRefreshMs);

    // Only the job's own end quits the loop with 0 after the job finished; anything else is
    // the application's event loops being told to exit.
    const bool ending = loop.exec() != 0 || !job.finished;
    job.Stop();
    refreshTimer.stop();
    progress.reset();
    if (ending) {
        return std::nullopt;
    }
    if (job.error) {
        std::rethrow_exception(job.error);
    }
    return report;
}
