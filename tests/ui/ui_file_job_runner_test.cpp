// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file job runner on its own, with fake jobs that take their time: what it shows while a
// job runs, how a cancel reaches the job, and what it gives back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ui/file_job_runner.h"

namespace {

constexpr uint64_t Total = 1000;

class FileJobRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setWindowTitle("runner");
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        runner.Job = [this](std::string_view name, const XxteaKey& key, int32_t direction,
                            const FileProgress& progress, const FileJobOptions& options,
                            FileJobReport& report) {
            return Slow(name, key, direction, progress, options, report);
        };
    }

    // Reports `steps` times, 40 ms apart, from 0 to past the total (as for a file that grew),
    // waiting up to 5 s halfway for `midway` and at the end for `release`; stops as soon as
    // the runner says so through either way it has.
    int32_t Slow(std::string_view name, const XxteaKey& key, int32_t direction,
                 const FileProgress& progress, const FileJobOptions& options,
                 FileJobReport& report) {
        seenName = std::string(name);
        seenKey = key;
        seenDirection = direction;
        for (int i = 0; i <= steps; ++i) {
            ++reports;
            const bool goOn = progress(Total * static_cast<uint64_t>(i) * 11 / 10 / steps, Total);
            if (!goOn || (options.Cancel != nullptr && *options.Cancel)) {
                stoppedByCancel = true;
                report.Result = FileCancelled;
                report.Step = FileStep::Cancelled;
                return FileCancelled;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            for (int wait = 0; i == steps / 2 && wait < 500 && !midway; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        for (int i = 0; i < 500 && !release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        report.Result = FileDone;
        report.InputBytes = Total;
        report.OutputBytes = Total + 4;
        return FileDone;
    }

    // Runs a job while `each` is called every 10 ms on the window's thread.
    std::optional<FileJobReport> RunPolling(const std::function<void()>& each) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, each);
        poll.start(10);
        return runner.Run(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac.txt"), key, DirectionDecrypt);
    }

    QProgressDialog* Progress() const {
        auto* progress = window.findChild<QProgressDialog*>();
        return progress != nullptr && progress->isVisible() ? progress : nullptr;
    }

    QWidget window;
    QWidget* panel = new QWidget(&window);
    QWidget* otherPanel = new QWidget(&window);
    FileJobRunner runner{&window, {panel, otherPanel}};
    const XxteaKey key{1, 2, 3, 4};
    int steps = 25;
    std::atomic<int> reports{0};
    std::atomic<bool> stoppedByCancel{false};
    std::atomic<bool> midway{true};
    std::atomic<bool> release{true};
    std::string seenName;
    XxteaKey seenKey{};
    int32_t seenDirection = 0;
};

TEST_F(FileJobRunnerTest, ShowsProgressFrom0To100WhileTheJobRunsAndGivesItsReportBack) {
    std::vector<int> values;
    bool lockedWhileRunning = true;
    // The job goes on from halfway once the dialog showed a part done, and ends once the dialog
    // showed it complete.
    midway = false;
    release = false;
    const std::optional<FileJobReport> report = RunPolling([&] {
        lockedWhileRunning = lockedWhileRunning && runner.Running() && !panel->isEnabled() &&
                             !otherPanel->isEnabled() && window.cursor().shape() == Qt::BusyCursor;
        if (QProgressDialog* progress = Progress()) {
            values.push_back(progress->findChild<QProgressBar*>()->value());
            midway = midway || (values.back() > 0 && values.back() < 100);
            release = release || values.back() == 100;
            EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
            EXPECT_EQ(progress->windowTitle(), "runner");
            EXPECT_TRUE(progress->labelText().startsWith(
                QString::fromUtf8("Decrypting 'caf\xc3\xa9 \xe2\x82\xac.txt' into")));
        }
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->Result, FileDone);
    EXPECT_EQ(report->OutputBytes, Total + 4);
    // The job got the name in the file system's encoding, the key and the direction.
    EXPECT_EQ(seenName,
              QFile::encodeName(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac.txt")).toStdString());
    EXPECT_EQ(seenKey, key);
    EXPECT_EQ(seenDirection, DirectionDecrypt);
    EXPECT_FALSE(stoppedByCancel);

    EXPECT_TRUE(lockedWhileRunning);
    ASSERT_FALSE(values.empty()) << "no progress dialog after a second";
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_GE(values[i], 0);
        EXPECT_LE(values[i], 100) << "a job that reads past its size";
        if (i > 0) {
            EXPECT_GE(values[i], values[i - 1]);
        }
    }
    EXPECT_LT(values.front(), 100);
    EXPECT_EQ(values.back(), 100);
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 100; }))
        << "the bar jumped from 0 to 100";
    // Afterwards everything is as before.
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(otherPanel->isEnabled());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FileJobRunnerTest, AShortJobShowsNoProgressDialog) {
    steps = 2;
    bool shown = false;
    const std::optional<FileJobReport> report = RunPolling([&] { shown = shown || Progress(); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->Result, FileDone);
    EXPECT_FALSE(shown);
}

// A job long enough for its progress dialog gives the window back as it was: active, with
// the focus where it was before the job (the dialog took both while it was up).
TEST_F(FileJobRunnerTest, TheWindowIsActiveWithItsFocusAfterTheProgressDialog) {
    auto* field = new QPushButton("field", panel);
    field->show();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    bool shown = false;
    const std::optional<FileJobReport> report = RunPolling([&] { shown = shown || Progress(); });
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(shown) << "no progress dialog";
    QTest::qWait(50);
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Cancel() and the dialog's Cancel both stop the job at its next report.
TEST_F(FileJobRunnerTest, ACancelStopsTheJobAtItsNextReport) {
    steps = 1000;
    const std::function<void(FileJobRunner&, QProgressDialog&)> ways[] = {
        [](FileJobRunner& r, QProgressDialog&) { r.Cancel(); },
        [](FileJobRunner&, QProgressDialog& progress) {
            QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
        },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way == 0 ? "Cancel()" : "the dialog's Cancel");
        reports = 0;
        stoppedByCancel = false;
        int reportsAtCancel = -1;
        const std::optional<FileJobReport> report = RunPolling([&] {
            if (QProgressDialog* progress = Progress();
                progress != nullptr && reportsAtCancel < 0) {
                ways[way](runner, *progress);
                // Counted once the cancel is set: the job may report meanwhile.
                reportsAtCancel = reports;
            }
        });
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->Result, FileCancelled);
        EXPECT_TRUE(stoppedByCancel);
        EXPECT_GE(reportsAtCancel, 0) << "no progress dialog";
        EXPECT_LE(reports, reportsAtCancel + 1);
        EXPECT_FALSE(runner.Running());
    }
}

TEST_F(FileJobRunnerTest, WhatTheJobThrowsComesBackFromRun) {
    runner.Job = [](std::string_view, const XxteaKey&, int32_t, const FileProgress&,
                    const FileJobOptions&,
                    FileJobReport&) -> int32_t { throw std::runtime_error("out of luck"); };
    EXPECT_THROW(runner.Run("a", key, DirectionEncrypt), std::runtime_error);
    EXPECT_FALSE(runner.Running());
    EXPECT_TRUE(panel->isEnabled());
}

// When the application's event loops are told to exit mid-job, the program is ending: the job
// is cancelled and waited for, and there is no outcome to show.
TEST_F(FileJobRunnerTest, AnExitOfTheEventLoopsCancelsTheJobAndGivesNoReport) {
    steps = 1000;
    std::optional<std::optional<FileJobReport>> report;
    QTimer::singleShot(0, [&] {
        report = RunPolling([&] {
            if (reports > 2) {
                QCoreApplication::exit(7);
            }
        });
    });
    // Should the runner not return, the test ends with another code.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(20000);
    EXPECT_EQ(QApplication::exec(), 7);
    ASSERT_TRUE(report.has_value()) << "Run did not return";
    EXPECT_FALSE(report->has_value());
    EXPECT_TRUE(stoppedByCancel);
    EXPECT_LT(reports, 20);
    EXPECT_FALSE(runner.Running());
    EXPECT_TRUE(panel->isEnabled());
}

}  // namespace
