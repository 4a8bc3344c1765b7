// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// SIGTERM, SIGHUP and SIGINT end the window program: sent to this process while a slow job
// runs, each cancels the job and ends the event loop with no box shown, and the process then
// ends by the same signal.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/ui/ui_form_fixture.h"
#include "ui/end_on_signals.h"

namespace {

constexpr std::array<int, 3> Signals{SIGTERM, SIGHUP, SIGINT};

class EndOnSignalsTest : public FormTest {
  protected:
    // Each signal starts with its default action, whatever this process was started with.
    void SetUp() override {
        FormTest::SetUp();
        for (size_t i = 0; i < Signals.size(); ++i) {
            struct sigaction initial {};
            initial.sa_handler = SIG_DFL;
            sigaction(Signals[i], &initial, &saved[i]);
        }
    }

    void TearDown() override {
        for (size_t i = 0; i < Signals.size(); ++i) {
            sigaction(Signals[i], &saved[i], nullptr);
        }
        FormTest::TearDown();
    }

    static void (*Handler(int signo))(int) {
        struct sigaction now {};
        sigaction(signo, nullptr, &now);
        return now.sa_handler;
    }

    std::array<struct sigaction, Signals.size()> saved{};
};

TEST_F(EndOnSignalsTest, EachSignalCancelsTheJobAndEndsTheProgramWithoutABox) {
    for (const int signo : Signals) {
        SCOPED_TRACE(strsignal(signo));
        std::atomic<int> reports{0};
        std::atomic<bool> cancelled{false};
        form->FileJobs->Job = [&](std::string_view, const XxteaKey&, int32_t,
                                  const FileProgress& progress, const FileJobOptions&,
                                  FileJobReport& report) {
            for (uint64_t done = 0; done < 1000; ++done) {
                ++reports;
                if (!progress(done, 1000)) {
                    cancelled = true;
                    report.Result = FileCancelled;
                    report.Step = FileStep::Cancelled;
                    return FileCancelled;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            report.Result = FileDone;
            return FileDone;
        };
        form->edFilename->setText("big.txt");
        EndOnSignals ending;

        QTimer::singleShot(0, form->btEncDec,
                           [&] { QTest::mouseClick(form->btEncDec, Qt::LeftButton); });
        bool sent = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!sent && reports > 2) {
                sent = true;
                kill(getpid(), signo);
            }
        });
        poll.start(10);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(20000);

        EXPECT_EQ(QApplication::exec(), 128 + signo);
        EXPECT_TRUE(cancelled);
        EXPECT_LT(reports, 100) << "the job ran on";
        EXPECT_FALSE(form->FileJobs->Running());
        EXPECT_EQ(ending.Received(), signo);
        EXPECT_EQ(dialogs.TakeBoxes(), std::vector<RecordingDialogs::Box>{});

        // Then the process ends by the signal, so that its parent sees 128 + n.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ending.EndBySignal();
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << status;
    }
}

// nohup and a script's background jobs start a program with some of these signals ignored.
TEST_F(EndOnSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    signal(SIGHUP, SIG_IGN);
    {
        EndOnSignals ending;
        EXPECT_EQ(Handler(SIGHUP), SIG_IGN);
        EXPECT_NE(Handler(SIGTERM), SIG_DFL);
        EXPECT_NE(Handler(SIGINT), SIG_DFL);
        raise(SIGHUP);
        QTest::qWait(50);
        EXPECT_EQ(ending.Received(), 0);
        ending.EndBySignal();  // returns: no signal arrived
    }
    // Afterwards each signal is handled as before.
    EXPECT_EQ(Handler(SIGHUP), SIG_IGN);
    EXPECT_EQ(Handler(SIGTERM), SIG_DFL);
    EXPECT_EQ(Handler(SIGINT), SIG_DFL);
}

}  // namespace
