// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM, SIGHUP and SIGINT end the window program at once: its event loops exit, so a running
// file job is cancelled and cleaned up and no box shows, and afterwards the process ends by the
// signal itself, so that its parent sees 128 + n. (Closing the window by hand asks first.)

#include <memory>

class QSocketNotifier;

class EndOnSignals {
  public:
    // Catches the three signals, except those ignored when the program started (nohup, a
    // background job of a script): they stay ignored. Needs the application object; one at a
    // time in a process.
    EndOnSignals();
    // The signals' former handling comes back.
    ~EndOnSignals();
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

    // The first of the signals that arrived, or 0.
    int Received() const { return received_; }
    // After the event loop: ends the process by the signal that arrived (its default action
    // back, then raised again); returns only when none did.
    void EndBySignal() const;

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
    int received_ = 0;
};
