// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/end_on_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace {

constexpr std::array<int, 3> EndingSignals{SIGTERM, SIGHUP, SIGINT};

// The handler only writes the signal's number into a pipe that the event loop watches: nothing
// else it could do is safe inside a handler.
int WakeRead = -1;
int WakeWrite = -1;
std::array<struct sigaction, EndingSignals.size()> Former;
std::array<bool, EndingSignals.size()> Caught{};

void OnEndingSignal(int signo) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signo);
    // A full pipe already holds a signal for the loop to see.
    (void)!write(WakeWrite, &number, 1);
    errno = savedErrno;
}

}  // namespace

EndOnSignals::EndOnSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the signals keep their default action: they still end the program
    }
    WakeRead = fds[0];
    WakeWrite = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(WakeRead, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        unsigned char number = 0;
        while (read(WakeRead, &number, 1) == 1) {
            if (received_ == 0) {
                received_ = number;
            }
        }
        if (received_ != 0) {
            QCoreApplication::exit(128 + received_);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < EndingSignals.size(); ++i) {
        Caught[i] = sigaction(EndingSignals[i], nullptr, &Former[i]) == 0 &&
                    Former[i].sa_handler != SIG_IGN &&
                    sigaction(EndingSignals[i], &action, nullptr) == 0;
    }
}

EndOnSignals::~EndOnSignals() {
    for (size_t i = 0; i < EndingSignals.size(); ++i) {
        if (Caught[i]) {
            sigaction(EndingSignals[i], &Former[i], nullptr);
            Caught[i] = false;
        }
    }
    notifier_.reset();
    if (WakeRead >= 0) {
        close(WakeRead);
        close(WakeWrite);
        WakeRead = WakeWrite = -1;
    }
}

void EndOnSignals::EndBySignal() const {
    if (received_ == 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(received_, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, received_);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    (void)raise(received_);
}
