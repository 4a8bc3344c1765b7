// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "cli/command_signals.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <csignal>

namespace {

constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<bool> Cancelled{false};
volatile std::sig_atomic_t Received = 0;
volatile std::sig_atomic_t AtOnce = 0;
// A signal handler sets the cancel, so the store must be lock-free. Without atomic instructions
// (ARMv5, armel) C++ calls atomics only sometimes lock-free; GCC's load and store of a bool
// there are a plain byte access between the kernel's memory barriers, which a handler may use.
static_assert(std::atomic<bool>::is_always_lock_free ||
                  (ATOMIC_BOOL_LOCK_FREE == 1 && sizeof(std::atomic<bool>) == 1),
              "a signal handler sets the cancel");

void SetDefault(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Raised again under the default action it is delivered as soon as it is no longer blocked:
// at once outside a handler, on the handler's return inside one.
void Reraise(int signal) {
    SetDefault(signal);
    (void)raise(signal);
    // cppcheck-suppress unreachableCode ; inside its handler the signal is blocked: raise returns
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnAlarm(int) {}

// A signal that comes after the job looked at the cancel but before its next read or write
// blocks cannot interrupt that call. A timer that goes on interrupting whatever call blocks
// makes it fail with EINTR, which the job does not retry once the cancel is set.
void KeepInterrupting() {
    struct sigaction action = {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART
    const struct itimerval every = {{0, 20000}, {0, 20000}};
    setitimer(ITIMER_REAL, &every, nullptr);
}

void OnSignal(int signal) {
    Received = signal;
    Cancelled.store(true);
    if (AtOnce != 0) {
        Reraise(signal);
        return;
    }
    KeepInterrupting();
}

}  // namespace

CommandSignals::CommandSignals() {
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    for (const int signal : Handled) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : Handled) {
            sigaddset(&action.sa_mask, other);
        }
        action.sa_flags = 0;  // no SA_RESTART
        sigaction(signal, &action, nullptr);
    }
}

const std::atomic<bool>* CommandSignals::Cancel() {
    return &Cancelled;
}

void CommandSignals::EndAtOnce(bool on) {
    AtOnce = on ? 1 : 0;
    if (on) {
        EndIfSignalled();
    }
}

void CommandSignals::EndIfSignalled() {
    const int signal = Received;
    if (signal != 0) {
        Reraise(signal);
    }
}
