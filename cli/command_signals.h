// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Signals in the command line. SIGINT, SIGTERM, SIGHUP and SIGQUIT cancel the running job, which
// then cleans up; afterwards the program ends by the signal itself, so the caller sees 128 + n
// and a shell loop stops. A signal that was ignored when the program started (nohup, a
// background job of a script) stays ignored. A file-size limit is an ordinary write error, not
// a signal, and no core file is written, so no key ends up in one.

#include <atomic>

class CommandSignals {
  public:
    // Installs the handlers without SA_RESTART, so a read or write blocked on a pipe or a
    // terminal returns when a signal comes; ignores SIGXFSZ; sets the core-file limit to 0.
    CommandSignals();
    CommandSignals(const CommandSignals&) = delete;
    CommandSignals& operator=(const CommandSignals&) = delete;

    // Set once one of the four signals arrived.
    static const std::atomic<bool>* Cancel();

    // While on, one of the signals ends the program at once, for waits with nothing to clean
    // up (a key line that does not come).
    static void EndAtOnce(bool on);

    // Ends the program by the signal that arrived, with its default action; returns when none
    // did.
    static void EndIfSignalled();
};
