// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The progress line on a terminal's standard error while a large file is processed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "cipher/xxtea.h"
#include "cli/command_streams.h"

// One state of the progress line, without the carriage return that rewrites it:
// "12.0 MiB of 256.0 MiB    4%  310.5 MiB/s".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds);

// The progress line appears only for an input of a MiB or more once the job has run for
// half a second, so that quick jobs stay silent, and is redrawn at most four times a second.
inline constexpr uint64_t ProgressMinimumBytes = uint64_t{1} << 20;
inline constexpr double ProgressDelay = 0.5;
inline constexpr double ProgressInterval = 0.25;

// Draws the progress line through a job's observer when `shown` and standard error is a
// terminal.
class ProgressDisplay {
  public:
    ProgressDisplay(CommandStreams& io, bool shown)
        : io_(io), shown_(shown && io.ErrIsTerminal), seconds_(Clock(io)), start_(seconds_()) {}

    FileProgress Observer() {
        return [this](uint64_t done, uint64_t total) {
            if (shown_ && total >= ProgressMinimumBytes) {
                const double now = seconds_();
                if (drawn_ ? now - lastDrawn_ >= ProgressInterval : now - start_ >= ProgressDelay) {
                    Draw(done, total, now);
                }
            }
            return true;
        };
    }

    // Ends a line that was drawn, at 100 % when the job succeeded.
    void Finish(bool done, uint64_t total) {
        if (!drawn_) {
            return;
        }
        if (done) {
            Draw(total, total, seconds_());
        }
        io_.Err << '\n';
    }

  private:
    static std::function<double()> Clock(const CommandStreams& io) {
        if (io.Seconds) {
            return io.Seconds;
        }
        return [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }

    void Draw(uint64_t done, uint64_t total, double now) {
        std::string line = ProgressLine(done, total, now - start_);
        const size_t width = line.size();
        // Blanks over whatever a longer previous line left.
        if (width < drawnWidth_) {
            line.append(drawnWidth_ - width, ' ');
        }
        io_.Err << '\r' << line << std::flush;
        drawnWidth_ = width;
        drawn_ = true;
        lastDrawn_ = now;
    }

    CommandStreams& io_;
    const bool shown_;
    const std::function<double()> seconds_;
    const double start_;
    double lastDrawn_ = 0;
    bool drawn_ = false;
    size_t drawnWidth_ = 0;
};
